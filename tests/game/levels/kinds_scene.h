#pragma once
// A goal level of one kind on a board picture, with its whole scene built on a root control
// the way the game screen builds it, under a small skin that has every picture, font and
// position the scene reads. The player turns triangles through the board control with the
// pointer; the game steps advance the level.
//
// The skin: flowers "k" of 8 x 6 with no gap on a board at (100, 50); the gathered-flowers
// gauges 4 x 10 at (10, 20) with places 10 pixels apart; the weed gauge at (10, 40); the fairy
// at (300, 50) with her six bindings; the puzzle picture at (0, 0), 40 x 30; the survival clock
// at (0, 40) and its shop button at (20, 460), 56 x 56. Every star is one
// 2 x 2 cel that plays for 0.1 s.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/board/BoardManager.h"
#include "game/board/BoardSelection.h"
#include "game/board/CellGenerator.h"
#include "game/controls/BoardControl.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/controls/hud_skin.h"
#include "game/controls/pointer.h"
#include "game/descriptions/LevelDescription.h"
#include "game/support/test_level.h"
#include "support/board_picture.h"

namespace kandrel::test {

inline uint32_t KindFlowerColour(int kind) { return 0xFF100000u + static_cast<uint32_t>(kind) * 0x101010u; }

inline std::vector<HudSkin::Picture> KindScenePictures() {
    std::vector<HudSkin::Picture> pictures;
    static const char* const states[] = {"normal", "ill", "dead"};
    for (int kind = 0; kind < 8; ++kind) {
        for (const char* state : states) {
            pictures.push_back({"root/cell_skin/k/cell_type_" + std::to_string(kind + 1) + "/" + state, 8, 6,
                                KindFlowerColour(kind)});
        }
    }
    pictures.push_back({"root/cell_skin/cell_type_grass", 8, 6, 0xFF30C030u});
    for (const char* id : {"selection_up", "selection_down", "weed", "web", "ice", "butterfly",
                           "cut/selection_up", "cut/selection_down"}) {
        pictures.push_back({std::string("root/cell_skin/ks/") + id, 2, 2, 0xFFFFFFFFu});
    }
    for (int look = 0; look < 4; ++look) {
        const std::string t = "/t" + std::to_string(look);
        pictures.push_back({"root/border_and_shadow_" + std::to_string(look), 8, 6, 0x80000000u});
        pictures.push_back({"root/center_" + std::to_string(look), 8, 6, 0xFF202020u});
        for (const char* star : {"root/gather_effect", "root/gold_star", "root/main_menu/cursor_menu_star",
                                 "root/explosion", "root/level_complete_effect_star"}) {
            pictures.push_back({star + t, 2, 2, 0xFFFFFF80u});
        }
    }
    pictures.push_back({"root/gathered_flowers_control/star_path", 1, 1, 0xFF000001u});
    pictures.push_back({"root/butterfly/butterfly_path", 1, 1, 0xFF000001u});
    pictures.push_back({"root/butterfly/gold", 6, 4, 0xFFFFD700u});
    pictures.push_back({"root/dead_limit_control/spider", 16, 9, 0xFF0000FFu});
    pictures.push_back({"root/lives_control/life_back", 24, 9, 0xFF808080u});
    pictures.push_back({"root/lives_control/heart", 4, 4, 0xFF00FF00u});
    pictures.push_back({"root/game_stat/gold_back", 14, 7, 0xFF808080u});
    pictures.push_back({"root/game_stat/points_back", 14, 7, 0xFF808080u});
    pictures.push_back({"root/gathered_flowers_control/back", 4, 10, 0xFF808080u});
    pictures.push_back({"root/gathered_flowers_control/fore", 4, 10, 0x00000000u});
    pictures.push_back({"root/gathered_flowers_control/fill", 4, 10, 0xFF00C000u});
    for (const char* type : {"red", "blue"}) {
        pictures.push_back({std::string("root/fairy/stand/") + type, 10, 10, 0xFF0000A0u, 2});
        pictures.push_back({std::string("root/fairy/fly/") + type, 10, 10, 0xFFA000A0u, 2});
    }
    for (int n = 1; n <= 6; ++n)
        pictures.push_back({"root/fairy/bind_" + std::to_string(n), 2, 2, 0xFFF00000u});
    return pictures;
}

inline std::vector<std::string> KindSceneFonts() {
    return {"root/float_points/font", "root/dead_limit_control/font",  "root/lives_control/font",
            "root/fonts/game_stat",   "root/level_complete_text/font", "root/time/font"};
}

inline std::string KindSceneSkinXml() {
    std::string stars;
    for (const char* star : {"gather_effect", "gold_star", "explosion", "level_complete_effect_star"}) {
        stars += std::string("<") + star + ">";
        for (int look = 0; look < 4; ++look) stars += "<t" + std::to_string(look) + " play_time=\"0.1\"/>";
        stars += std::string("</") + star + ">";
    }
    stars += "<main_menu><cursor_menu_star>";
    for (int look = 0; look < 4; ++look) stars += "<t" + std::to_string(look) + " play_time=\"0.1\"/>";
    stars += "</cursor_menu_star></main_menu>";
    std::string fairy =
        "<fairy position=\"300 50\" dimensions=\"40 30\"><stand position=\"0 0\"/>"
        "<fly position=\"12 0\"/>"
        "<stand><red play_time=\"0.4\" loop=\"true\"/><blue play_time=\"0.4\" loop=\"true\"/></stand>"
        "<fly><red play_time=\"0.5\"/><blue play_time=\"0.5\"/></fly>";
    for (int n = 0; n < 6; ++n)
        fairy += "<bind_" + std::to_string(n + 1) + " position=\"" + std::to_string(4 * n) + " 20\"/>";
    fairy += "</fairy>";
    return "<root><cell_skin><ks><cell dimensions=\"8 6\" offset=\"0 0\"/><selection_up offset=\"0 0\"/>"
           "<selection_down offset=\"0 0\"/></ks></cell_skin>"
           "<combs scale=\"0.5\"/><butterfly><gold offset=\"3 -2\"/></butterfly>"
           "<bouquets><gold_target position=\"700 20\"/></bouquets>"
           "<dead_limit_control position=\"50 70\" dimensions=\"16 9\"><tooltip_area dimensions=\"16 9\"/>"
           "<numbers position=\"8 2\" color=\"255 255 0\"/></dead_limit_control>"
           "<lives_control position=\"0 0\" dimensions=\"24 9\"><tooltip_area dimensions=\"24 9\"/>"
           "<heart position=\"2 2\" play_time=\"0.2\" loop=\"true\"/><lives_text position=\"16 2\"/>"
           "</lives_control>"
           "<game_stat position=\"0 0\" dimensions=\"30 16\"><points_tooltip_area dimensions=\"14 7\"/>"
           "<gold_tooltip_area position=\"0 8\" dimensions=\"14 7\"/><points_text position=\"7 1\"/>"
           "<gold_text position=\"7 9\"/></game_stat>"
           "<level_complete_text position=\"300 200\"/>"
           "<gathered_flowers_control position=\"10 20\" dimensions=\"30 10\"><p0 position=\"0 0\"/>"
           "<p1 position=\"10 0\"/><p2 position=\"20 0\"/><p3 position=\"30 0\"/>"
           "<flower_image dimensions=\"2 2\"/></gathered_flowers_control>"
           "<remove_spec_cell_progress position=\"10 40\" dimensions=\"4 10\"><flower_image dimensions=\"2 "
           "2\"/>"
           "</remove_spec_cell_progress>"
           "<puzzle_sample_control position=\"0 0\" dimensions=\"40 30\"/>"
           "<time position=\"0 40\" dimensions=\"145 30\" color=\"255 246 220\" offset=\"16 23\"/>"
           "<survival_shop_button position=\"20 460\" dimensions=\"56 56\"/>" +
           stars + fairy + "</root>";
}

inline std::string KindSceneTexts() {
    return "<root><tooltips gather_flowers_hint=\"%gathered%/%max%\" clear_weed_fairy_hint=\"%left% weeds\""
           " dead_limit_hint=\"%left%\" points_hint=\"P%points%\" gold_hint=\"G%gold%\" "
           "lives_hint=\"L%lives%\"/>"
           "<level_complete text_1=\"1\" text_2=\"2\"/></root>";
}

// Gives the kinds it is told for the board's new flowers, in turn, and names others as the kinds
// in play, so that a scripted board knows what arrives.
class ScriptedKinds : public zelvo::kandrel::CellGenerator {
public:
    ScriptedKinds(std::vector<int> in_play, std::vector<int> arriving)
        : in_play_(std::move(in_play)), arriving_(std::move(arriving)) {}
    void types(std::vector<zelvo::kandrel::CellType>& out) const override {
        out.clear();
        for (int kind : in_play_) out.push_back(static_cast<zelvo::kandrel::CellType>(kind));
    }
    zelvo::kandrel::Cell generate() override {
        const int kind = arriving_[next_++ % arriving_.size()];
        return zelvo::kandrel::Cell(static_cast<zelvo::kandrel::CellType>(kind));
    }
    void write(zelvo::io::OStream&) const override {}
    void read(zelvo::io::IStream&) override {}

private:
    std::vector<int> in_play_;
    std::vector<int> arriving_;
    size_t next_ = 0;
};

// The kind with the scripted generator in place of its own.
template <class Kind>
class ScriptedLevel : public Kind {
public:
    ScriptedLevel(zelvo::kandrel::Game& game, const zelvo::kandrel::LevelDescription& description,
                  std::shared_ptr<ScriptedKinds> kinds)
        : Kind(game, description), kinds_(std::move(kinds)) {}
    zelvo::kandrel::CellGenerator& generator() override {
        return kinds_ ? static_cast<zelvo::kandrel::CellGenerator&>(*kinds_) : Kind::generator();
    }

private:
    std::shared_ptr<ScriptedKinds> kinds_;
};

template <class Kind>
class KindScene {
public:
    static constexpr float kStep = 0.01f;
    // Longer than any flight across the screen at 800 pixels a second.
    static constexpr float kFlightTime = 1.5f;

