#include "game/screens/GlobalMapScreen.h"

#include "game/app/App.h"
#include "framework/plinth/SkinSettings.h"
#include "game/session/GameSession.h"

namespace zelvo::kandrel {

namespace {
constexpr const char* kPrefix = "root/global_map";
}

GlobalMapScreen::GlobalMapScreen(GameSession& session)
    : BasicScreen(session.app().screen_system(), kPrefix), session_(session) {
    const plinth::Point screen = plinth::screen_size();
    view_center_ = {screen.x / 2, screen.y / 2};
}

GlobalMapScreen::~GlobalMapScreen() = default;

void GlobalMapScreen::set_pending_location(const std::string& name, bool answer) {
    pending_location_ = name;
    pending_answer_ = answer;
}

void GlobalMapScreen::set_pending_mode_message(const std::string& mode) { pending_mode_ = mode; }

void GlobalMapScreen::set_view_center(plinth::Point center) { view_center_ = center; }

void GlobalMapScreen::open_location_after_level(const std::string& name, bool answer) {
    no_push_effect_ = true;
    set_pending_location(name, answer);
}

}  // namespace zelvo::kandrel
