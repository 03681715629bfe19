/*
 * Builds a result dialog from the skin and fills its table from top to bottom. The constructor
 * fixes the header lines and the number of rows; after that each add_row() call writes at a shared
 * row counter, so the order of the calls is the order on screen. The totals of a game go through
 * the same path, with the play time turned into text first. Every way out ends in a pop of the
 * screen.
 */
#include "game/screens/ResultScreen.h"

#include <algorithm>

#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/session/GameStat.h"

namespace zelvo::kandrel {

namespace {

constexpr float kResultScreenFadeSeconds = 0.25f;
// Far beyond any real play time; a longer one shows as this, and every part fits an int.
constexpr float kLongestShownTime = 1.0e9f;
const Plinth::Color kResultScreenWhite(255, 255, 255);

// Pads only below ten: 7 becomes "07", while 100 keeps its three digits.
std::string two_digits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

ResultScreen::ResultScreen(App& app, const std::string& prefix, const std::vector<Header>& headers, int rows)
    : plinth::BasicScreen(app.screen_system(), prefix),
      ok_(control(), prefix + "/ok", "root/button/normal", "root/buttons/ok"),
      fade_(this, app, kResultScreenFadeSeconds) {
    // The click goes through the virtual on_enter(), so a derived screen that overrides it changes
    // the button as well as the key.
    ok_.set_on_click([this] { on_enter(); });
    plinth::Skin& skin = *plinth::skin();
    for (const Header& header : headers) {
        auto spot = std::make_unique<plinth::StringSpot>();
        spot->set_font(skin.font("root/fonts/headers"));
        spot->set_color(kResultScreenWhite);
        spot->set_text(skin.text(header.text_key));
        // The measured size depends on font and text, so both are set before it. The skin's x is
        // the middle of the line: a centre of 400 and a width of 200 put the left edge at 300.
        const plinth::Point size = spot->text_size();
        spot->set_size(size.x, size.y);
        const plinth::Point at = skin.position(prefix + header.position_key);
        spot->set_position({at.x - size.x / 2, at.y});
        headers_.push_back(std::move(spot));
    }
    const std::string table = prefix + "/table";
    table_.set_position(skin.position(table));
    table_.set_font(skin.font(table + "/font"));
    table_.set_color(kResultScreenWhite);
    // The rows must exist before the loop below aligns the value cell of each one.
    table_.resize(rows, 2);
    const int height = skin.get_int(table + "/row", "height");
    table_.set_row_height(plinth::StringTableSpot::kAll, height);
    for (int row = 0; row < rows; ++row) table_.set_alignment(row, 1, plinth::StringTableSpot::kRight);
    table_.set_column_width(0, skin.get_int(table + "/col_0", "width"));
    table_.set_column_width(1, skin.get_int(table + "/col_1", "width"));
}

ResultScreen::~ResultScreen() = default;

void ResultScreen::on_escape() { framework_system()->pop_screen(); }
void ResultScreen::on_enter() { framework_system()->pop_screen(); }

void ResultScreen::draw(Plinth::Graphics& g) {
    for (const auto& header : headers_) header->draw(&g);
    table_.draw(&g);
}

// next_row_ is not compared with the row count given to the constructor, so that count has to
// cover all the calls a derived screen makes; add_game_totals() alone takes nine.
void ResultScreen::add_row(const std::string& label_key, const std::string& value) {
    table_.set_text(next_row_, 0, plinth::skin()->text(label_key));
    table_.set_text(next_row_, 1, value);
    ++next_row_;
}

void ResultScreen::add_row(const std::string& label_key, int value) {
    add_row(label_key, std::to_string(value));
}

void ResultScreen::add_game_totals(const GameStat& stat) {
    const std::string p = "root/level_stat";
    add_row(p + "/@points", stat.total_points());
    add_row(p + "/@gold", stat.total_gold());
    add_row(p + "/@points_for_gold", GameStat::score_of(0, stat.total_gold()));
    add_row(p + "/@total_points", stat.final_score());
    add_row(p + "/@turns", stat.total_turns());
    add_row(p + "/@max_avalanche", stat.max_avalanche());
    add_row(p + "/@combs", stat.total_combs());
    add_row(p + "/@butterflyes", stat.total_butterflies());
    add_row(p + "/@time_text", format_play_time(stat.play_time()));
}

std::string format_play_time(float seconds) {
    // Written as a negated comparison so that NaN, for which every comparison is false, also
    // becomes 0 along with the negative times.
    if (!(seconds >= 0.0f)) seconds = 0.0f;
    // Converting a float too large for an int is undefined, so the cap comes before the casts. At
    // the cap there are 277777 hours, and hours * 3600 is 999997200, still within a 32-bit int.
    seconds = std::min(seconds, kLongestShownTime);
    // Single-precision factors: a time just under a full minute or hour stays below it.
    const int hours = static_cast<int>(seconds * 0.00027777778f);
    const float rest = seconds - static_cast<float>(hours * 3600);
    const int minutes = static_cast<int>(rest * 0.016666668f);
    const int secs = static_cast<int>(rest - static_cast<float>(minutes * 60));
    std::string text = hours > 0 ? two_digits(hours) + ":" : std::string();
    // 3725 seconds give 1 hour, a rest of 125, then 2 minutes and 5 seconds: "01:02:05". With 125
    // seconds the hours are 0 and left out: "02:05".
    return text + two_digits(minutes) + ":" + two_digits(secs);
}

}  // namespace zelvo::kandrel
