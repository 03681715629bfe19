#pragma once
#include "game/session/SessionScreens.h"

namespace zelvo::kandrel {

// The game's own screens for the session: the map, the questions and notices, the high scores
// and the shop.
class SessionScreenMaker : public SessionScreens {
public:
    std::unique_ptr<GameMap> make_map(GameSession& session) override;
    std::unique_ptr<plinth::BasicScreen> make_new_or_continue(App& app,
                                                              std::function<void(int32_t)> answer) override;
    std::unique_ptr<plinth::BasicScreen> make_notice(App& app, const std::string& text) override;
    std::unique_ptr<plinth::BasicScreen> make_high_scores(App& app, const std::string& table, int32_t rank,
                                                          int32_t score) override;
    std::shared_ptr<plinth::BasicScreen> make_shop(GameSession& session) override;
};

}  // namespace zelvo::kandrel
