/*
 * Lays out two score tables next to each other from skin settings and draws them row by row. The
 * constructor reads positions, font and colors and then makes the icons, which depend on those
 * values; draw() later walks the rows with the same geometry. shown() ties the two passes together
 * by giving each table its horizontal shift and its highlight. The icons are placed once, at
 * construction, while the row texts are read from the tables at every draw.
 */
#include "game/screens/HighScoresScreen.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextTooltip.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/app/HighScoreTable.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

const std::string kHighScoresScreenPrefix = "root/highscores";
constexpr float kHighScoresScreenFadeSeconds = 0.5f;
// The gap between an in-game icon and its row's name.
constexpr int kIconGap = 7;
const Plinth::Color kWhite(255, 255, 255);
const char* const kHighScoresScreenAdventure = "adventure";
const char* const kSurvival = "survival";

// Centers the text on the skin position's x and uses its y as the top: a text 120 wide at x 400
// starts at 340. Font and text must be set before text_size() is asked.
void place_header(plinth::StringSpot& spot, const std::string& text, const std::string& position) {
    plinth::Skin& skin = *plinth::skin();
    spot.set_font(skin.font("root/header/font"));
    spot.set_color(kWhite);
    spot.set_text(skin.text(text));
    const plinth::Point size = spot.text_size();
    spot.set_size(size.x, size.y);
    const plinth::Point at = skin.position(position);
    spot.set_position({at.x - size.x / 2, at.y});
}

}  // namespace

HighScoresScreen::HighScoresScreen(App& app, const std::string& table, int rank, int score)
    : plinth::BasicScreen(app.screen_system(), kHighScoresScreenPrefix),
      table_(table),
      rank_(rank),
      score_(score),
      ok_(control(), kHighScoresScreenPrefix + "/ok", "root/button/normal", "root/buttons/ok"),
      push_effect_(this, app, kHighScoresScreenFadeSeconds) {
    plinth::Skin& skin = *plinth::skin();
    ok_.set_on_click([this] { framework_system()->pop_screen(); });
    // Must be read before shown() is called below, which hands it to the second table as its
    // shift.
    right_side_x_offset_ = skin.get_int(kHighScoresScreenPrefix + "/first_line", "right_side_x_offset");
    font_ = skin.font(kHighScoresScreenPrefix + "/font");
    line_color_ = skin.color(kHighScoresScreenPrefix + "/line");
    selected_line_color_ = skin.color(kHighScoresScreenPrefix + "/selected_line");
    first_line_ = skin.position(kHighScoresScreenPrefix + "/first_line");
    // One offset serves two directions: x leads from a row's name to the right edge of its points,
    // y from one row to the next.
    const plinth::Point offset = skin.offset(kHighScoresScreenPrefix + "/first_line");
    points_offset_ = offset.x;
    line_step_ = offset.y;
    out_line_ = skin.position(kHighScoresScreenPrefix + "/out_line");
    out_line_text_ = skin.text(kHighScoresScreenPrefix + "/@out_line");
    place_header(adventure_header_, "root/headers/@adventure_header",
                 kHighScoresScreenPrefix + "/adventure_header");
    place_header(survival_header_, "root/headers/@survival_header",
                 kHighScoresScreenPrefix + "/survival_header");
    // The icons are controls: made here, never while drawing, so a frame never changes the tree
    // it is drawing.
    for (const Shown& s : shown()) create_icons(high_scores(s.table), s.dx);
    log_write(game_log(), "HighScoresScreen Constructed");
}

HighScoresScreen::~HighScoresScreen() = default;

std::vector<HighScoresScreen::Shown> HighScoresScreen::shown() const {
    // Only the table named by table_ gets the real rank and score. With "survival", 3 and 900 the
    // adventure table gets -1, -1 and the survival table 3, 900.
    const auto highlight = [this](const char* name, int value) { return table_ == name ? value : -1; };
    return {{kHighScoresScreenAdventure, 0, highlight(kHighScoresScreenAdventure, rank_),
             highlight(kHighScoresScreenAdventure, score_)},
            {kSurvival, right_side_x_offset_, highlight(kSurvival, rank_), highlight(kSurvival, score_)}};
}

// Steps through the rows just as draw_table() does, so that icons and names line up; a change to
// the row geometry belongs in both.
void HighScoresScreen::create_icons(const HighScoreTable& table, int dx) {
    plinth::Skin& skin = *plinth::skin();
    const int x = first_line_.x + dx;
    int y = first_line_.y;
    // y advances in the loop header, so a row skipped by continue still takes up its line.
    for (size_t i = 0; i < table.size(); ++i, y += line_step_) {
        if (!table.at(i).in_game) continue;
        // Fetched at the first running game's row and shared by the icons after it.
        if (!in_game_image_.GetImage()) in_game_image_ = skin.image(kHighScoresScreenPrefix + "/in_game");
        auto icon = std::make_unique<plinth::StaticImage>(&control());
        icon->set_image(in_game_image_.GetImage());
        const plinth::Point size = icon->size();
        // The icon ends kIconGap left of the name and is centered on the font height: in a font 20
        // high an icon of 16 sits 2 below y, one of 24 sits 2 above it.
        icon->set_position({x - size.x - kIconGap, y + (font_->GetHeight() - size.y) / 2});
        auto tooltip = plinth::make_text_tooltip("root/tooltips/tooltip");
        tooltip->set_text(skin.text("root/tooltips/@in_game"));
        icon->set_tooltip(tooltip);
        in_game_icons_.push_back(std::move(icon));
    }
}

void HighScoresScreen::on_escape() { framework_system()->pop_screen(); }
void HighScoresScreen::on_enter() { framework_system()->pop_screen(); }

void HighScoresScreen::draw(Plinth::Graphics& g) {
    g.SetFont(font_);
    for (const Shown& s : shown()) draw_table(g, high_scores(s.table), s);
    adventure_header_.draw(&g);
    survival_header_.draw(&g);
}

void HighScoresScreen::draw_table(Plinth::Graphics& g, const HighScoreTable& table, const Shown& shown) {
    const int x = first_line_.x + shown.dx;
    int y = first_line_.y;
    const int ascent = font_->GetAscent();
    for (size_t i = 0; i < table.size(); ++i, y += line_step_) {
        const HighScoreEntry& row = table.at(i);
        // The rank counts from zero, so 0 highlights the first row and -1 matches none.
        g.SetColor(static_cast<int>(i) == shown.highlighted ? selected_line_color_ : line_color_);
        g.DrawText(row.name, x, y + ascent);
        draw_points(g, row.points, x + points_offset_, y + ascent);
    }
    // The extra line needs a score without a rank: -1 and 900 draw it, 3 and 900 have their row
    // highlighted already, and -1, -1 have nothing to show.
    if (shown.highlighted != -1 || shown.score == -1) return;
    g.SetColor(selected_line_color_);
    const int out_x = shown.dx + out_line_.x;
    g.DrawText(out_line_text_, out_x, out_line_.y + ascent);
    draw_points(g, shown.score, out_x + points_offset_, out_line_.y + ascent);
}

// Aligns the number to its right edge: with right at 300 and a text 40 wide it starts at 260.
void HighScoresScreen::draw_points(Plinth::Graphics& g, int points, int right, int y) {
    const std::string text = std::to_string(points);
    g.DrawText(text, right - font_->TextWidth(text), y);
}

}  // namespace zelvo::kandrel
