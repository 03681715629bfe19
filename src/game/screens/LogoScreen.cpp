/*
 * Queues the start-up logos named in the skin and moves on to loading when they are finished. The
 * constructor sets the timing, the end callback and the logos; the base class plays them.
 */
#include "game/screens/LogoScreen.h"

#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "zelvo/log_write.h"
#include "game/screens/StartupScreens.h"
#include "game/session/GameSession.h"

namespace zelvo::kandrel {

namespace {

constexpr float kLogoScreenSecondsPerMillisecond = 0.001f;
// The publisher's logo comes first.
constexpr const char* kLogoPaths[] = {"root/logo/publisher_large", "root/logo/developer_large"};

// Works on the session alone and not on the screen, which is on its way out after the pop.
void end_logos(GameSession& session) {
    session.app().screen_system()->pop_screen();
    start_loading_screen(session);
}

}  // namespace

LogoScreen::LogoScreen(GameSession& session) : LogoFaderScreen(session.app().screen_system()) {
    // One frame step per game step keeps the logo timings in real time.
    set_frame_time(static_cast<float>(session.app().frame_time()) * kLogoScreenSecondsPerMillisecond);
    // The callback holds the session by reference, so the session must outlive this screen.
    set_on_finished([&session] { end_logos(session); });
    plinth::Skin* s = plinth::skin();
    if (!s) return;
    for (const char* path : kLogoPaths) {
        std::string file;
        // A logo without a path in the skin, or one that make_logo() cannot supply, is left out
        // and the others still play.
        if (!s->get_string(path, "path", file)) continue;
        if (auto logo = make_logo(session.app(), file)) add_logo(std::move(logo));
    }
}

void LogoScreen::on_activated() {
    LogoFaderScreen::on_activated();
    log_write(game_log(), "LogoScreen::on_activated");
}

void LogoScreen::on_deactivated() {
    LogoFaderScreen::on_deactivated();
    log_write(game_log(), "LogoScreen::on_deactivated");
}

void LogoScreen::on_popped() { release_logo_screen(this); }

}  // namespace zelvo::kandrel
