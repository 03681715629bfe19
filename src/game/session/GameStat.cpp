/*
 * Turns the chain and comb events of a game's boards into points, and keeps the running and total
 * figures that go into the saved game. It listens to the game from construction to destruction, so
 * the game must outlive it. Points scored on a cell go to the running count, the board's floating
 * numbers and the level in play, if there is one. The totals grow separately, when a level's
 * figures are handed over.
 */
#include "game/session/GameStat.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/GameIo.h"
#include "game/board/LevelStat.h"
#include "game/session/Game.h"
#include "game/session/RunningLevel.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {
constexpr int32_t kVersion = 0;
constexpr int32_t kFlowerPoints = 5;
constexpr int32_t kIllFlowerPoints = 2;
// Each cell past the third adds this much to every cell of a chain.
constexpr int32_t kLengthPoints = 5;
constexpr int32_t kCombCellPoints = 10;

// The cascade bonus of every cell of a chain of n cells reported as the c-th chain since the
// move. Worked out in floating point on purpose: (5c - 5) / n for c = 2, n = 3 is 1.67, which
// rounds to 2; integer division would give 1.
int32_t cascade_bonus(int32_t c, size_t n) {
    // Adding 0.5 before the cast rounds to the nearest whole number; the first chain (c = 1) gets
    // no bonus.
    return static_cast<int32_t>(static_cast<double>(5 * c - 5) / static_cast<double>(n) + 0.5);
}

int32_t clamped(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// A saved game may carry any totals; adding to them never overflows.
void add_clamped(int32_t& total, int64_t n) { total = clamped(total + n); }

}  // namespace

// The sum is taken in 64 bits and only the result is clamped, so large totals saturate instead of
// wrapping.
int32_t GameStat::score_of(int64_t points, int64_t gold) { return clamped(points + gold_factor() * gold); }

GameStat::GameStat(Game& game) : game_(&game) { game_->listeners().add_listener(this); }

GameStat::~GameStat() { game_->listeners().remove_listener(this); }

void GameStat::score_cell(BoardManager& board, const CellIndex& cell, int32_t points) {
    add_clamped(points_, points);
    board.add_float_points(points, cell);
    if (RunningLevel* level = game_->level_in_play()) level->stat().add_points(points);
}

void GameStat::on_chain(BoardManager& board, const CellSet& chain) {
    const size_t n = chain.size();
    const int32_t bonus = cascade_bonus(board.chain_count(), n);
    // For a first chain of five this is 10, so a cell that is not ill earns 5 + 0 + 10 = 15.
    const int32_t length_points = kLengthPoints * (static_cast<int32_t>(n) - 3);
    for (const CellIndex& cell : chain) {
        const bool ill = board.cells().at(cell).state() == state_ill;
        int32_t points = (ill ? kIllFlowerPoints : kFlowerPoints) + bonus + length_points;
        RunningLevel* level = game_->level_in_play();
        // The single point replaces the whole sum, bonuses included.
        if (level && level->scores_single_point(cell)) points = 1;
        score_cell(board, cell, points);
    }
}

void GameStat::on_comb(BoardManager& board, const std::shared_ptr<Comb>&, const CellList& cells) {
    // Each cell earns the rate times the comb's size, so the total grows with its square: four
    // cells earn 40 each, 160 together.
    const int32_t points = kCombCellPoints * static_cast<int32_t>(cells.size());
    for (const CellIndex& cell : cells) score_cell(board, cell, points);
}

// Unlike score_cell, this leaves the statistics of the level in play untouched.
void GameStat::add_points(int32_t n) { add_clamped(points_, n); }

void GameStat::add_gold(int32_t n) {
    add_clamped(gold_, n);
    if (RunningLevel* level = game_->level_in_play()) level->stat().add_gold(n);
}

void GameStat::add_level_stat(const LevelStat& stat) {
    add_clamped(total_points_, stat.points());
    add_clamped(total_gold_, stat.gold());
    add_clamped(total_turns_, stat.turns());
    // The largest avalanche is a record, not a sum.
    max_avalanche_ = std::max(max_avalanche_, stat.max_avalanche());
    add_clamped(total_combs_, stat.combs());
    add_clamped(total_butterflies_, stat.butterflies());
}

void GameStat::write(zelvo::io::OStream& out) const {
    // The order here is the file format: read takes the fields back in the same sequence.
    for (int32_t value : {kVersion, points_, gold_, total_points_, total_gold_, total_turns_, max_avalanche_,
                          total_combs_, total_butterflies_}) {
        out.write_int32(value);
    }
    out.write(&play_time_, sizeof play_time_);
}

void GameStat::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    for (int32_t* value : {&points_, &gold_, &total_points_, &total_gold_, &total_turns_, &max_avalanche_,
                           &total_combs_, &total_butterflies_}) {
        in.read_int32(*value);
    }
    float play_time = 0;
    if (!in.read(&play_time, sizeof play_time)) return;
    // The finiteness test is needed because NaN compares false with zero; a rejected value never
    // reaches play_time_.
    if (!std::isfinite(play_time) || play_time < 0.0f) {
        gameio::fail(in, "The saved play time is out of range.");
        return;
    }
    play_time_ = play_time;
}

}  // namespace zelvo::kandrel
