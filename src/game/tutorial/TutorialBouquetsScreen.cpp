/*
 * Runs the buyers' lesson as a screen over the level, driven by a small state machine that
 * advances once per on_calculate(). It waits for the buyers, pauses the game, fades in a veil with
 * holes cut over what is being explained, and shows a balloon. Clicks are only noted by the
 * balloon's handler and acted on in the next step. Closing the balloon lifts the pause, fades the
 * veil out and pops the screen, and the ids of the lessons seen are added to the current user
 * along the way.
 */
#include "game/tutorial/TutorialBouquetsScreen.h"

#include <string>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SharedImage.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Tooltip.h"
#include "game/app/App.h"
#include "game/app/User.h"
#include "game/board/BoardSelection.h"
#include "game/controls/BoardControl.h"
#include "game/controls/BouquetsControl.h"
#include "game/controls/PlayedLevel.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialBalloon.h"
#include "game/tutorial/TutorialIds.h"
#include "game/tutorial/TutorialOverlay.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

namespace plinth = zelvo::plinth;

constexpr const char* kRoll = "root/bouquets/roll";
constexpr const char* kTutorialBouquetsScreenGrandma = "root/start_location/grandma";
constexpr plinth::Point kRollAt{611, 0};
constexpr plinth::Point kOrderAnchor{710, 360};
constexpr float kTutorialBouquetsScreenMillisecondsToSeconds = 0.001f;

// The modes run in this order with two shortcuts: waiting goes straight to done when the level has
// no buyers, and the order balloon goes straight to the fade out when it is clicked itself.
enum Mode {
    kModeWaitBuyers,
    kModeFadeIn,
    kModeOrderShown,
    kModeCombShown,
    kModeFadeOut,
    kModeDone,
};

}  // namespace

struct TutorialBouquetsScreen::Impl {
    Impl(TutorialBouquetsScreen& owner, GameSession& game_session, PlayedLevel* played)
        : screen(owner),
          session(game_session),
          dt(static_cast<float>(game_session.app().frame_time()) *
             kTutorialBouquetsScreenMillisecondsToSeconds),
          level(played),
          balloon(game_session.app()),
          grandma(plinth::skin()->image(kTutorialBouquetsScreenGrandma)) {}

    void step();
    // The bouquets control is asked afresh each time: the level drops it once it has finished.
    BouquetsControl* bouquets() const { return level ? level->bouquets_control() : nullptr; }
    // Called from inside the click handler, so it only stores the press. Showing or removing a
    // balloon here would destroy that handler while it is still running. Of several presses
    // between two steps, the last one counts.
    void on_click(plinth::Point point) {
        clicked = true;
        click_point = point;
    }
    // Tests the balloon's content, which includes the dagger's corner but not the frame around it.
    // False when no balloon is shown.
    bool clicked_balloon() const {
        const plinth::Control* content = balloon.content();
        return content && content->contains(click_point);
    }
    void show(const char* text_key, plinth::Point anchor);
    void explain_order();
    void close_balloon();
    // Without a current user the lesson is simply not recorded.
    void record(const char* id) {
        if (auto user = session.current_user()) user->add_item(id);
    }

    TutorialBouquetsScreen& screen;
    GameSession& session;
    // Seconds per step, taken once at construction: a frame time of 20 ms gives 0.02.
    float dt;
    PlayedLevel* level;
    TutorialBalloon balloon;
    Plinth::MemoryImage overlay;
    float alpha = 0.0f;
    int mode = kModeWaitBuyers;
    Plinth::SharedImageHandle grandma;
    bool clicked = false;
    plinth::Point click_point;
};

TutorialBouquetsScreen::TutorialBouquetsScreen(GameSession& session, PlayedLevel* level)
    : plinth::BasicScreen(session.app().screen_system(), std::string()),
      impl_(std::make_unique<Impl>(*this, session, level)) {
    control().set_position({0, 0});
    control().set_size(session.app().screen_size());
    set_dim_level(0.0f);
    Impl& d = *impl_;
    // The veil is as large as the control, so the control's size has to be set first. Shading
    // comes before cutting, here and in explain_order().
    d.overlay.Allocate(control().size().x, control().size().y);
    shade_overlay(d.overlay);
    cut_overlay_hole(d.overlay, kRollAt, *plinth::skin()->image(kRoll).GetImage());
    if (d.level && d.level->board_control()) d.level->board_control()->selection().clear();
}

TutorialBouquetsScreen::~TutorialBouquetsScreen() = default;

