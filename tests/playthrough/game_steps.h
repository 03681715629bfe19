#pragma once
// Steps of the game as a player takes them, on a GamePlayer: each asserts that the screen it
// leads to came (call through ASSERT_NO_FATAL_FAILURE).
#include <string>

#include "level_player.h"

namespace kandrel::test {

class GamePlayer;

extern const std::string kNewUser;
extern const std::string kLocation;
extern const std::string kGameMenu;
extern const std::string kMenuExit;
extern const std::string kNewOrContinue;
extern const std::string kHighScores;
extern const std::string kLevelStat;
extern const std::string kLevelFailed;
extern const std::string kGameOver;
extern const std::string kShop;

// The end of the log, for a failure's message.
std::string LogTail();
// The logos skipped by a click, the loading screen to its end.
void StartUp(GamePlayer& game, const std::string& first_screen);
// A new player named on a fresh start, up to the main menu; the logos, which show at a process's
// first start only, skipped by a click.
void NewPlayerAtTheMenu(GamePlayer& game, const std::string& name);
// The main menu's exit and the question's own exit button.
void ExitFromMenu(GamePlayer& game);
// Clicks a location where the map draws it: its skin point moved with the map's view.
void OpenLocation(GamePlayer& game, const std::string& location);
// The location dialogue that comes next, read to its answer buttons and answered.
void NextStage(GamePlayer& game, const std::string& button);
// The game menu over the map or a level, and its way out to the main menu.
void LeaveForMainMenu(GamePlayer& game);
// The map pushes the game screen for the level the dialogue started, and its board slides in.
void EnterLevel(GamePlayer& game);
// A location's next level from the map: its dialogue accepted, its game screen shown.
void StartLocationLevel(GamePlayer& game, const std::string& location);
// Plays the level on the game screen to its statistics and closes them; the outcome, when asked
// for, tells how the level was played.
void WinLevel(GamePlayer& game, Aim aim = Aim::win, LevelOutcome* outcome = nullptr);
// A level of a location won, played again from the map if the player loses it.
void WinLocationLevel(GamePlayer& game, const std::string& location);
// Every level of a location, from the map: each stage of its story accepted, each level won.
void PlayLocation(GamePlayer& game, const std::string& location, int levels);
// Messages and lessons that come over a screen, such as news of the shop and the lesson on its
// button, read and closed as a player would: Enter for a message, a click on a lesson's balloon.
void AnswerMessages(GamePlayer& game, const std::string& screen, const LessonWatcher& watcher = nullptr);
// The words that close a location, and the news and lessons that follow on the map.
void CloseLocation(GamePlayer& game);
// The map's shop button opens the shop.
void OpenShop(GamePlayer& game);
// The shop's buy button of one bonus kind.
void BuyInOpenShop(GamePlayer& game, const std::string& bonus);

}  // namespace kandrel::test
