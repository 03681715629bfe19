/*
 * Creates the concrete screens behind the session's abstract factory interface, so that a caller
 * needs only the base types. Each call makes a fresh object and hands over its ownership; nothing
 * is kept or pushed here.
 */
#include "game/screens/SessionScreenMaker.h"

#include "game/screens/GlobalMapScreen.h"
#include "game/screens/HighScoresScreen.h"
#include "game/screens/MessageScreen.h"
#include "game/screens/NewOrContinueGameScreen.h"
#include "game/screens/ShopScreen.h"

namespace zelvo::kandrel {

std::unique_ptr<GameMap> SessionScreenMaker::make_map(GameSession& session) {
    return std::make_unique<GlobalMapScreen>(session);
}

std::unique_ptr<plinth::BasicScreen> SessionScreenMaker::make_new_or_continue(
    App& app, std::function<void(int32_t)> answer) {
    // The wrapper turns the screen's own result type into the plain integer the session's callback
    // takes. The callback is moved into it and so lives with the wrapper.
    return std::make_unique<NewOrContinueGameScreen>(
        app, [answer = std::move(answer)](NewOrContinueGameScreen::Result result) { answer(result); });
}

std::unique_ptr<plinth::BasicScreen> SessionScreenMaker::make_notice(App& app, const std::string& text) {
    return std::make_unique<MessageScreen>(app, MessageScreen::kOkButton, text);
}

std::unique_ptr<plinth::BasicScreen> SessionScreenMaker::make_high_scores(App& app, const std::string& table,
                                                                          int32_t rank, int32_t score) {
    return std::make_unique<HighScoresScreen>(app, table, rank, score);
}

// Returned as a shared pointer, unlike the other screens, so several holders can keep the shop
// alive.
std::shared_ptr<plinth::BasicScreen> SessionScreenMaker::make_shop(GameSession& session) {
    return std::make_shared<ShopScreen>(&session);
}

}  // namespace zelvo::kandrel