    // The description of a board picture, for the test to adjust before `start`.
    explicit KindScene(const std::string& picture) : board_(GridFromPicture(picture)) {
        description.board = BoardMapOf(board_);
        description.board.position = {100, 50};
        description.board.dimensions = {8 * board_.width() + 4, 6 * board_.height()};
        description.flowers_set = "k";
        description.skin_size_set = "ks";
        description.flowers_count = 5;
        description.count = 3;
        description.turns_to_ill = 10;
        description.dead_limit = 3;
        root.set_size({800, 600});
        layer.set_size({800, 600});
    }

    // Where the level's board comes from: the picture; the level's own initialiser (on the
    // picture's shape); or the picture, after the initialiser has counted what the level counts.
    enum StartBoard { kPicture, kInitialised, kPictureAfterInit };

    // The level, its scene built and the board slid in. `kinds` replaces the level's generator
    // when given.
    Kind& start(std::shared_ptr<ScriptedKinds> kinds = nullptr, StartBoard board = kPicture) {
        auto made = std::make_unique<ScriptedLevel<Kind>>(game, description, std::move(kinds));
        level = made.get();
        if (board != kPicture) level->init_board();
        if (board != kInitialised) level->cells() = board_;
        game.set_level(std::move(made));
        return scene();
    }
    // The current level's scene, slid in.
    Kind& scene() {
        level->create_scene(root);
        level->create_effects(layer);
        level->start_board_arrival();
        EXPECT_TRUE(run_until(
            [&] {
                return !level->board_control() ||
                       level->board_control()->position() == level->skin().board_origin();
            },
            5.0f));
        return *level;
    }

