#pragma once
#include <memory>
#include <string>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/EditBox.h"
#include "framework/plinth/StringPushButton.h"
#include "framework/plinth/StringSpot.h"

namespace zelvo::kandrel {

class GameSession;
class MessageScreen;

// Asks for the name of a new profile. On OK the profile is created and made current, and the
// screen closes; a profile that cannot be made is explained instead. The screen below notices
// the new current user when it comes back on top.
class NewUserScreen : public plinth::BasicScreen {
public:
    static constexpr int kMaxNameChars = 12;

    NewUserScreen(plinth::ScreenSystem* system, GameSession& session);
    ~NewUserScreen() override;

    void on_activated() override;
    void on_calculate() override;
    void on_enter() override;
    void on_escape() override;
    void draw(Plinth::Graphics& g) override;

    // The name as it would be stored: the edit box's text without surrounding blanks.
    std::string name() const;

private:
    enum class Refusal { kNone, kEmpty, kBlank, kTaken };
    Refusal refusal() const;
    // Makes the profile current; false when it could not be made, and the player is told why.
    bool submit(const std::string& name);
    // Says why the name cannot be taken; an empty field needs no words.
    void explain(Refusal refusal);
    void tell(const char* text_key);

    GameSession& session_;
    plinth::EditBox edit_;
    plinth::StringPushButton ok_;
    plinth::StringPushButton cancel_;
    plinth::StringSpot header_;
    std::unique_ptr<MessageScreen> message_;
};

}  // namespace zelvo::kandrel
