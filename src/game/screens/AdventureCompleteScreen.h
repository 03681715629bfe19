#pragma once
#include "game/screens/ResultScreen.h"

namespace zelvo::kandrel {

class GameSession;

// The game's totals after the adventure's last location.
class AdventureCompleteScreen : public ResultScreen {
public:
    explicit AdventureCompleteScreen(GameSession& session);
};

}  // namespace zelvo::kandrel
