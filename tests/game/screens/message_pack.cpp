#include "message_pack.h"

#include <filesystem>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/app_env.h"
#include "support/test_env.h"

namespace kandrel::test {

namespace {

constexpr const char* kGlyphs = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string MakePack() {
    const std::string dir = MakeTempDir("dialogs");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data");
    const int count = static_cast<int>(std::string(kGlyphs).size());
    const int width = count * DialogScreens::kGlyphWidth;
    fonttest::WritePng(
        dir + "/data", "glyphs.png", width, DialogScreens::kFontHeight,
        std::vector<uint32_t>(static_cast<size_t>(width * DialogScreens::kFontHeight), 0xFFFFFFFFu));
    fonttest::WritePng(dir + "/data", "in_game.png", 4, 4, std::vector<uint32_t>(16, 0xFF00C000u));
    std::string widths =
        std::to_string(DialogScreens::kGlyphWidth) + " " + std::to_string(DialogScreens::kFontHeight);
    for (const char* g = kGlyphs; *g; ++g)
        widths += std::string(" ") + *g + " " + std::to_string(DialogScreens::kGlyphWidth);
    fonttest::WriteFile(dir + "/data", "widths.txt", widths);
    std::string fonts;
    for (const char* id :
         {"root/button/normal/font", "root/message_screen/font", "root/new_or_continue_game/text/font",
          "root/header/font", "root/highscores/font", "root/tooltips/tooltip/font"})
        fonts += "<Font id=\"" + std::string(id) + "\" path=\"data/widths.txt\" image=\"data/glyphs.png\"/>";
    WriteFileBytes(dir + "/xml/resources.xml",
                   "<ResourceManifest><Resources id=\"Common\">" + fonts +
                       "<Image id=\"root/highscores/in_game\" path=\"data/in_game.png\"/>"
                       "<Image id=\"root/tooltips/tooltip\" path=\"data/in_game.png\"/>"
                       "</Resources></ResourceManifest>");
    WriteFileBytes(
        dir + "/xml/skin.xml",
        "<root><menu position=\"0 0\" dimensions=\"800 600\"/>"
        "<global_map position=\"0 0\" dimensions=\"800 600\"/>"
        "<highscores position=\"0 0\" dimensions=\"800 600\"><ok position=\"400 550\"/></highscores>"
        "<button><normal><normal color=\"200 200 200\"/><active color=\"255 255 255\"/>"
        "<disabled color=\"90 90 90\"/></normal></button>"
        "<message_screen position=\"190 180\" dimensions=\"420 240\">"
        "<text position=\"30 30\" dimensions=\"360 120\" color=\"10 200 30\"/>"
        "<ok position=\"210 180\"/><yes position=\"140 180\"/><no position=\"280 180\"/>"
        "</message_screen>"
        "<new_or_continue_game position=\"180 180\" dimensions=\"440 240\">"
        "<text position=\"20 20\" dimensions=\"400 100\"/>"
        "<new_game position=\"80 180\"/><continue_game position=\"220 180\"/>"
        "<return position=\"360 180\"/>"
        "</new_or_continue_game></root>");
    WriteFileBytes(
        dir + "/xml/texts.xml",
        "<root><buttons><ok label=\"ok\"/><yes label=\"yes\"/><no label=\"no\"/>"
        "<new_game label=\"new\"/><continue_game label=\"go on\"/><return label=\"back\"/></buttons>"
        "<new_or_continue_game><text>pick one</text><confirmation>sure</confirmation>"
        "</new_or_continue_game>"
        "<damaged_game text=\"the saved game cannot be read\"/></root>");
    return dir;
}

}  // namespace

DialogScreens::DialogScreens() : env_(MakePack()) {
    StartGameAppOnPack(app_);
    menu_ = std::make_unique<zelvo::plinth::BasicScreen>(app_.screen_system(), "root/menu");
    app_.screen_system()->push_screen(menu_.get());
    settle();
}

DialogScreens::~DialogScreens() { menu_.reset(); }

void DialogScreens::click_button(zelvo::plinth::Point origin, zelvo::plinth::Point skin_point) {
    player_.click_at(origin.x + skin_point.x, origin.y + skin_point.y + kFontHeight / 2);
}

void DialogScreens::settle() {
    zelvo::plinth::ScreenSystem* screens = app_.screen_system();
    auto idle = [screens] {
        if (!screens->requests_empty()) return false;
        auto* top = dynamic_cast<zelvo::plinth::BasicScreen*>(screens->top_screen());
        return !top || !top->effect_running();
    };
    // Input waits for the next game step: let it arrive before asking whether all is quiet.
    player_.advance(0.1);
    player_.run_until(idle, 5.0);
    // One more step so that a screen uncovered by a pop has run its activation.
    player_.advance(0.1);
}

}  // namespace kandrel::test
