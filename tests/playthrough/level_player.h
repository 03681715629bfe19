#pragma once
// A level on the game screen played as a person plays it: look at the settled board, pick a
// triangle, point at it and click; answer every message with Enter; stop when the game screen
// gives way to a level's result.
#include <functional>
#include <string>

namespace kandrel::test {

class GamePlayer;

enum class Aim {
    // Chains, the kinds the level still wants first.
    win,
    // The same triangle turned over and over without a chain, until its flowers wither.
    lose,
    // As win, and every buyer served: their orders asked for, their bouquets laid on the board
    // when a turn can, their gold collected.
    serve,
};

struct LevelOutcome {
    // The screen the level ended on ("LevelStatScreen", "LevelFailedScreen", ...), or the screen
    // on top when the move limit was reached.
    std::string screen;
    int moves = 0;
    // Buyers asked for their orders, and buyers whose gold the player collected.
    int orders = 0;
    int paid = 0;
};

// Called while a lesson's step or a message shows, before it is answered.
using LessonWatcher = std::function<void(GamePlayer&)>;

// A lesson on top answered one step: its dagger clicked, its balloon clicked once shown, or time
// let pass while its veil fades. False when no lesson is on top or it shows nothing to click.
bool FollowLesson(GamePlayer& game, const LessonWatcher& watcher = nullptr);

LevelOutcome PlayLevel(GamePlayer& game, Aim aim, int move_limit, const LessonWatcher& watcher = nullptr);

}  // namespace kandrel::test
