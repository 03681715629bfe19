#pragma once
// A small game with one level on a board picture, for the board-mechanics tests: the level
// answers with a test skin, a generator that deals scripted kinds (then cycles through them),
// and the plain rules. Steps advance it the way the running level does each game step.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/board/BoardManager.h"
#include "game/board/ButterflyManager.h"
#include "game/board/CombsManager.h"
#include "game/board/CellGenerator.h"
#include "game/board/CellSkin.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/board/SimpleCellOperationRules.h"
#include "game/levels/Level.h"
#include "game/levels/LevelKinds.h"
#include "game/descriptions/LevelDescription.h"
#include "game/session/Game.h"
#include "game/support/test_skin.h"
#include "support/board_picture.h"

namespace kandrel::test {

// Deals the kinds given, in order; when they run out it repeats them from the start. With
// none given it deals from the C library's generator like the game's own.
class DealGenerator : public zelvo::kandrel::CellGenerator {
public:
    explicit DealGenerator(std::vector<int> kinds = {}) : kinds_(std::move(kinds)) {}
    void deal(std::vector<int> kinds) {
        kinds_ = std::move(kinds);
        next_ = 0;
    }
    void types(std::vector<zelvo::kandrel::CellType>& out) const override {
        out.clear();
        for (int k : kinds_) out.push_back(static_cast<zelvo::kandrel::CellType>(k));
    }
    zelvo::kandrel::Cell generate() override {
        ++dealt_;
        if (kinds_.empty()) return zelvo::kandrel::Cell(zelvo::kandrel::cell_empty);
        const int kind = kinds_[next_++ % kinds_.size()];
        return zelvo::kandrel::Cell(static_cast<zelvo::kandrel::CellType>(kind));
    }
    void write(zelvo::io::OStream&) const override {}
    void read(zelvo::io::IStream&) override {}
    int dealt() const { return dealt_; }

private:
    std::vector<int> kinds_;
    size_t next_ = 0;
    int dealt_ = 0;
};

class TestLevel : public zelvo::kandrel::Level {
public:
    TestLevel(zelvo::kandrel::Game& game, const zelvo::kandrel::LevelDescription& description)
        : Level(game, description) {}

    const zelvo::kandrel::CellSkin& skin() override { return skin_; }
    zelvo::kandrel::CellGenerator& generator() override {
        return seeded_ ? static_cast<zelvo::kandrel::CellGenerator&>(*seeded_) : deal_;
    }
    const zelvo::kandrel::CellOperationRules& rules() override { return rules_; }
    void init_board() override {}
    bool is_complete() override { return complete_; }
    // The game step's order shows in `trace_`.
    void tick(float) override { trace_ += "tick "; }
    bool end_effect_running(float) override {
        trace_ += "end-effect ";
        return end_effect_steps_-- > 0;
    }
    void create_level_controls(zelvo::plinth::Control&) override {}
    void destroy_level_controls() override {}
    bool scores_single_point(const zelvo::kandrel::CellIndex&) override { return single_point_; }
    bool removal_kind_override(zelvo::kandrel::BoardManager&, const zelvo::kandrel::CellIndex&) override {
        return hold_removals_;
    }
    // What the level finds when it hears of a chain or a comb: the game's points, the
    // butterflies' countdown, the comb budget.
    void on_chain(zelvo::kandrel::BoardManager&, const zelvo::kandrel::CellSet&) override {
        heard_ = snapshot();
        trace_ += "chain ";
    }
    void on_comb(zelvo::kandrel::BoardManager&, const std::shared_ptr<zelvo::kandrel::Comb>&,
                 const zelvo::kandrel::CellList&) override {
        heard_ = snapshot();
    }
    std::string heard_;

    // The scene's board manager, attached to no control: every cell is checked and the gaps
    // start to fill.
    zelvo::kandrel::BoardManager& build_board() {
        set_board_manager(std::make_unique<zelvo::kandrel::BoardManager>(*this));
        board_manager()->attach_control(nullptr);
        return *board_manager();
    }
    // The scene goes; the controller list stays.
    void destroy_board() { set_board_manager(nullptr); }
    // Flowers drawn by the game's own generator with this many kinds.
    void use_simple_generator(const zelvo::kandrel::LevelDescription& description) {
        seeded_ = std::make_unique<zelvo::kandrel::SimpleCellGenerator>(description);
    }

