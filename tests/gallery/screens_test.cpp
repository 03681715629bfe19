// Every screen and state a player meets, on the generated pack: its picture in the gallery, and
// its layout checked from the controls' geometry and what they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "gallery/balloon_inside.h"
#include "gallery/balloon_text.h"
#include "gallery/screen_snapshot.h"
#include "gallery/screen_tour.h"
#include "gallery/screens_sheet.h"
#include "game/main/entry_fixture.h"
#include "game_player.h"

namespace kandrel::test {
namespace {

// Buttons stay at least this far apart.
constexpr int kButtonGap = 2;
// A dialogue's buttons keep its frame and a margin inside it clear.
constexpr int kBoxMargin = 16;
// Glyphs may overhang their advance by a few pixels of outline.
constexpr int kOverhang = 4;
// Of what a clickable thing draws, at least this share takes the click.
constexpr double kReachedShare = 0.75;

const Box kWindow{0, 0, kWindowWidth, kWindowHeight};
// What a lesson's balloon holds: the teller's picture and the words.
const std::string kLessonContent = "ImageWithTextControl";
const std::string kGalleryFolder = KANDREL_GALLERY_DIR;

const ScreenSnapshot* Find(const std::vector<ScreenSnapshot>& shots, const std::string& state) {
    for (const ScreenSnapshot& shot : shots)
        if (shot.name == state) return &shot;
    return nullptr;
}

std::string Name(const ControlShot& c) {
    return c.kind + (c.skin_path.empty() ? "" : " " + c.skin_path) + " at " + c.bounds.str();
}

// A check's failures, one for each thing found wrong, with the states that show it: the same
// control is wrong on many screens.
class Findings {
public:
    void expect(bool holds, const ScreenSnapshot& shot, const std::string& what) {
        if (holds) return;
        std::vector<std::string>& states = found_[what];
        if (std::find(states.begin(), states.end(), shot.name) == states.end()) states.push_back(shot.name);
    }
    ~Findings() {
        for (const auto& [what, states] : found_) {
            std::string where;
            for (const std::string& state : states) where += (where.empty() ? "" : ", ") + state;
            ADD_FAILURE() << what << "\n  in " << where;
        }
    }

private:
    std::map<std::string, std::vector<std::string>> found_;
};

void EveryStateIsPictured(const std::vector<ScreenSnapshot>& shots) {
    for (const char* state : {"logos",
                              "loading",
                              "new_user",
                              "select_user",
                              "main_menu",
                              "options",
                              "high_scores",
                              "exit_question",
                              "story",
                              "story_hint",
                              "map",
                              "map_location_tooltip",
                              "map_hint",
                              "map_later",
                              "location_start",
                              "new_or_continue",
                              "level_buyers",
                              "level_bonus_panel",
                              "bonus_tooltip",
                              "trail_in_flight",
                              "trail_landed",
                              "level_weed",
                              "level_puzzle",
                              "level_web",
                              "level_fairy",
                              "level_survival",
                              "shop",
                              "shop_tooltip",
                              "shop_tooltip_over_buy",
                              "game_menu",
                              "pause",
                              "level_complete",
                              "level_failed",
                              "game_over",
                              "adventure_complete"})
        EXPECT_NE(Find(shots, state), nullptr) << state;
    // Every frame shows something.
    for (const ScreenSnapshot& shot : shots)
        EXPECT_GT(std::set<uint32_t>(shot.frame.begin(), shot.frame.end()).size(), 1u) << shot.name;
}

Box Grown(const Box& b, int by) { return {b.x - by, b.y - by, b.w + 2 * by, b.h + 2 * by}; }

// Text, pictures and frames alike: what is drawn past a control's edge, its panel's edge or the
// window's is cut off or lost. Layers as large as the window (backgrounds, the map, effects)
// are cut by the window alone, as meant.
void EveryControlDrawsInsideItselfItsPanelAndTheWindow(const std::vector<ScreenSnapshot>& shots) {
    Findings found;
    for (const ScreenSnapshot& shot : shots) {
        for (const ControlShot& c : shot.controls) {
            if (c.drawn.empty() || c.bounds.contains(kWindow)) continue;
            const std::string drawn = Name(c) + " draws " + c.drawn.str();
            found.expect(Grown(c.bounds, kOverhang).contains(c.drawn), shot, drawn + ", past its own edge");
            found.expect(kWindow.contains(c.drawn), shot, drawn + ", past the window's edge");
            found.expect(c.holder.contains(c.drawn), shot, drawn + ", past its panel at " + c.holder.str());
        }
    }
}

void ButtonsNeitherOverlapNorTouchTheirBoxesBorder(const std::vector<ScreenSnapshot>& shots) {
    Findings found;
    for (const ScreenSnapshot& shot : shots) {
        for (size_t i = 0; i < shot.controls.size(); ++i) {
            const ControlShot& a = shot.controls[i];
            if (!a.button || !a.active || a.drawn.empty()) continue;
            // A dialogue's box is its screen; a button may sit on a balloon's edge.
            if (a.holder_index >= 0 && shot.controls[a.holder_index].kind == "ScreenControl") {
                found.expect(Grown(a.holder, -kBoxMargin).contains(a.drawn), shot,
                             Name(a) + " draws " + a.drawn.str() + " on its box's border " + a.holder.str());
            }
            for (size_t j = i + 1; j < shot.controls.size(); ++j) {
                const ControlShot& b = shot.controls[j];
                if (!b.button || !b.active) continue;
                found.expect(!a.drawn.meets(b.drawn, kButtonGap), shot,
                             Name(a) + " draws " + a.drawn.str() + ", touching " + Name(b) + " that draws " +
                                 b.drawn.str());
            }
        }
    }
}

// The hand shows where a click is taken.
void EveryClickableThingTakesTheClickWhereItIsDrawn(const std::vector<ScreenSnapshot>& shots) {
    Findings found;
    for (const ScreenSnapshot& shot : shots) {
        for (const ControlShot& c : shot.controls) {
            if (!c.clickable || !c.active || c.drawn.empty() || c.drawn_points == 0) continue;
            found.expect(!c.bounds.empty(), shot, Name(c) + " has no size");
            found.expect(kWindow.contains(c.bounds), shot, Name(c) + " lies past the window's edge");
            found.expect(c.hit_points >= kReachedShare * c.drawn_points, shot,
                         Name(c) + " draws " + c.drawn.str() + "; the hand shows at " +
                             std::to_string(c.hit_points) + " of " + std::to_string(c.drawn_points) +
                             " points of it");
        }
    }
}

void NoBalloonLeavesTheWindowOrCoversWhatItExplainsOrCanBeClicked(const std::vector<ScreenSnapshot>& shots) {
    Findings found;
    for (const ScreenSnapshot& shot : shots) {
        for (size_t i = 0; i < shot.controls.size(); ++i) {
            const ControlShot& balloon = shot.controls[i];
            if (!balloon.balloon || balloon.drawn.empty()) continue;
            const std::string name = Name(balloon) + " drawn " + balloon.drawn.str();
            found.expect(kWindow.contains(balloon.drawn), shot, name + " leaves the window");
            for (int explained : balloon.explains)
                found.expect(!balloon.drawn.meets(shot.controls[explained].drawn), shot,
                             name + " covers " + Name(shot.controls[explained]) + ", which it explains");
            // A lesson's balloon points at the board on purpose and belongs over its own screen.
            const bool lesson = balloon.content_kind == kLessonContent;
            found.expect(lesson || !balloon.above_modal, shot, name + " shows over a modal dialogue");
            // What lies under it: drawn before it, not one of its own parts.
            for (size_t j = 0; j < i; ++j) {
                const ControlShot& under = shot.controls[j];
                const bool board = under.kind == "BoardControl" && !lesson;
                if (!(under.clickable && under.active) && !board) continue;
                found.expect(!balloon.drawn.meets(under.drawn), shot,
                             name + " covers " + Name(under) + " drawn " + under.drawn.str());
            }
        }
    }
}

// A lesson lights what it explains and its balloon stands clear of it.
void EveryLessonLightsAControlItsBalloonLeavesClear(const std::vector<ScreenSnapshot>& shots) {
    Findings found;
    for (const ScreenSnapshot& shot : shots)
        for (const std::string& fault : shot.lesson_faults) found.expect(false, shot, fault);
}

// At rest a location shows only its sparkles: the player aims at them.
void EveryMapLocationTakesTheClickWhereItsSparklesShow(const std::vector<ScreenSnapshot>& shots) {
    Findings found;
    for (const ScreenSnapshot& shot : shots) {
        std::vector<Box> locations;
        for (const ControlShot& c : shot.controls)
            if (c.kind == "LocationControl" && c.active) locations.push_back(c.bounds);
        for (const ControlShot& c : shot.controls) {
            if (c.sparkle_points.empty() || !c.active) continue;
            size_t reached = 0;
            for (const auto& [x, y] : c.sparkle_points)
                if (std::any_of(locations.begin(), locations.end(), [&](const Box& b) {
                        return b.contains({x, y, 1, 1});
                    }))
                    ++reached;
            found.expect(reached >= kReachedShare * c.sparkle_points.size(), shot,
                         "the map's sparkles drawn " + c.drawn.str() +
                             " lie over a location's click area at " + std::to_string(reached) + " of " +
                             std::to_string(c.sparkle_points.size()) + " points");
        }
    }
}

void TrailStarsAreGoneOnceTheirAnimationHasPlayedAfterTheFlightsLanded(
    const std::vector<ScreenSnapshot>& shots) {
    const ScreenSnapshot* flying = Find(shots, "trail_in_flight");
    const ScreenSnapshot* landed = Find(shots, "trail_landed");
    ASSERT_NE(flying, nullptr);
    ASSERT_NE(landed, nullptr);
    EXPECT_GT(flying->trail_stars, 0u);
    EXPECT_EQ(landed->flights, 0u);
    EXPECT_EQ(landed->trail_stars, 0u);
}

// One tour for every check: the game is played once.
TEST(Screens, EveryStateAPlayerMeetsIsPicturedAndLaidOutWell) {
    std::vector<ScreenSnapshot> shots;
    std::vector<BalloonInside> balloons;
    std::vector<BalloonText> words;
    TourScreens(CopyOfProgramFolder(), [&](const std::string& state, GamePlayer& game) {
        // Before the snapshot moves the pointer, which may close a tooltip.
        for (BalloonInside& b : CaptureBalloonInsides(state, game)) balloons.push_back(std::move(b));
        for (BalloonText& b : CaptureBalloonTexts(state, game)) words.push_back(std::move(b));
        shots.push_back(TakeSnapshot(state, game));
    });
    const bool toured = !HasFatalFailure();
    // The gallery shows what was reached even when the tour stopped short.
    EXPECT_TRUE(WriteScreenPictures(shots, kGalleryFolder + "/screens"));
    EXPECT_TRUE(WriteScreensSheet(shots, kGalleryFolder + "/screens_sheet.png"));
    ASSERT_TRUE(toured);
    {
        SCOPED_TRACE("EveryStateIsPictured");
        EveryStateIsPictured(shots);
    }
    {
        SCOPED_TRACE("EveryControlDrawsInsideItselfItsPanelAndTheWindow");
        EveryControlDrawsInsideItselfItsPanelAndTheWindow(shots);
    }
    {
        SCOPED_TRACE("ButtonsNeitherOverlapNorTouchTheirBoxesBorder");
        ButtonsNeitherOverlapNorTouchTheirBoxesBorder(shots);
    }
    {
        SCOPED_TRACE("EveryClickableThingTakesTheClickWhereItIsDrawn");
        EveryClickableThingTakesTheClickWhereItIsDrawn(shots);
    }
    {
        SCOPED_TRACE("NoBalloonLeavesTheWindowOrCoversWhatItExplainsOrCanBeClicked");
        NoBalloonLeavesTheWindowOrCoversWhatItExplainsOrCanBeClicked(shots);
    }
    {
        SCOPED_TRACE("EveryLessonLightsAControlItsBalloonLeavesClear");
        EveryLessonLightsAControlItsBalloonLeavesClear(shots);
    }
    {
        SCOPED_TRACE("EveryMapLocationTakesTheClickWhereItsSparklesShow");
        EveryMapLocationTakesTheClickWhereItsSparklesShow(shots);
    }
    {
        SCOPED_TRACE("EveryBalloonHidesWhatLiesUnderIt");
        EveryBalloonHidesWhatLiesUnderIt(balloons, shots, "map_tooltip_over_hint");
    }
    {
        SCOPED_TRACE("EveryBalloonsWordsStandInTheMiddleOfItsPaper");
        EveryBalloonsWordsStandInTheMiddleOfItsPaper(words, {"story_hint", "map_hint"});
    }
    {
        SCOPED_TRACE("TrailStarsAreGoneOnceTheirAnimationHasPlayedAfterTheFlightsLanded");
        TrailStarsAreGoneOnceTheirAnimationHasPlayedAfterTheFlightsLanded(shots);
    }
}

}  // namespace
}  // namespace kandrel::test