void TutorialBouquetsScreen::Impl::show(const char* text_key, plinth::Point anchor) {
    // Flipped only vertically, the balloon hangs below its anchor and reaches to the left.
    balloon.show_balloon(plinth::skin()->text(text_key), anchor, false, true,
                         TutorialBalloon::Flipping::kAsAsked);
    // Presses anywhere are wanted because the buyers to be clicked lie outside the balloon. The
    // handler is added after each show, since showing a balloon removes the previous handler.
    balloon.add_click_handler([this](plinth::Point point) { on_click(point); },
                              ClickHandler::Reach::kAnywhere);
}

void TutorialBouquetsScreen::Impl::close_balloon() {
    // The game resumes as the fade out begins, not when the screen is gone.
    session.game().clear_tutorial_pause();
    balloon.remove_balloon();
    mode = kModeFadeOut;
}

// A click on a buyer: its order bubble and picture are shown through the veil and explained.
void TutorialBouquetsScreen::Impl::explain_order() {
    BouquetsControl* control = bouquets();
    BouquetsControl::BuyerView view;
    // A press that hits no buyer, or one without an order bubble, changes nothing: the mode stays
    // kModeOrderShown and the next press is tried again.
    if (!control || !control->click_at(click_point, view) || !view.balloon) return;
    alpha = 1.0f;
    shade_overlay(overlay);
    cut_overlay_control_hole(overlay, *view.balloon);
    if (view.picture) cut_overlay_hole(overlay, view.position, *view.picture);
    const plinth::Point at = view.balloon->absolute_position();
    const plinth::Point size = view.balloon->size();
    // The anchor is the middle of the order bubble's lower edge: a bubble at (600, 200) of 80 x 60
    // gives (640, 260).
    show("root/tutorial/@bouquets_buers_comb", {at.x + size.x / 2, at.y + size.y});
    record(tutorial_id::kBouquetsBuyersOrder);
    // The only place that records this id, so closing the first balloon without clicking a buyer
    // records the order lesson alone.
    record(tutorial_id::kBouquetsBuyersComb);
    mode = kModeCombShown;
    screen.control().invalidate();
}

void TutorialBouquetsScreen::Impl::step() {
    switch (mode) {
        case kModeWaitBuyers: {
            const BouquetsControl* control = bouquets();
            if (!control) {
                // A level without buyers has nothing to teach; an unseen screen must not stay on top.
                log_write(error_log(), "The buyers' tutorial found no buyers; it is skipped.");
                // kModeDone then keeps a further step from popping the screen a second time.
                screen.framework_system()->pop_screen(&screen);
                mode = kModeDone;
                break;
            }
            // Asked again at each step; the game is not paused until all buyers are present.
            if (!control->all_buyers_present()) break;
            session.game().set_tutorial_pause(true);
            mode = kModeFadeIn;
            break;
        }
        case kModeFadeIn:
            if (fade_overlay_in(alpha, dt)) {
                show("root/tutorial/@bouquets_buers_order", kOrderAnchor);
                mode = kModeOrderShown;
            }
            // Redrawn whether or not the fade has ended, so its last alpha reaches the screen too.
            screen.control().invalidate();
            break;
        case kModeOrderShown:
            if (!clicked) break;
            // The press is used up here, so it cannot act again in the next step or close the
            // balloon that explain_order() is about to show.
            clicked = false;
            if (clicked_balloon()) {
                close_balloon();
                record(tutorial_id::kBouquetsBuyersOrder);
                break;
            }
            explain_order();
            break;
        case kModeCombShown:
            if (!clicked) break;
            clicked = false;
            // In this mode only a press on the balloon counts; clicking another buyer has no
            // effect.
            if (clicked_balloon()) close_balloon();
            break;
        case kModeFadeOut:
            if (fade_overlay_out(alpha, dt)) {
                // Both ways of closing a balloon end here, so the order lesson is recorded before
                // the screen is popped.
                record(tutorial_id::kBouquetsBuyersOrder);
                screen.framework_system()->pop_screen(&screen);
                mode = kModeDone;
            }
            screen.control().invalidate();
            break;
        case kModeDone: break;
        default: throw "Unknown mode in tutorial bouquets screen";
    }
}

void TutorialBouquetsScreen::on_calculate() {
    plinth::BasicScreen::on_calculate();
    impl_->step();
}

void TutorialBouquetsScreen::draw(Plinth::Graphics& g) { draw_overlay(g, impl_->overlay, impl_->alpha); }

int TutorialBouquetsScreen::mode() const { return impl_->mode; }
float TutorialBouquetsScreen::overlay_alpha() const { return impl_->alpha; }
const Plinth::MemoryImage& TutorialBouquetsScreen::overlay() const { return impl_->overlay; }
plinth::Tooltip* TutorialBouquetsScreen::balloon() const { return impl_->balloon.balloon(); }

}  // namespace zelvo::kandrel
