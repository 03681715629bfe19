#include "framework/plinth/LogoFaderScreen.h"

#include <algorithm>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/DemoAnswer.h"
#include "framework/plinth/KeyboardEvents.h"
#include "framework/plinth/LogoFaderObject.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::plinth {

namespace {

constexpr uint32_t kLogoFaderScreenOpaqueBlack = 0xFF000000u;

// Takes a click or a key press anywhere and skips the sequence.
class CancelControl : public Control {
public:
    explicit CancelControl(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    EventResult accepts(events::Event& e) override {
        return dynamic_cast<SelectPressEvent*>(&e) != nullptr || dynamic_cast<KeyPressEvent*>(&e) != nullptr;
    }
    EventResult handle(events::Event&) override {
        cancel_();
        return false;
    }

private:
    std::function<void()> cancel_;
};

Point logo_app_size() {
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current()) return {app->mWidth, app->mHeight};
    return screen_size();
}

}  // namespace

LogoFaderScreen::LogoFaderScreen(ScreenSystem* system)
    : BasicScreen(system, std::string()), background_(std::make_unique<Plinth::MemoryImage>()) {
    const Point size = logo_app_size();
    background_->Allocate(size.x, size.y);
    uint32_t* p = background_->GetPixels();
    std::fill(p, p + static_cast<size_t>(size.x) * size.y, kLogoFaderScreenOpaqueBlack);
    background_->NotePixelsChanged();
    control().set_position({0, 0});
    control().set_size(size);
    cancel_ = std::make_unique<CancelControl>([this] { skip(); });
    control().add_child(*cancel_);
}

LogoFaderScreen::~LogoFaderScreen() { cancel_.reset(); }

void LogoFaderScreen::add_logo(std::shared_ptr<LogoFaderObject> logo) { logos_.push_back(std::move(logo)); }

void LogoFaderScreen::skip() { logos_.clear(); }

void LogoFaderScreen::on_calculate() {
    BasicScreen::on_calculate();
    // Draws come as the display manages: a demo keeps whether one came, and the drawn frame's
    // advance is taken here rather than in the draw, so a replay runs the sequence in the steps of
    // its recording. The end is thus reported by a step, never from inside a draw.
    const bool drawn = !logos_.empty() && as_recorded(drawn_);
    if (drawn) {
        drawn_ = false;
        advance();
    }
    if (logos_.empty()) {
        if (!finished_reported_ && on_finished_) {
            finished_reported_ = true;
            // A copy: the callback may delete this screen.
            std::function<void()> callback = on_finished_;
            callback();
        }
        return;
    }
    if (!drawn) return;
    if (state_ == kIdle) {
        state_ = kFadingIn;
        timer_ = fade_time_;
    }
    timer_ -= frame_step_;
    control().invalidate();
}

void LogoFaderScreen::draw(Plinth::Graphics& g) {
    drawn_ = true;
    g.DrawImageAt(background_.get(), 0, 0);
    if (state_ == kIdle || logos_.empty()) return;
    const float faded = (fade_time_ - timer_) / fade_time_;
    float alpha = 1.0f;
    if (state_ == kFadingIn) alpha = faded;
    if (state_ == kFadingOut) alpha = 1.0f - faded;
    if (alpha > 0) logos_.front()->draw(&g, std::min(alpha, 1.0f));
}

void LogoFaderScreen::advance() {
    if (timer_ > 0) return;
    switch (state_) {
        case kFadingIn:
            state_ = kHolding;
            timer_ = hold_time_;
            break;
        case kHolding:
            state_ = kFadingOut;
            timer_ = fade_time_;
            break;
        case kFadingOut:
            logos_.pop_front();
            state_ = logos_.empty() ? kIdle : kFadingIn;
            timer_ = fade_time_;
            break;
        default: break;
    }
}

}  // namespace zelvo::plinth
