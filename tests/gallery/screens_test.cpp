// Every screen and state a player meets, on the generated pack: its picture in the gallery, and
// its layout checked from the controls' geometry and what they draw.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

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

class Screens : public testing::Test {
protected:
    // One tour for every check: the game is played once per process.
    static void SetUpTestSuite() {
        shots_ = new std::vector<ScreenSnapshot>();
        const std::string folder = CopyOfProgramFolder();
        TourScreens(folder, [](const std::string& state, GamePlayer& game) {
            shots_->push_back(TakeSnapshot(state, game));
        });
        tour_failed_ = testing::Test::HasFatalFailure();
        // The gallery shows what was reached even when the tour stopped short.
        pictures_written_ = WriteScreenPictures(*shots_, kGalleryFolder + "/screens") &&
                            WriteScreensSheet(*shots_, kGalleryFolder + "/screens_sheet.png");
    }
    static void TearDownTestSuite() {
        delete shots_;
        shots_ = nullptr;
    }
    void SetUp() override { ASSERT_FALSE(tour_failed_) << "the tour did not reach every state"; }

    static const ScreenSnapshot* find(const std::string& state) {
        for (const ScreenSnapshot& shot : *shots_)
            if (shot.name == state) return &shot;
        return nullptr;
    }

    static std::vector<ScreenSnapshot>* shots_;
    static bool tour_failed_;
    static bool pictures_written_;
};

std::vector<ScreenSnapshot>* Screens::shots_ = nullptr;
bool Screens::tour_failed_ = false;
bool Screens::pictures_written_ = false;

std::string Name(const ScreenSnapshot& shot, const ControlShot& c) {
    return shot.name + ": " + c.kind + (c.skin_path.empty() ? "" : " " + c.skin_path) + " at " +
           c.bounds.str();
}

TEST_F(Screens, TheGalleryHasAPictureOfEveryStateAndASheetOfThem) {
    EXPECT_TRUE(pictures_written_);
    for (const char* state : {"logos",
                              "loading",
                              "new_user",
                              "select_user",
                              "main_menu",
                              "options",
                              "high_scores",
                              "exit_question",
                              "story",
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
                              "game_menu",
                              "pause",
                              "level_complete",
                              "level_failed",
                              "game_over"})
        EXPECT_NE(find(state), nullptr) << state;
    // Every frame shows something.
    for (const ScreenSnapshot& shot : *shots_)
        EXPECT_GT(std::set<uint32_t>(shot.frame.begin(), shot.frame.end()).size(), 1u) << shot.name;
}

Box Grown(const Box& b, int by) { return {b.x - by, b.y - by, b.w + 2 * by, b.h + 2 * by}; }

// Text, pictures and frames alike: what is drawn past a control's edge, its panel's edge or the
// window's is cut off or lost. Layers as large as the window (backgrounds, the map, effects)
// are cut by the window alone, as meant.
TEST_F(Screens, EveryControlDrawsInsideItselfItsPanelAndTheWindow) {
    for (const ScreenSnapshot& shot : *shots_) {
        for (const ControlShot& c : shot.controls) {
            if (c.drawn.empty() || c.bounds.contains(kWindow)) continue;
            EXPECT_TRUE(Grown(c.bounds, kOverhang).contains(c.drawn))
                << Name(shot, c) << " draws " << c.drawn.str();
            EXPECT_TRUE(kWindow.contains(c.drawn)) << Name(shot, c) << " draws " << c.drawn.str();
            EXPECT_TRUE(c.holder.contains(c.drawn))
                << Name(shot, c) << " draws " << c.drawn.str() << " in its panel at " << c.holder.str();
        }
    }
}