    DealGenerator deal_;
    bool single_point_ = false;
    bool hold_removals_ = false;
    bool complete_ = false;
    std::string trace_;
    // Steps the end effect still runs for.
    int end_effect_steps_ = 0;

private:
    std::string snapshot() const {
        return std::to_string(game().stat().points()) + " " + std::to_string(butterflies().countdown()) +
               " " + std::to_string(combs_manager().budget());
    }

    zelvo::kandrel::CellSkin skin_{TestCellSkin::kFlowers, TestCellSkin::kSizes, {100, 50}, {400, 300}};
    zelvo::kandrel::SimpleCellOperationRules rules_;
    std::unique_ptr<zelvo::kandrel::SimpleCellGenerator> seeded_;
};

class TestGame : public zelvo::kandrel::Game {
public:
    TestGame() : Game("root", "adventure", nullptr, zelvo::kandrel::level_kinds()) {}
    void set_level(std::unique_ptr<zelvo::kandrel::Level> level) { level_ = std::move(level); }
};

// The board map of a picture: each cell's flags.
inline zelvo::kandrel::BoardMap BoardMapOf(const zelvo::kandrel::CellGrid& grid) {
    zelvo::kandrel::BoardMap map;
    map.width = grid.width();
    map.height = grid.height();
    for (int r = 0; r < grid.height(); ++r) {
        for (int c = 0; c < grid.width(); ++c) map.cells.push_back(grid.at(c, r).flags());
    }
    return map;
}

// A game whose current level holds the board of a picture. `combs` and `butterflies` are the
// description's budgets.
struct World {
    explicit World(const std::string& picture, int combs = 0, int butterflies = 0) {
        const zelvo::kandrel::CellGrid grid = GridFromPicture(picture);
        description.board = BoardMapOf(grid);
        description.combs = combs;
        description.butterfly = butterflies;
        description.flowers_count = 5;
        // Turned flowers do not age in the board's own tests.
        description.turns_to_ill = kNoAgeing;
        auto made = std::make_unique<TestLevel>(game, description);
        level = made.get();
        level->cells() = grid;
        game.set_level(std::move(made));
    }

    // A new level from the description as it is now, on the same board.
    void remake() {
        const zelvo::kandrel::CellGrid grid = level->cells();
        auto made = std::make_unique<TestLevel>(game, description);
        level = made.get();
        level->cells() = grid;
        game.set_level(std::move(made));
    }

    zelvo::kandrel::BoardManager& board() { return *level->board_manager(); }
    std::string picture() const { return PictureOf(level->cells()); }

    // One game step of the running level: its animations, then the board's processing.
    void step(float dt = kStep) {
        level->controllers().update(dt);
        if (level->board_manager()) level->board_manager()->process();
    }
    // Steps until nothing is pending on the board and nothing changed is left; false when it
    // is still busy after `limit` seconds.
    bool settle(float limit = 30.0f) {
        for (float t = 0; t < limit; t += kStep) {
            step();
            zelvo::kandrel::BoardManager& b = board();
            if (b.falls_pending() == 0 && b.removals_pending() == 0 && b.arrivals_pending() == 0 &&
                !busy_after_process()) {
                return true;
            }
        }
        return false;
    }

    static constexpr float kStep = 0.033f;
    static constexpr int kNoAgeing = 1000000;

    TestSkinPack skin_pack;
    zelvo::kandrel::LevelDescription description;
    TestGame game;
    TestLevel* level = nullptr;

private:
    // One more processing step found nothing to start, and no flower is held by an animation.
    bool busy_after_process() {
        step();
        zelvo::kandrel::BoardManager& b = board();
        if (b.falls_pending() != 0 || b.removals_pending() != 0 || b.arrivals_pending() != 0) return true;
        const zelvo::kandrel::CellGrid& grid = level->cells();
        for (int r = 0; r < grid.height(); ++r) {
            for (int c = 0; c < grid.width(); ++c) {
                if (grid.at(c, r).flags() != 0 && b.views().at(c, r).is_busy()) return true;
            }
        }
        return false;
    }
};

}  // namespace kandrel::test
