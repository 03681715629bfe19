/*
 * Keeps a time in seconds and shows it as minutes and two-digit seconds. Both advance() and
 * set_time() end in refresh(), which rebuilds the text only when a shown figure differs.
 */
#include "game/controls/TimeControl.h"

#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::kandrel {

namespace {

// The float form of 1/60 the minutes are taken with, so that a whole minute never shows as
// 59 seconds of the minute before.
constexpr float kPerMinute = 0.016666668f;
constexpr double kSecondsPerMinute = 60.0;

}  // namespace

TimeControl::TimeControl(const std::string& skin_key) : Control(skin_key) {
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    text_.set_color(skin->color(skin_key));
    text_.set_font(skin->font(skin_key + "/font"));
    text_.set_position(skin->offset(skin_key));
    text_.set_centered();
}

TimeControl::~TimeControl() = default;

void TimeControl::advance(float dt) {
    if (counting_down_) {
        time_ -= dt;
        // Stopping at exactly 0 keeps the text from going negative and makes time_out() true.
        if (time_ < 0.0f) time_ = 0.0f;
    } else {
        time_ += dt;
    }
    refresh();
}

void TimeControl::set_time(float seconds) {
    time_ = seconds;
    refresh();
}

void TimeControl::refresh() {
    // Both figures are cut down, not rounded: 65.4 gives 1 minute and 5 seconds, shown as "1:05".
    const int minutes = static_cast<int>(time_ * kPerMinute);
    const int seconds = static_cast<int>(time_ - minutes * kSecondsPerMinute);
    // The last figures start at -1, so the first refresh of a time from 0 up always builds the
    // text.
    if (minutes == last_minutes_ && seconds == last_seconds_) return;
    last_minutes_ = minutes;
    last_seconds_ = seconds;
    text_.set_text(std::to_string(minutes) + ":" + (seconds < 10 ? "0" : "") + std::to_string(seconds));
    text_.set_size(text_.text_size().x, text_.text_size().y);
    invalidate();
}

void TimeControl::draw(Plinth::Graphics& g) { text_.draw(&g); }

}  // namespace zelvo::kandrel