TEST_F(Screens, ButtonsNeitherOverlapNorTouchTheirBoxesBorder) {
    for (const ScreenSnapshot& shot : *shots_) {
        for (size_t i = 0; i < shot.controls.size(); ++i) {
            const ControlShot& a = shot.controls[i];
            if (!a.button || !a.active || a.drawn.empty()) continue;
            // A dialogue's box is its screen; a button may sit on a balloon's edge.
            if (a.holder_index >= 0 && shot.controls[a.holder_index].kind == "ScreenControl") {
                EXPECT_TRUE(Grown(a.holder, -kBoxMargin).contains(a.drawn))
                    << Name(shot, a) << " draws " << a.drawn.str() << " on its box's border "
                    << a.holder.str();
            }
            for (size_t j = i + 1; j < shot.controls.size(); ++j) {
                const ControlShot& b = shot.controls[j];
                if (!b.button || !b.active) continue;
                EXPECT_FALSE(a.drawn.meets(b.drawn, kButtonGap))
                    << Name(shot, a) << " draws " << a.drawn.str() << ", " << Name(shot, b) << " draws "
                    << b.drawn.str();
            }
        }
    }
}

// The hand shows where a click is taken.
TEST_F(Screens, EveryClickableThingTakesTheClickWhereItIsDrawn) {
    for (const ScreenSnapshot& shot : *shots_) {
        for (const ControlShot& c : shot.controls) {
            if (!c.clickable || !c.active || c.drawn.empty() || c.drawn_points == 0) continue;
            EXPECT_FALSE(c.bounds.empty()) << Name(shot, c);
            EXPECT_TRUE(kWindow.contains(c.bounds)) << Name(shot, c);
            EXPECT_GE(c.hit_points, kReachedShare * c.drawn_points)
                << Name(shot, c) << " draws " << c.drawn.str() << "; clicks reach it at " << c.hit_points
                << " of " << c.drawn_points << " points of it";
        }
    }
}

TEST_F(Screens, NoBalloonLeavesTheWindowOrCoversWhatItExplainsOrCanBeClicked) {
    for (const ScreenSnapshot& shot : *shots_) {
        for (size_t i = 0; i < shot.controls.size(); ++i) {
            const ControlShot& balloon = shot.controls[i];
            if (!balloon.balloon || balloon.drawn.empty()) continue;
            EXPECT_TRUE(kWindow.contains(balloon.drawn))
                << Name(shot, balloon) << " draws " << balloon.drawn.str();
            for (int explained : balloon.explains)
                EXPECT_FALSE(balloon.drawn.meets(shot.controls[explained].drawn))
                    << Name(shot, balloon) << " covers " << Name(shot, shot.controls[explained]);
            // A lesson's balloon points at the board on purpose and belongs over its own screen.
            const bool lesson = balloon.content_kind == kLessonContent;
            EXPECT_TRUE(lesson || !balloon.above_modal)
                << Name(shot, balloon) << " shows over a modal dialogue";
            // What lies under it: drawn before it, not one of its own parts.
            for (size_t j = 0; j < i; ++j) {
                const ControlShot& under = shot.controls[j];
                const bool board = under.kind == "BoardControl" && !lesson;
                if (!(under.clickable && under.active) && !board) continue;
                EXPECT_FALSE(balloon.drawn.meets(under.drawn))
                    << Name(shot, balloon) << " draws " << balloon.drawn.str() << " over "
                    << Name(shot, under) << " drawn " << under.drawn.str();
            }
        }
    }
}

TEST_F(Screens, TrailStarsAreGoneOnceTheirAnimationHasPlayedAfterTheFlightsLanded) {
    const ScreenSnapshot* flying = find("trail_in_flight");
    const ScreenSnapshot* landed = find("trail_landed");
    ASSERT_NE(flying, nullptr);
    ASSERT_NE(landed, nullptr);
    EXPECT_GT(flying->trail_stars, 0u);
    EXPECT_EQ(landed->flights, 0u);
    EXPECT_EQ(landed->trail_stars, 0u);
}

}  // namespace
}  // namespace kandrel::test
