/*
 * Runs a level that lives on time first and on gold afterwards. tick() advances clock_ and mirrors
 * it in time_left_; after the time-out it counts gold_countdown_ down and takes gold from the
 * game's stat, until is_failed() finds none left. A click on the shop button only sets
 * shop_requested_, which pending_screen() turns into the shop screen together with a callback that
 * rebuilds the bonus panel. root_ is borrowed while the scene stands, and its being null tells
 * tick() and the rebuild that there is nothing to draw on.
 */
#include "game/levels/SurvivalLevel.h"

#include <bit>
#include <cmath>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ImagePushButton.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextTooltip.h"
#include "game/board/BonusCatalog.h"
#include "game/board/GameIo.h"
#include "game/controls/BoardControl.h"
#include "game/levels/LevelTutorials.h"
#include "game/session/Game.h"
#include "game/session/GameInactiveMode.h"
#include "game/session/GameSession.h"
#include "game/session/GameStat.h"
#include "game/session/LevelDescriptions.h"
#include "game/session/SessionScreens.h"
#include "game/tutorial/TutorialIds.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kSurvivalLevelVersion = 0;
constexpr const char* kClockKey = "root/time";
constexpr const char* kShopButtonKey = "root/survival_shop_button";
constexpr const char* kTooltipStyle = "root/tooltips/tooltip";
constexpr const char* kShopHint = "root/tooltips/@shop_button";
constexpr const char* kGoldTick = "/board/survival_gold_tick";
constexpr float kGoldPeriod = 1.0f;
// Far beyond any survival time; a saved clock past it is damage, and its minutes would not fit.
constexpr float kLongestSavedTime = 1.0e6f;

}  // namespace

SurvivalLevel::SurvivalLevel(Game& game, const LevelDescription& description)
    : Level(game, description),
      skin_(Level::description().flowers_set, Level::description().skin_size_set,
            Level::description().board.position, Level::description().board.dimensions),
      generator_(Level::description()),
      initer_(Level::description(), generator_),
      clock_(kClockKey),
      time_left_(game.level_descriptions().survival_time()) {}

// Defined here because deleting the shop button needs the complete ImagePushButton, which the
// header only declares.
SurvivalLevel::~SurvivalLevel() = default;

bool SurvivalLevel::scores_single_point(const CellIndex&) { return false; }

GameInactiveMode SurvivalLevel::pending_screen(GameSession& session) {
    if (!shop_requested_) return {};
    // Cleared before the shop is made, so one click cannot open it twice.
    shop_requested_ = false;
    return GameInactiveMode(session.screens().make_shop(session), [this] { rebuild_select_bonus_control(); });
}

// Once the clock has run out, the lesson on the gold that now drains: the clock's place and the
// gold's cut out.
std::shared_ptr<zelvo::plinth::BasicScreen> SurvivalLevel::start_tutorials(GameSession& session) {
    static constexpr const char* kFader = "root/tutorial/time_survival_fader";
    static constexpr zelvo::plinth::Point kClockAt{0, 40};
    static constexpr zelvo::plinth::Point kGoldAt{640, 360};
    static constexpr zelvo::plinth::Point kBalloonAt{70, 100};
    return level_tutorials::kind_step(
        *this, session, kind_tutorial_checked_, [this] { return time_left_ <= 0.0f; },
        tutorial_id::kSurvivalTime,
        [&session] {
            std::shared_ptr<Plinth::MemoryImage> overlay = level_tutorials::make_overlay(session);
            level_tutorials::cut_skin_image(*overlay, kFader, kClockAt);
            level_tutorials::cut_skin_image(*overlay, kFader, kGoldAt);
            return level_tutorials::simple_screen(session, overlay,
                                                  zelvo::plinth::skin()->text("root/tutorial/@time_sutvival"),
                                                  kBalloonAt, tutorial_id::kSurvivalTime, true, true);
        });
}

void SurvivalLevel::init_board() { initer_.init(cells()); }

bool SurvivalLevel::is_failed() {
    // Running out of time is no failure while gold remains, and neither is having no gold while
    // the clock still runs.
    return Level::is_failed() || (clock_.time_out() && game().stat().gold() <= 0);
}

