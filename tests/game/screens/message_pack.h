#pragma once
// The message box, the new-or-continue question and the session on the headless application,
// over a small pack: a block font whose every glyph (a-z, 0-9, space) is 4 pixels wide and 10
// high, the two dialogs' skin, a plain bottom screen "root/menu", the map screen with its
// balloons and the adventure's end, and what the high-score screen needs. Dialogs are centred by
// the screen system, so a skin point of a dialog lies at the dialog's origin plus that point.
#include <memory>
#include <string>
#include <utility>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Point.h"
#include "game/app/App.h"
#include "support/framework_app.h"

namespace kandrel::test {

// The log lines with a text written since it was made: the log is the whole test program's.
class NewLogLines {
public:
    explicit NewLogLines(std::string text)
        : text_(std::move(text)), before_(ScriptedPlayer::log_lines(text_).size()) {}
    size_t count() const { return ScriptedPlayer::log_lines(text_).size() - before_; }

private:
    std::string text_;
    size_t before_;
};

// What a scenario changes of the pack.
struct MapPack {
    // The map's background; the window is 800 x 600.
    zelvo::plinth::Point background{1000, 800};
    // The adventure's locations in the levels file: the opening location leads to one location
    // of one level. The skin has a third location, "lake".
    std::string adventure =
        "<prehistory enable=\"grandma_home\"/><grandma_home><l0 mode=\"gather_flowers\"/></grandma_home>";
};

class DialogScreens {
public:
    static constexpr int kGlyphWidth = 4;
    static constexpr int kFontHeight = 10;
    // One cel of the map's sparkles.
    static constexpr int kSparkleSide = 6;
    static constexpr uint32_t kSparkleColor = 0xFFFFFF80u;
    // That colour as drawn.
    static constexpr uint32_t kDrawnSparkleColor = 0xFFFEFE7Fu;
    // The message text's skin colour (10, 200, 30) on the font's white glyphs, as drawn.
    static constexpr uint32_t kDrawnTextColor = 0xFF09C61Du;
    // Where the screen system centres the two dialogs of the pack.
    static constexpr zelvo::plinth::Point kMessageOrigin{190, 180};
    static constexpr zelvo::plinth::Point kQuestionOrigin{180, 180};

    static constexpr uint32_t kMapColor = 0xFF206020u;
    // That colour as drawn.
    static constexpr uint32_t kDrawnMapColor = 0xFF1F5F1Fu;

    // Writes the pack, starts the application on it and pushes the bottom screen.
    explicit DialogScreens(const MapPack& pack = MapPack());
    ~DialogScreens();

    zelvo::kandrel::App& app() { return app_; }
    ScriptedPlayer& player() { return player_; }
    zelvo::plinth::BasicScreen& menu() { return *menu_; }

    // Clicks the middle of a dialog button whose skin point (its centre x, its top) is given.
    void click_button(zelvo::plinth::Point origin, zelvo::plinth::Point skin_point);
    // Runs until the push effects have ended and no request waits.
    void settle();
    // The top screen's dynamic type without namespaces.
    std::string top() const { return player_.top_screen_name(); }

private:
    HeadlessAppEnvironment env_;
    Headless<zelvo::kandrel::App> app_;
    ScriptedPlayer player_{app_};
    std::unique_ptr<zelvo::plinth::BasicScreen> menu_;
};

}  // namespace kandrel::test
