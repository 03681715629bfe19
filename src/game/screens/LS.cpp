/*
 * Shows the progress of the start-up loading and hands over to the main menu when it is done. The
 * base class reports progress through one callback, which draw() turns into the bar's position,
 * and the end through another, which runs on_loaded(). The fade is shared between on_calculate(),
 * which raises the opacity, and draw(), which reports through drawn_ that a frame was really
 * shown.
 */
#include "game/screens/LS.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Drawing.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/screens/StartupScreens.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kOwnGroup = "Loading";
constexpr int kBudgetMs = 5;
constexpr float kSecondsPerMillisecond = 0.001f;
// The bar's sprite sheet spans one second of play time, which stands for the whole load.
constexpr float kBarPlayTime = 1.0f;
// Full opacity after 0.2 s worth of drawn frames.
constexpr float kLSFadeRate = 5.0f;
constexpr float kFullAlpha = 255.0f;

}  // namespace

// The frame time comes in milliseconds and is kept in seconds: 20 becomes 0.02, which at
// kLSFadeRate adds 0.1 opacity per step.
LS::LS(GameSession& session)
    : LoadingScreen(
          session.app().screen_system(), kGroup, [this](Plinth::Graphics&, float f) { progress_ = f; },
          [this] { on_loaded(); }, kBudgetMs),
      session_(&session),
      dt_(static_cast<float>(session.app().frame_time()) * kSecondsPerMillisecond) {
    plinth::Skin& s = *plinth::skin();
    // The screen's own small group is loaded at once, before the lookups below that build the bar
    // and the caption.
    s.load_resources(kOwnGroup);
    bar_.set_image(s.image("root/loading/progress").GetImage());
    bar_.set_play_time(kBarPlayTime);
    bar_.play();
    bar_.set_position(s.position("root/loading/progress"));
    text_.set_font(s.font("root/loading/font"));
    text_.set_color(Plinth::Color(255, 255, 255));
    text_.set_text(s.text("root/loading/@text"));
    text_.set_position(s.position("root/loading/text"));
    const plinth::Point size = text_.text_size();
    text_.set_size(size.x, size.y);
    text_.set_centered();
}

// session_ is still read after the pop, so the screen must outlive pop_screen(); its release waits
// for on_popped().
void LS::on_loaded() {
    framework_system()->pop_screen();
    start_main_menu(*session_);
    // The cursor pictures of the group exist now.
    session_->app().install_cursors();
}

void LS::on_deactivated() {
    LoadingScreen::on_deactivated();
    log_write(game_log(), "LS::on_deactivated");
}

void LS::on_popped() { release_loading_screen(this); }

void LS::on_calculate() {
    // Steps without a drawn frame do not count, so a long stall in loading cannot use up the fade
    // unseen. The first frame is drawn at opacity 0.
    if (drawn_ && alpha_ < 1) alpha_ = std::min(1.0f, alpha_ + dt_ * kLSFadeRate);
    drawn_ = false;
    control().invalidate();
    LoadingScreen::on_calculate();
}

void LS::draw(Plinth::Graphics& g) {
    LoadingScreen::draw(g);
    drawn_ = true;
    const Plinth::Color saved = g.GetColor();
    g.SetColor(Plinth::Color(0, 0, 0));
    const plinth::Point size = session_->app().screen_size();
    g.FillRect(0, 0, size.x, size.y);
    g.SetColor(saved);
    bar_.set_time(progress_);
    if (alpha_ >= 1) {
        // At full opacity the layer is no longer needed: its memory is freed and the spots go
        // straight to the screen.
        layer_.reset();
        bar_.draw(&g);
        text_.draw(&g);
        return;
    }
    if (!layer_) {
        layer_ = std::make_unique<Plinth::MemoryImage>();
        layer_->Allocate(size.x, size.y);
    }
    // Without clearing, the bar and caption of earlier frames would stay underneath and build up.
    layer_->ClearPixels();
    // As a freshly allocated layer's: the last frame's analysis says nothing of this one.
    layer_->mHasTransparent = true;
    layer_->mHasTranslucent = true;
    Plinth::Graphics into(layer_.get());
    bar_.draw(&into);
    text_.draw(&into);
    // Adding 0.5 rounds to the nearest step: an opacity of 0.5 gives 127.5 and is drawn at 128.
    plinth::blit_faded(g, layer_.get(), 0, 0, static_cast<int>(alpha_ * kFullAlpha + 0.5f));
}

}  // namespace zelvo::kandrel
