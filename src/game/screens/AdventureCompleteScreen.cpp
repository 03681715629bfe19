/*
 * Shows the totals of the session's game under two header labels in nine rows, and fills them
 * once, while the screen is constructed, so the session must already hold a game.
 */
#include "game/screens/AdventureCompleteScreen.h"

#include "game/app/GameLog.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {
constexpr int kRows = 9;
}

AdventureCompleteScreen::AdventureCompleteScreen(GameSession& session)
    : ResultScreen(session.app(), "root/adventure_complete_screen",
                   {{"/header_1", "root/headers/@adventure_complete_1"},
                    {"/header_2", "root/headers/@adventure_complete_2"}},
                   kRows) {
    add_game_totals(session.game().stat());
    log_write(game_log(), "AdventureCompleteScreen Constructed");
}

}  // namespace zelvo::kandrel
