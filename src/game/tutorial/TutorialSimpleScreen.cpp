/*
 * Runs one tutorial balloon as a screen of its own. Each on_calculate makes one step of the state
 * machine in Impl: fade in, wait for the click, fade out, then record the id and pop the screen.
 * The balloon's click handler sets a flag that a later step acts on, and draw uses the alpha the
 * steps have left. The constructor pauses the game and the destructor lifts the pause, which ties
 * it to the object's life.
 */
#include "game/tutorial/TutorialSimpleScreen.h"

#include <stdexcept>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/User.h"
#include "game/board/BoardSelection.h"
#include "game/controls/BoardControl.h"
#include "game/controls/PlayedLevel.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialBalloon.h"
#include "game/tutorial/TutorialOverlay.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kTutorialSimpleScreenGrandma = "root/start_location/grandma";
constexpr const char* kUnknownMode = "Unknown mode in tutorial ill flower";
constexpr float kTutorialSimpleScreenMillisecondsToSeconds = 0.001f;

// Callers see these as plain numbers through mode(), since the names are local to this file.
enum SimpleScreenMode { kFadingIn = 0, kWaitingForClick = 1, kFadingOut = 2, kDone = 3 };

}  // namespace

struct TutorialSimpleScreen::Impl {
    Impl(TutorialSimpleScreen& owner, GameSession& game_session, PlayedLevel* played,
         std::shared_ptr<Plinth::MemoryImage> image, const std::string& balloon_text, zelvo::plinth::Point at,
         const std::string& tutorial_id, bool h, bool v)
        : screen(owner),
          session(game_session),
          dt(static_cast<float>(game_session.app().frame_time()) *
             kTutorialSimpleScreenMillisecondsToSeconds),
          level(played),
          board_control(level ? level->board_control() : nullptr),
          balloon(game_session.app()),
          text(balloon_text),
          anchor(at),
          flip_h(h),
          flip_v(v),
          id(tutorial_id),
          overlay(std::move(image)),
          grandma(zelvo::plinth::skin()->image(kTutorialSimpleScreenGrandma)) {}

    // Answers whether the root control is to be redrawn.
    bool step();

    TutorialSimpleScreen& screen;
    GameSession& session;
    // Seconds per step, taken once at construction: a frame time of 20 ms gives 0.02, so a
    // half-second fade takes about 25 steps.
    float dt;
    PlayedLevel* level;
    // Initialised from level, so it must stay declared after it. Null when there is no level.
    BoardControl* board_control;
    TutorialBalloon balloon;
    std::string text;
    zelvo::plinth::Point anchor;
    bool flip_h;
    bool flip_v;
    std::string id;
    std::shared_ptr<Plinth::MemoryImage> overlay;
    float alpha = 0.0f;
    int mode = kFadingIn;
    Plinth::SharedImageHandle grandma;
    bool clicked = false;
};

// Changes mode at most once per call. The fading modes answer true because alpha has moved;
// waiting and done leave the veil as it is.
bool TutorialSimpleScreen::Impl::step() {
    switch (mode) {
        case kFadingIn:
            if (fade_overlay_in(alpha, dt)) {
                balloon.show_balloon(text, anchor, flip_h, flip_v);
                // Only raises the flag, so a later step removes the balloon rather than its own
                // callback. The handler keeps a pointer to this Impl.
                balloon.add_click_handler([this](zelvo::plinth::Point) { clicked = true; });
                mode = kWaitingForClick;
            }
            return true;
        case kWaitingForClick:
            if (clicked) {
                balloon.remove_balloon();
                mode = kFadingOut;
            }
            return false;
        case kFadingOut:
            if (fade_overlay_out(alpha, dt)) {
                // Seen only now: a screen closed before this point offers its tutorial again.
                if (auto user = session.current_user()) user->add_item(id);
                screen.system()->pop_screen(&screen);
                // Keeps later steps from adding the id and popping the screen again.
                mode = kDone;
            }
            return true;
        case kDone: return false;
        default: throw kUnknownMode;
    }
}

TutorialSimpleScreen::TutorialSimpleScreen(GameSession& session, PlayedLevel* level,
                                           std::shared_ptr<Plinth::MemoryImage> overlay,
                                           const std::string& text, zelvo::plinth::Point anchor,
                                           const std::string& id, bool flip_h, bool flip_v)
    : BasicScreen(session.app().screen_system(), ""),
      impl_(std::make_unique<Impl>(*this, session, level, std::move(overlay), text, anchor, id, flip_h,
                                   flip_v)) {
    control().set_position({0, 0});
    control().set_size(session.app().screen_size());
    set_dim_level(0.0f);
    if (impl_->board_control) impl_->board_control->selection().clear();
    session.game().set_tutorial_pause(true);
}

// Also runs for a screen closed early, in whichever mode it is. An exception leaving a destructor
// ends the program, hence the catch.
TutorialSimpleScreen::~TutorialSimpleScreen() {
    try {
        impl_->session.game().clear_tutorial_pause();
    } catch (const std::logic_error&) {
        // The game has closed before its tutorial: there is no pause left to clear.
    }
    // Reached even if the click has already removed the balloon, or the fade-in never got as far
    // as showing it.
    impl_->balloon.remove_balloon();
    impl_->overlay.reset();
}

void TutorialSimpleScreen::on_calculate() {
    BasicScreen::on_calculate();
    if (impl_->step()) control().invalidate();
}

void TutorialSimpleScreen::draw(Plinth::Graphics& g) {
    // With a null overlay nothing is drawn, but the steps go on the same.
    if (impl_->overlay) draw_overlay(g, *impl_->overlay, impl_->alpha);
}

int TutorialSimpleScreen::mode() const { return impl_->mode; }

float TutorialSimpleScreen::overlay_alpha() const { return impl_->alpha; }

const std::string& TutorialSimpleScreen::text() const { return impl_->text; }

zelvo::plinth::Point TutorialSimpleScreen::anchor() const { return impl_->anchor; }

const std::string& TutorialSimpleScreen::id() const { return impl_->id; }

bool TutorialSimpleScreen::flip_h() const { return impl_->flip_h; }

bool TutorialSimpleScreen::flip_v() const { return impl_->flip_v; }

Plinth::MemoryImage* TutorialSimpleScreen::overlay() const { return impl_->overlay.get(); }

}  // namespace zelvo::kandrel
