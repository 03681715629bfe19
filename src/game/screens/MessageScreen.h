#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/TextSpot.h"

namespace zelvo::plinth {
class StringPushButton;
}

namespace zelvo::kandrel {

class App;
class FaderPushScreenEffect;

// The game's modal message box: a block of text with an OK button, or a Yes and a No button.
// The owner keeps it, pushes it modal and deletes it; the box pops itself once answered.
class MessageScreen : public plinth::BasicScreen {
public:
    enum ButtonType : int32_t { kOk = 0, kYes = 1, kNo = 2 };
    // The button sets.
    static constexpr int32_t kOkButton = 0;
    static constexpr int32_t kYesNoButtons = 1;
    using Callback = std::function<void(ButtonType)>;

    // The text is shown as given: the caller has looked it up and filled it in. A button set
    // other than the two throws the text "unknown button set type".
    MessageScreen(App& app, int32_t button_set, const std::string& text, Callback callback = {});
    ~MessageScreen() override;

    void on_escape() override;
    void on_enter() override;
    void draw(Plinth::Graphics& g) override;
    plinth::PushScreenEffect* create_push_effect() override;

private:
    // The callback hears the answer before the pop is queued.
    void answer(ButtonType button);
    // The answer of the key for this button set.
    ButtonType key_answer(ButtonType yes_no_answer) const;
    void place_text(const std::string& text);

    Callback callback_;
    int32_t button_set_;
    plinth::TextSpot text_;
    std::unique_ptr<plinth::StringPushButton> ok_;
    std::unique_ptr<plinth::StringPushButton> yes_;
    std::unique_ptr<plinth::StringPushButton> no_;
    std::unique_ptr<FaderPushScreenEffect> fader_;
};

}  // namespace zelvo::kandrel
