#pragma once
#include <cstdint>

#include "game/board/GameEventsListener.h"

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

class Game;
class LevelStat;

// The running statistics of one game. It turns every chain and comb the board reports into
// points, cell by cell, and folds each finished level into the totals.
class GameStat : public GameEventsListener {
public:
    // One gold weighs this many points in a final score.
    static constexpr int32_t gold_factor() { return 5; }
    // Points and gold as one score, summed in 64 bits and clamped to the int32 a table stores.
    static int32_t score_of(int64_t points, int64_t gold);

    // Joins the game's board events.
    explicit GameStat(Game& game);
    GameStat(const GameStat&) = delete;
    GameStat& operator=(const GameStat&) = delete;
    ~GameStat() override;

    void on_chain(BoardManager& board, const CellSet& chain) override;
    void on_comb(BoardManager& board, const std::shared_ptr<Comb>& comb, const CellList& cells) override;

    // Only the game's points: no level statistics, no floating number. Every sum of the record
    // stops at the ends of the int32 range.
    void add_points(int32_t n);
    // Also to the running level's gold; nothing else clamps it.
    void add_gold(int32_t n);
    void add_play_time(float seconds) { play_time_ += seconds; }
    void add_level_stat(const LevelStat& stat);

    int32_t points() const { return points_; }
    int32_t gold() const { return gold_; }
    void set_gold(int32_t gold) { gold_ = gold; }
    float play_time() const { return play_time_; }
    int32_t total_points() const { return total_points_; }
    int32_t total_gold() const { return total_gold_; }
    int32_t total_turns() const { return total_turns_; }
    int32_t max_avalanche() const { return max_avalanche_; }
    int32_t total_combs() const { return total_combs_; }
    int32_t total_butterflies() const { return total_butterflies_; }
    int32_t final_score() const { return score_of(total_points_, total_gold_); }

    // Version 0, the eight counts, then the play time's four bytes. A play time that is not a
    // finite number of seconds from 0 up fails the read.
    void write(zelvo::io::OStream& out) const;
    void read(zelvo::io::IStream& in);

private:
    // Adds a scored cell's points to the game and the level and shows them over the cell.
    void score_cell(BoardManager& board, const CellIndex& cell, int32_t points);

    Game* game_;
    int32_t points_ = 0;
    int32_t gold_ = 0;
    float play_time_ = 0;
    int32_t total_points_ = 0;
    int32_t total_gold_ = 0;
    int32_t total_turns_ = 0;
    int32_t max_avalanche_ = 0;
    int32_t total_combs_ = 0;
    int32_t total_butterflies_ = 0;
};

}  // namespace zelvo::kandrel
