#pragma once
// The game's dialogs on the headless game application, over a small pack of their own: one
// block font for every text (each printable character a solid 3 x 5 block, ascent 4), solid
// pictures for the sliders' thumbs, the check buttons and the in-game icon, and the dialogs'
// skin and strings. A plain full-size screen lies under the dialogs, as a game screen would.
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/app/User.h"
#include "game/levels/LevelKinds.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "support/framework_app.h"

namespace kandrel::test {

struct DialogPack {
    static constexpr int kGlyphWidth = 3;
    static constexpr int kGlyphHeight = 5;
    static constexpr int kAscent = 4;
    static constexpr uint32_t kIcon = 0xFF00C000u;
    static constexpr uint32_t kThumb = 0xFFC00000u;
    // Writes the pack once per test program and gives its folder.
    static const std::string& folder();
};

// Writes a solid picture into the pack's data folder and gives its manifest entry; with cels, a
// strip of that many cels of the size, left to right.
std::string WriteSolidImage(const std::string& pack, const std::string& id, int width, int height,
                            uint32_t colour, int cels = 1);
// The manifest entry of a font drawn with the pack's block glyphs.
std::string BlockFontEntry(const std::string& id);

// The session as the dialogs see it: the application, a current user and a game.
class DialogSession : public zelvo::kandrel::GameSession {
public:
    explicit DialogSession(zelvo::kandrel::App& app) : app_(app) {}
    void save() override {}
    void enable_mode(const std::string&) override {}
    zelvo::kandrel::App& app() override { return app_; }
    std::shared_ptr<zelvo::kandrel::User> current_user() const override { return user; }
    zelvo::kandrel::Game& game() override { return game_; }

    std::shared_ptr<zelvo::kandrel::User> user = std::make_shared<zelvo::kandrel::User>("Ann");

private:
    zelvo::kandrel::App& app_;
    zelvo::kandrel::Game game_{"", "adventure", nullptr, zelvo::kandrel::level_kinds()};
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Pushes the dialog as a modal screen and waits for its push effect to end.
    void show(zelvo::plinth::BasicScreen& dialog);
    // Clicks a control of the modal dialog with the skin prefix, at the control's skin position
    // moved by (dx, dy): the dialog lies centred on the window.
    void click_in(const std::string& prefix, const std::string& key, int dx = 2, int dy = 2);
    // The window point of a point of the centred dialog.
    zelvo::plinth::Point window_point(const std::string& prefix, zelvo::plinth::Point at) const;
    void drag_in(const std::string& prefix, zelvo::plinth::Point from, zelvo::plinth::Point to);

    HeadlessAppEnvironment env{DialogPack::folder()};
    Headless<zelvo::kandrel::App> app;
    std::unique_ptr<zelvo::plinth::BasicScreen> below;
    std::unique_ptr<DialogSession> session;
    std::unique_ptr<ScriptedPlayer> player;
};

}  // namespace kandrel::test
