#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/StringPushButton.h"
#include "framework/plinth/StringSpot.h"
#include "framework/plinth/StringTableSpot.h"
#include "game/screens/FaderPushScreenEffect.h"

namespace zelvo::kandrel {

class App;
class GameStat;

// A modal result: header lines over a table of labels and values, and an OK button. Enter,
// Escape and OK all pop it; the screen below decides what comes next.
class ResultScreen : public plinth::BasicScreen {
public:
    struct Header {
        const char* position_key;  // under the prefix
        const char* text_key;
    };

    ResultScreen(App& app, const std::string& prefix, const std::vector<Header>& headers, int rows);
    ~ResultScreen() override;

    void on_escape() override;
    void on_enter() override;
    void draw(Plinth::Graphics& g) override;
    plinth::PushScreenEffect* create_push_effect() override { return &fade_; }

    const plinth::StringTableSpot& table() const { return table_; }

protected:
    // Writes the row and moves on to the next one.
    void add_row(const std::string& label_key, const std::string& value);
    void add_row(const std::string& label_key, int value);
    // The nine rows of a finished game.
    void add_game_totals(const GameStat& stat);

private:
    plinth::StringPushButton ok_;
    FaderPushScreenEffect fade_;
    std::vector<std::unique_ptr<plinth::StringSpot>> headers_;
    plinth::StringTableSpot table_;
    int next_row_ = 0;
};

// Seconds as "mm:ss", or "hh:mm:ss" from one hour on.
std::string format_play_time(float seconds);

}  // namespace zelvo::kandrel
