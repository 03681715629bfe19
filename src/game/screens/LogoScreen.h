#pragma once
#include "framework/plinth/LogoFaderScreen.h"

namespace zelvo::kandrel {

class GameSession;

// The publisher's and the developer's logos; when they end or are skipped the loading screen
// takes their place.
class LogoScreen : public plinth::LogoFaderScreen {
public:
    explicit LogoScreen(GameSession& session);

    void on_deactivated() override;
    // The screen is deleted here, once its layer has left, not while the pop is still using it.
    void on_popped() override;
};

}  // namespace zelvo::kandrel
