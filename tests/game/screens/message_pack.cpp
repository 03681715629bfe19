/*
 * Builds a small resource pack in a temporary directory and runs the application on it, so that
 * screen tests can click known points and read known pixels. MakePack writes the images first,
 * then the four XML files that refer to them, and returns the directory that the environment is
 * made from. The constructor then starts the application and pushes a bottom screen. From there a
 * test pushes its own dialog, clicks through click_button and calls settle before it looks at the
 * result, because pushes, pops and input take effect in later game steps.
 */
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

// The order matters: the width list below names the glyphs in this order, and the image strip has
// one cell for each of them. The space has no cell here.
constexpr const char* kGlyphs = "abcdefghijklmnopqrstuvwxyz0123456789";

// The returned directory must be complete before the application starts. Only the map's size and
// the adventure's locations come from the argument; the rest is the same for each scenario.
std::string MakePack(const MapPack& pack) {
    const std::string dir = MakeTempDir("dialogs");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data");
    const int count = static_cast<int>(std::string(kGlyphs).size());
    // 36 glyphs of 4 pixels make a strip 144 pixels wide and 10 high.
    const int width = count * DialogScreens::kGlyphWidth;
    // The strip is solid white, so a drawn glyph is a filled 4 x 10 block. Text therefore has
    // exact edges to measure, and its pixels take the skin's text colour.
    fonttest::WritePng(
        dir + "/data", "glyphs.png", width, DialogScreens::kFontHeight,
        std::vector<uint32_t>(static_cast<size_t>(width * DialogScreens::kFontHeight), 0xFFFFFFFFu));
    fonttest::WritePng(dir + "/data", "in_game.png", 4, 4, std::vector<uint32_t>(16, 0xFF00C000u));
    // Two cels of 6 x 6 side by side give a 12 x 6 image of 72 pixels. This has to agree with
    // cols="2" in the resource manifest, which splits the picture again.
    fonttest::WritePng(dir + "/data", "sparkle.png", 2 * DialogScreens::kSparkleSide,
                       DialogScreens::kSparkleSide,
                       std::vector<uint32_t>(2 * DialogScreens::kSparkleSide * DialogScreens::kSparkleSide,
                                             DialogScreens::kSparkleColor));
    const zelvo::plinth::Point map = pack.background;
    fonttest::WritePng(dir + "/data", "map.png", map.x, map.y,
                       std::vector<uint32_t>(static_cast<size_t>(map.x * map.y), DialogScreens::kMapColor));
    // The list starts with the width and the height, then has a character and its width for each
    // glyph: "4 10 a 4 b 4 c 4" and so on.
    std::string widths =
        std::to_string(DialogScreens::kGlyphWidth) + " " + std::to_string(DialogScreens::kFontHeight);
    for (const char* g = kGlyphs; *g; ++g)
        widths += std::string(" ") + *g + " " + std::to_string(DialogScreens::kGlyphWidth);
    fonttest::WriteFile(dir + "/data", "widths.txt", widths);
    std::string fonts;
    // Eleven font ids share the one strip and width list, so text measures the same on each
    // screen: 4 pixels a character, whatever the font id.
    for (const char* id :
         {"root/button/normal/font", "root/message_screen/font", "root/new_or_continue_game/text/font",
          "root/header/font", "root/highscores/font", "root/tooltips/tooltip/font", "root/fonts/game_stat",
          "root/start_location/font", "root/tooltips/baloon/font", "root/fonts/headers",
          "root/adventure_complete_screen/table/font"})
        fonts += "<Font id=\"" + std::string(id) + "\" path=\"data/widths.txt\" image=\"data/glyphs.png\"/>";
    // Paths are relative to the pack directory. Most pictures reuse the 4 x 4 image, since they
    // need to exist but have no size of their own to show; the map and the sparkles have their own
    // files.
    WriteFileBytes(dir + "/xml/resources.xml",
                   "<ResourceManifest><Resources id=\"Common\">" + fonts +
                       "<Image id=\"root/highscores/in_game\" path=\"data/in_game.png\"/>"
                       "<Image id=\"root/tooltips/tooltip\" path=\"data/in_game.png\"/>"
                       // The map's navigator bar and its locations' pictures.
                       "<Image id=\"root/global_map/map_navigator/bar\" path=\"data/in_game.png\"/>"
                       "<Image id=\"root/global_map/locations/grandma_home\" path=\"data/in_game.png\"/>"
                       "<Image id=\"root/global_map/locations/lake\" path=\"data/in_game.png\"/>"
                       "<Image id=\"root/global_map/locations/prehistory\" path=\"data/in_game.png\"/>"
                       "<Image id=\"root/global_map/bkg\" path=\"data/map.png\"/>"
                       "<Image id=\"root/tooltips/baloon\" path=\"data/in_game.png\"/>"
                       // The locations' sparkles: two cels each.
                       "<Image id=\"root/highlight_location/t0\" path=\"data/sparkle.png\" cols=\"2\"/>"
                       "<Image id=\"root/highlight_location/t1\" path=\"data/sparkle.png\" cols=\"2\"/>"
                       "<Image id=\"root/highlight_location/t2\" path=\"data/sparkle.png\" cols=\"2\"/>"
                       "<Image id=\"root/highlight_location/t3\" path=\"data/sparkle.png\" cols=\"2\"/>"
                       // The map's shop lesson: its hole, the balloon's grandmother and dagger.
                       "<Image id=\"root/tutorial/shop_button_fader\" path=\"data/in_game.png\"/>"
                       "<Image id=\"root/start_location/grandma\" path=\"data/in_game.png\"/>"
                       "<Image id=\"root/dagger/normal\" path=\"data/in_game.png\"/>"
                       "</Resources></ResourceManifest>");
    // The scenario's text is spliced in as it is, so it must be well-formed child elements of
    // adventure. Its location names need matching entries in the skin's locations and in the
    // pictures above, which are there for prehistory, grandma_home and lake.
    WriteFileBytes(dir + "/xml/levels.xml",
                   "<root><boards><plain width=\"3\" height=\"3\" cells=\"1,1,1,1,1,1,1,1,1\"/></boards>"
                   "<adventure dead_limit=\"3\" turns_to_ill=\"5\" flowers_count=\"5\" board=\"plain\">" +
                       pack.adventure +
                       "</adventure>"
                       "<survival dead_limit=\"1\" turns_to_ill=\"5\" flowers_count=\"5\" board=\"plain\">"
                       "<survival><l0 mode=\"survival\"/></survival></survival>"
                       "<lives><at_start adventure=\"3\" survival=\"1\"/></lives></root>");
    // The dialog positions agree with centring in the 800 x 600 window: the message box is 420 x
    // 240, so (800 - 420) / 2 = 190 and (600 - 240) / 2 = 180, and the question is 440 wide, which
    // gives 180 and 180. Those are kMessageOrigin and kQuestionOrigin, and the tests repeat the
    // button positions, so a change here must be made there too.
    WriteFileBytes(
        dir + "/xml/skin.xml",
        "<root><menu position=\"0 0\" dimensions=\"800 600\"/>"
        "<global_map position=\"0 0\" dimensions=\"800 600\">"
        "<locations><prehistory position=\"100 100\"/><grandma_home position=\"300 "
        "200\"/><lake position=\"500 300\"/></locations><locations_hint_baloon position=\"700 500\"/>"
        "<new_bonus_hint_baloon position=\"300 400\"/></global_map>"
        "<highlight_location><t0 play_time=\"0.5\"/><t1 play_time=\"0.5\"/><t2 play_time=\"0.5\"/>"
        "<t3 play_time=\"0.5\"/></highlight_location>"
        "<tooltips><baloon><padding left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"/></baloon></tooltips>"
        "<start_location position=\"80 90\" dimensions=\"640 430\"><ok position=\"300 370\"/>"
        "<yes position=\"140 370\"/><no position=\"380 370\"/></start_location>"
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
        "</new_or_continue_game>"
        // The adventure's end: two headers over the game's totals.
        "<adventure_complete_screen position=\"0 0\" dimensions=\"400 300\"><header_1 position=\"200 10\"/>"
        "<header_2 position=\"200 20\"/><table position=\"20 40\"><row height=\"10\"/>"
        "<col_0 width=\"100\"/><col_1 width=\"60\"/></table><ok position=\"180 260\"/>"
        "</adventure_complete_screen></root>");
    // The texts keep to lower-case letters and spaces, which the block font covers. Tests also
    // look for some of them in the log, such as "sure" from the confirmation.
    WriteFileBytes(
        dir + "/xml/texts.xml",
        "<root><buttons><ok label=\"ok\"/><yes label=\"yes\"/><no label=\"no\"/>"
        "<new_game label=\"new\"/><continue_game label=\"go on\"/><return label=\"back\"/></buttons>"
        "<new_or_continue_game><text>pick one</text><confirmation>sure</confirmation>"
        "</new_or_continue_game>"
        "<damaged_game text=\"the saved game cannot be read\" unmoved=\"the unread game stays in place\"/>"
        "<tutorial shop_button=\"buy here\"/>"
        "<unopened_game text=\"the saved game cannot be opened\"/>"
        "<vanished_game text=\"the saved game is gone\"/>"
        "<unsaved progress=\"the progress is not saved\" scores=\"the scores are not saved\" "
        "all=\"the progress and the scores are not saved\"/>"
        "<tooltips global_map_show_locations_hint=\"click a place\" global_map_new_bonus_hint=\"new in the "
        "shop\"/><headers adventure_complete_1=\"well done\" adventure_complete_2=\"the end\"/></root>");
    return dir;
}

}  // namespace