    // One game step.
    void step(float dt = kStep) { game.tick(dt); }
    // Steps until the condition holds; false when it still does not after `limit` seconds.
    bool run_until(const std::function<bool()>& done, float limit = 10.0f) {
        for (float t = 0; t < limit; t += kStep) {
            if (done()) return true;
            step();
        }
        return done();
    }
    // Nothing is pending on the board and no flower is held by an animation.
    bool board_idle() {
        zelvo::kandrel::BoardManager* b = level->board_manager();
        if (!b || b->falls_pending() || b->removals_pending() || b->arrivals_pending()) return false;
        const zelvo::kandrel::CellGrid& grid = level->cells();
        for (int r = 0; r < grid.height(); ++r) {
            for (int c = 0; c < grid.width(); ++c) {
                if (grid.at(c, r).flags() != 0 && b->views().at(c, r).is_busy()) return false;
            }
        }
        return true;
    }
    // Steps until the board has been idle for a few steps, then long enough for every flight
    // from the board to a gauge to land.
    bool settle(float limit = 10.0f) {
        int idle = 0;
        const bool settled = run_until([&] { return (idle = board_idle() ? idle + 1 : 0) > 2; }, limit);
        for (float t = 0; t < kFlightTime; t += kStep) step();
        return settled;
    }

