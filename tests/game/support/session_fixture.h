#pragma once
// The game's dialogues on the headless application: a session with one user and a fresh
// adventure whose level starts are recorded, a levels file with the bonus prices, and a small
// skin (plain pictures, the 3 x 5 digit font) given by the test.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../controls/hud_skin.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/app/User.h"
#include "game/levels/LevelKinds.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "support/framework_app.h"
#include "support/test_env.h"

namespace kandrel::test {

// A game that records the levels it is asked to start; the level kinds are not its business.
class RecordingGame : public zelvo::kandrel::Game {
public:
    explicit RecordingGame(zelvo::kandrel::GameSession* session)
        : Game("root", "adventure", session, zelvo::kandrel::level_kinds()) {}
    bool start_level(const std::string& location, int32_t index) override {
        started.emplace_back(location, index);
        return false;
    }
    void announce_shop_news() { shop_news_ = true; }

    std::vector<std::pair<std::string, int32_t>> started;
};

class TestSession : public zelvo::kandrel::GameSession {
public:
    explicit TestSession(zelvo::kandrel::App& app)
        : app_(app), user_(std::make_shared<zelvo::kandrel::User>("Lina")), game_(this) {}
    void save() override { ++saves; }
    void enable_mode(const std::string&) override {}
    zelvo::kandrel::App& app() override { return app_; }
    std::shared_ptr<zelvo::kandrel::User> current_user() const override { return user_; }
    zelvo::kandrel::Game& game() override { return game_; }

    RecordingGame& recording_game() { return game_; }
    zelvo::kandrel::User& user() { return *user_; }
    int saves = 0;

private:
    zelvo::kandrel::App& app_;
    std::shared_ptr<zelvo::kandrel::User> user_;
    RecordingGame game_;
};

// The prices the shop tests sell at.
inline std::string MakeLevelsFolder() {
    const std::string dir = MakeTempDir("screens");
    std::filesystem::create_directories(dir + "/xml");
    WriteFileBytes(dir + "/xml/levels.xml",
                   "<root><bonus_price cut=\"60\" heal_all_ill=\"90\" heal_all=\"150\"/>"
                   "<lives><at_start adventure=\"3\" survival=\"1\"/></lives></root>");
    return dir;
}

class DialogFixture {
public:
    static constexpr double kInputSettles = 0.1;

    DialogFixture(std::vector<HudSkin::Picture> pictures, std::vector<std::string> fonts,
                  const std::string& skin_xml, const std::string& texts_xml)
        : env_(MakeLevelsFolder()),
          started_(start(app_)),
          skin_(with_common(std::move(pictures)), with_common(std::move(fonts)), skin_xml, texts_xml),
          player(app_),
          session(app_),
          below_(std::make_unique<zelvo::plinth::BasicScreen>(app_.screen_system(), "root/below")) {
        // The screen the dialogues open over, as the map lies below them: the game ends when its
        // last screen goes.
        screens().push_screen(below_.get());
        player.advance(kInputSettles);
    }

    zelvo::kandrel::App& app() { return app_; }
    zelvo::plinth::ScreenSystem& screens() { return *app_.screen_system(); }
    // Pushes the dialogue as the map does and lets its push effect run out.
    void open(zelvo::screens::Screen& screen) {
        screens().push_modal_screen(&screen);
        player.advance(0.5);
    }
    // The game takes its input in its next step.
    void click(const zelvo::plinth::Control& control) {
        const zelvo::plinth::Point at = control.absolute_position();
        player.click_at(at.x + control.size().x / 2, at.y + control.size().y / 2);
        player.advance(kInputSettles);
    }
    void press_key(int key) {
        player.press_key(key);
        player.advance(kInputSettles);
    }
    // The dialogue has gone and the screen below is on top again.
    bool closed() {
        return player.run_until([this] { return screens().top_screen() == below_.get(); }, 1.0);
    }
    bool attached(const zelvo::plinth::Control& control) {
        return app_.mWidgetManager->HasChild(&control.widget());
    }

private:
    static std::vector<HudSkin::Picture> with_common(std::vector<HudSkin::Picture> pictures) {
        pictures.push_back({"root/tooltips/baloon", 30, 30, 0xFF303030u});
        return pictures;
    }
    static std::vector<std::string> with_common(std::vector<std::string> fonts) {
        fonts.push_back("root/button/normal/font");
        fonts.push_back("root/tooltips/baloon/font");
        return fonts;
    }
    static bool start(zelvo::kandrel::App& app) {
        // The game's window size, as its start-up sets it.
        app.mWidth = 800;
        app.mHeight = 600;
        StartHeadlessApp(app);
        zelvo::plinth::set_screen_size({800, 600});
        return true;
    }

    HeadlessAppEnvironment env_;
    Headless<zelvo::kandrel::App> app_;
    bool started_;
    HudSkin skin_;

public:
    ScriptedPlayer player;
    TestSession session;

private:
    std::unique_ptr<zelvo::plinth::BasicScreen> below_;
};

}  // namespace kandrel::test