// The members are built in the order they are declared: the environment with the written pack,
// then the application, then the player that drives it. The body relies on all three.
DialogScreens::DialogScreens(const MapPack& pack) : env_(MakePack(pack)) {
    StartGameAppOnPack(app_);
    menu_ = std::make_unique<zelvo::plinth::BasicScreen>(app_.screen_system(), "root/menu");
    // The screen system gets a plain pointer and menu_ keeps the ownership. This screen is what a
    // test finds on top, as "BasicScreen", once its dialog has been popped.
    app_.screen_system()->push_screen(menu_.get());
    settle();
}

// The menu goes while the application it was built on still exists.
DialogScreens::~DialogScreens() { menu_.reset(); }

// Half the font height moves the click from the button's top edge to the middle of its label. For
// the OK button at (210, 180) of the message box, the click lands at (190 + 210, 180 + 180 + 5) =
// (400, 365).
void DialogScreens::click_button(zelvo::plinth::Point origin, zelvo::plinth::Point skin_point) {
    player_.click_at(origin.x + skin_point.x, origin.y + skin_point.y + kFontHeight / 2);
}

void DialogScreens::settle() {
    zelvo::plinth::ScreenSystem* screens = app_.screen_system();
    // Requests are asked about first, because a waiting push or pop can still change which screen
    // is on top. An empty stack, or a top screen that is not a BasicScreen, makes the cast give
    // null and counts as quiet.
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
