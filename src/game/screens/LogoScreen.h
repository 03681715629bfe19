#pragma once
#include "framework/plinth/LogoFaderScreen.h"

namespace zelvo::kandrel {

class GameSession;

// The publisher's and the developer's logos; when they end or are skipped the loading screen
// takes their place.
class LogoScreen : public plinth::LogoFaderScreen {
public:
    explicit LogoScreen(GameSession& session);

    // Logged: from here a key or a click skips the logos.
    void on_activated() override;
    void on_deactivated() override;
    // The screen is deleted here, once its layer has left, not while the pop is still using it.
    void on_popped() override;
};

}  // namespace zelvo::kandrel