    // The player turns the triangle of these cells so that each flower moves on to the next
    // cell of the list, the last to the first: the pointer goes to the triangle's centre and the
    // button that turns that way is pressed.
    void turn(const std::vector<zelvo::kandrel::CellIndex>& cells) {
        zelvo::kandrel::BoardControl& control = *level->board_control();
        aim(cells);
        zelvo::kandrel::CellList primary;
        ASSERT_TRUE(control.selection().selected_cells(primary));
        if (SameCycle(primary, cells))
            pointer.select(control);
        else
            pointer.context(control);
    }
    // The pointer goes to the centre of the triangle of these cells.
    void aim(const std::vector<zelvo::kandrel::CellIndex>& cells) {
        zelvo::kandrel::BoardControl& control = *level->board_control();
        const zelvo::kandrel::SelectionTriangle* triangle = nullptr;
        for (const zelvo::kandrel::SelectionTriangle& t : control.selection().triangles()) {
            std::vector<zelvo::kandrel::CellIndex> corners{t.a, t.b, t.c};
            if (std::is_permutation(corners.begin(), corners.end(), cells.begin(), cells.end(), Same))
                triangle = &t;
        }
        ASSERT_NE(triangle, nullptr) << "no triangle of these cells";
        pointer.move_to(control, triangle->centre);
    }

    std::string picture() const { return PictureOf(level->cells()); }

    HudSkin skin{KindScenePictures(), KindSceneFonts(), KindSceneSkinXml(), KindSceneTexts()};
    zelvo::kandrel::LevelDescription description;
    TestGame game;
    zelvo::plinth::Control root;
    zelvo::kandrel::FlyFlowersEffectLayer layer;
    Pointer pointer;
    Kind* level = nullptr;

private:
    static bool Same(const zelvo::kandrel::CellIndex& a, const zelvo::kandrel::CellIndex& b) {
        return a == b;
    }
    // The same turn: one list is the other rotated.
    static bool SameCycle(const zelvo::kandrel::CellList& a,
                          const std::vector<zelvo::kandrel::CellIndex>& b) {
        for (size_t shift = 0; shift < a.size(); ++shift) {
            bool same = true;
            for (size_t i = 0; i < a.size(); ++i) same = same && a[(i + shift) % a.size()] == b[i];
            if (same) return true;
        }
        return false;
    }

    zelvo::kandrel::CellGrid board_;
};

}  // namespace kandrel::test
