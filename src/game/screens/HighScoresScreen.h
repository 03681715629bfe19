#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Color.h"
#include "engine/graphics/SharedImage.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/StaticImage.h"
#include "framework/plinth/StringPushButton.h"
#include "framework/plinth/StringSpot.h"
#include "game/screens/FaderPushScreenEffect.h"

namespace Plinth {
class Font;
}

namespace zelvo::kandrel {

class App;
class HighScoreTable;

// Both high-score tables side by side. After a finished game its table highlights the row the
// score took, or shows the score on a line of its own below the table when it did not enter.
// Running games' rows carry an icon with a tooltip.
class HighScoresScreen : public plinth::BasicScreen {
public:
    // An empty table name and -1, -1 highlight nothing.
    HighScoresScreen(App& app, const std::string& table, int rank, int score);
    ~HighScoresScreen() override;

    void on_escape() override;
    void on_enter() override;
    void draw(Plinth::Graphics& g) override;
    plinth::PushScreenEffect* create_push_effect() override { return &push_effect_; }

    size_t in_game_icon_count() const { return in_game_icons_.size(); }

private:
    struct Shown {
        const char* table;
        int dx;
        int highlighted;
        int score;
    };
    std::vector<Shown> shown() const;
    void create_icons(const HighScoreTable& table, int dx);
    void draw_table(Plinth::Graphics& g, const HighScoreTable& table, const Shown& shown);
    void draw_points(Plinth::Graphics& g, int points, int right, int y);

    std::string table_;
    int rank_;
    int score_;
    plinth::StringPushButton ok_;
    Plinth::Font* font_;
    Plinth::Color line_color_;
    Plinth::Color selected_line_color_;
    plinth::Point first_line_;
    int points_offset_;
    int line_step_;
    plinth::Point out_line_;
    std::string out_line_text_;
    int right_side_x_offset_;
    FaderPushScreenEffect push_effect_;
    plinth::StringSpot adventure_header_;
    plinth::StringSpot survival_header_;
    Plinth::SharedImageHandle in_game_image_;
    std::vector<std::unique_ptr<plinth::StaticImage>> in_game_icons_;
};

}  // namespace zelvo::kandrel