void SurvivalLevel::tick(float dt) {
    if (!clock_.time_out()) {
        clock_.advance(dt);
        time_left_ = clock_.time();
        // The step that ends the clock takes no gold; the countdown begins with the next step, and
        // time left over from this one is dropped.
        return;
    }
    gold_countdown_ -= dt;
    // The period is added rather than assigned so that the overshoot counts: 0.2 left and a step
    // of 0.5 give -0.3, then 0.7. After a step of 3 from 1.0 the countdown stands at -1, so the
    // following steps each take a gold until it is above zero again.
    if (gold_countdown_ > 0.0f) return;
    // One tick a step at most, however long the step.
    gold_countdown_ += kGoldPeriod;
    // The countdown has already been renewed here, so it keeps its rhythm while the gold is 0, and
    // gold gained later does not drain at once for the time spent without it.
    GameStat& stat = game().stat();
    if (stat.gold() <= 0) return;
    play(kGoldTick);
    stat.set_gold(stat.gold() - 1);
    if (root_) root_->invalidate();
}

void SurvivalLevel::create_lives_control(zelvo::plinth::Control&) {}
void SurvivalLevel::destroy_lives_control() {}

void SurvivalLevel::create_level_controls(zelvo::plinth::Control& root) {
    root_ = &root;
    shop_button_ = std::make_unique<zelvo::plinth::ImagePushButton>(root, kShopButtonKey);
    // The handler only leaves a note, since the session that makes the shop is handed to
    // pending_screen().
    shop_button_->set_on_click([this] { shop_requested_ = true; });
    shop_button_->use_hand_cursor();
    // The clock control takes its time from time_left_, so a scene that is built again goes on
    // from where the level stands.
    clock_.set_time(time_left_);
    root.add_child(clock_);
    auto tooltip = zelvo::plinth::make_text_tooltip(kTooltipStyle);
    tooltip->set_text(zelvo::plinth::skin()->text(kShopHint));
    shop_button_->set_tooltip(tooltip);
    // The shop is open to the game once it offers any bonus kind, as on the map.
    shop_button_->set_visible(game().catalog().has_elements());
}

void SurvivalLevel::destroy_level_controls() {
    shop_button_.reset();
    // The clock is a member and outlives the scene, so it is detached from the root instead of
    // being destroyed.
    clock_.detach();
    root_ = nullptr;
}

void SurvivalLevel::rebuild_select_bonus_control() {
    // Without a scene there is no root to build the panel in, so the call does nothing.
    if (!root_) return;
    if (board_control() && board_control()->armed_bonus()) board_control()->set_armed_bonus(nullptr, nullptr);
    destroy_select_bonus_control();
    create_select_bonus_control(*root_);
}

void SurvivalLevel::write(zelvo::io::OStream& out) {
    out.write_int32(kSurvivalLevelVersion);
    Level::write(out);
    generator_.write(out);
    // Floats are stored as their bit patterns, so they come back exactly; 1.0f travels as the
    // integer 1065353216.
    out.write_int32(std::bit_cast<int32_t>(time_left_));
    out.write_int32(std::bit_cast<int32_t>(gold_countdown_));
}

void SurvivalLevel::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    Level::read(in);
    generator_.read(in);
    int32_t time_bits = 0;
    int32_t countdown_bits = 0;
    in.read_int32(time_bits);
    in.read_int32(countdown_bits);
    // After a short or failed read the two values are not to be trusted, so the clock members keep
    // what they had.
    if (!in.good()) return;
    const float time_left = std::bit_cast<float>(time_bits);
    const float countdown = std::bit_cast<float>(countdown_bits);
    // The range is written as a negated test so that a NaN, which fails both comparisons, is
    // refused too. The countdown may rightly be below zero after a long step, so only its size is
    // limited. Both values are checked before either is assigned.
    if (!(time_left >= 0.0f && time_left <= kLongestSavedTime) || !std::isfinite(countdown) ||
        std::fabs(countdown) > kLongestSavedTime) {
        gameio::fail(in, "The saved survival clock is out of range.");
        return;
    }
    time_left_ = time_left;
    gold_countdown_ = countdown;
    clock_.set_time(time_left_);
}

}  // namespace zelvo::kandrel
