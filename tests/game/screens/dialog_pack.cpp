/*
 * Builds a small resource pack on disk and drives modal dialogs over it. The first call of the
 * folder getter writes the glyph sheet, the pictures, the manifest, the skin and the texts, and
 * the fixture's environment is made from that folder. Each test then starts the application and
 * pushes a plain screen, and the test itself pushes its dialog on top and waits until it is ready.
 * Clicks and drags are given in the dialog's own coordinates and turned into window points from
 * the size in the skin, so the skin written here also decides where the pointer lands.
 */
#include "dialog_pack.h"

#include <filesystem>
#include <vector>

#include "../../engine/fonts/font_test_util.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/GameLog.h"
#include "game/app/app_env.h"
#include "support/test_env.h"

namespace kandrel::test {

namespace {

// Each of these ids gets the same glyph sheet and widths, so a text measures the same in whichever
// of them it is drawn.
const char* const kFonts[] = {"root/fonts/headers",         "root/header/font",
                              "root/button/normal/font",    "root/highscores/font",
                              "root/pause_screen/font",     "root/options/labels/font",
                              "root/level_stat/table/font", "root/level_failed/table/font",
                              "root/game_over/table/font",  "root/adventure_complete_screen/table/font",
                              "root/tooltips/tooltip/font"};

// The root element is left open here: Skin() appends the result screens and then closes it.
const char* const kOtherDialogs = R"(<root>
<below position="0 0" dimensions="800 600"/>
<button><normal normal="255 255 255" active="255 255 0" disabled="128 128 128"/></button>
<sounds><slider path="sounds/slider"/></sounds>
<tooltips><tooltip/></tooltips>
<options position="0 0" dimensions="400 300">
  <title position="0 10"/>
  <music_volume position="100 40" dimensions="220 10"/>
  <sound_volume position="100 60" dimensions="220 10"/>
  <music_volume_text position="0 30"/>
  <sound_volume_text position="0 50"/>
  <fullscreen position="20 100" dimensions="10 10"/>
  <acceleration position="20 120" dimensions="10 10"/>
  <custom_cursor position="20 140" dimensions="10 10"/>
  <show_how_to_screen position="20 160" dimensions="10 10"/>
  <fullscreen_text position="40 105" dimensions="200 20"/>
  <acc_text position="40 125" dimensions="200 20"/>
  <custom_cursor_text position="40 145" dimensions="200 20"/>
  <how_to_text position="40 165" dimensions="200 20"/>
  <ok position="100 260"/>
  <cancel position="250 260"/>
</options>
<game_menu position="0 0" dimensions="200 200">
  <exit_game position="100 20"/>
  <options position="100 60"/>
  <cancel position="100 100"/>
</game_menu>
<pause_screen position="0 0" dimensions="300 100">
  <text position="150 40" dimensions="60 40" color="10 20 30"/>
</pause_screen>
<highscores position="0 0" dimensions="800 600">
  <first_line position="100 100" offset="150 10" right_side_x_offset="400"/>
  <line color="200 200 200"/>
  <selected_line color="250 200 0"/>
  <out_line position="100 250"/>
  <adventure_header position="175 80"/>
  <survival_header position="575 80"/>
  <ok position="380 550"/>
</highscores>
)";

// The result screens share one layout: 400 x 300, headers centred on x 200, a table of 100 + 60
// pixels with rows of 10.
std::string ResultScreenSkin(const std::string& prefix, const std::vector<std::string>& headers) {
    // The prefix and the headers become element names, so they must be valid XML names. Headers
    // are stacked 10 pixels apart from y 10: with two, header_1 lies at 200 10 and header_2 at 200
    // 20, above the table that starts at y 40.
    std::string xml = "<" + prefix + " position=\"0 0\" dimensions=\"400 300\">";
    int y = 10;
    for (const std::string& header : headers) {
        xml += "<" + header + " position=\"200 " + std::to_string(y) + "\"/>";
        y += 10;
    }
    return xml +
           "<table position=\"20 40\"><row height=\"10\"/><col_0 width=\"100\"/><col_1 width=\"60\"/></table>"
           "<ok position=\"180 260\"/></" +
           prefix + ">";
}

std::string Skin() {
    return std::string(kOtherDialogs) + ResultScreenSkin("level_stat", {"header"}) +
           ResultScreenSkin("level_failed", {"header_1", "header_2"}) +
           ResultScreenSkin("game_over", {"header"}) +
           ResultScreenSkin("adventure_complete_screen", {"header_1", "header_2"}) + "</root>";
}

const char* const kTexts = R"(<root>
<buttons><ok label="OK"/><cancel label="Cancel"/><exit_game label="Exit"/><options_but label="Options"/>
<return label="Back"/></buttons>
<headers level_stat="Level done" level_failed_1="Failed" level_failed_2="Try again" game_over="Game over"
 adventure_complete_1="Well done" adventure_complete_2="The end" adventure_header="Adventure"
 survival_header="Survival"/>
<level_stat points="Points" gold="Gold" turns="Turns" max_avalanche="Cascade" combs="Bouquets"
 butterflyes="Butterflies" points_for_gold="For gold" total_points="Total" time_text="Time"/>
<level_failed lives="Lives"/>
<options title="Options"><music_volume text="Music"/><sound_volume text="Sound"/>
<fullscreen text="Full screen"/><acc text="3-D"/><custom_cursor text="Cursor"/><how_to text="How to"/></options>
<pause_screen text="Paused: press Space to go on"/>
<highscores out_line="You"/>
<tooltips in_game="Still playing"/>
</root>)";

// Makes the folders first, then writes the pictures while the manifest text grows with them, and
// writes the manifest once its last entry is in.
std::string WritePack() {
    const std::string dir = MakeTempDir("dialogs");
    std::filesystem::create_directories(dir + "/xml");
    std::filesystem::create_directories(dir + "/data");
    // Every printable character a solid block, so a drawn text is a run of its colour.
    std::string widths = "2 " + std::to_string(DialogPack::kAscent);
    std::string glyphs;
    // Runs over the 94 characters from '!' to '~', leaving out the space. Each adds its width to
    // the list and its place to the sheet, so both keep the same order.
    for (char c = '!'; c <= '~'; ++c) {
        widths += std::string(" ") + c + " " + std::to_string(DialogPack::kGlyphWidth);
        glyphs += c;
    }
    // 94 glyphs of 3 pixels side by side make a sheet 282 wide and 5 high, filled with opaque
    // white.
    const int sheet = static_cast<int>(glyphs.size()) * DialogPack::kGlyphWidth;
    fonttest::WritePng(
        dir + "/data", "glyphs.png", sheet, DialogPack::kGlyphHeight,
        std::vector<uint32_t>(static_cast<size_t>(sheet * DialogPack::kGlyphHeight), 0xFFFFFFFFu));
    fonttest::WriteFile(dir + "/data", "widths.txt", widths);
    std::string manifest = "<ResourceManifest><Resources id=\"Common\">";
    for (const char* font : kFonts) manifest += BlockFontEntry(font);
    // Writing the picture and adding its entry in one step keeps the manifest and the data folder
    // in accord.
    const auto image = [&](const std::string& id, int w, int h, uint32_t colour) {
        manifest += WriteSolidImage(dir, id, w, h, colour);
    };
    image("root/options/music_volume/thumb", 24, 10, DialogPack::kThumb);
    image("root/options/sound_volume/thumb", 24, 10, DialogPack::kThumb);
    // The checked picture is much lighter than the plain one, so a test can read a button's state
    // from its pixels. The names match the check buttons' keys in the options skin.
    for (const char* check : {"fullscreen", "acceleration", "custom_cursor", "show_how_to_screen"}) {
        image(std::string("root/options/") + check + "/normal", 10, 10, 0xFF404040u);
        image(std::string("root/options/") + check + "/checked-normal", 10, 10, 0xFFE0E0E0u);
    }
    image("root/highscores/in_game", 6, 4, DialogPack::kIcon);
    image("root/tooltips/tooltip", 6, 5, 0xFF202020u);
    manifest += "</Resources></ResourceManifest>";
    fonttest::WriteFile(dir + "/xml", "resources.xml", manifest);
    fonttest::WriteFile(dir + "/xml", "skin.xml", Skin());
    fonttest::WriteFile(dir + "/xml", "texts.xml", kTexts);
    return dir;
}

}  // namespace

// Slashes in the id become underscores to give a flat file name: root/highscores/in_game is stored
// as root_highscores_in_game.png. Ids that differ only in that character would share one file.
// Width is that of a single cel: 10 with 3 cels writes a picture 30 wide and adds cols="3", while
// a single cel gets no cols attribute.
std::string WriteSolidImage(const std::string& pack, const std::string& id, int width, int height,
                            uint32_t colour, int cels) {
    std::string file = id;
    for (char& c : file)
        if (c == '/') c = '_';
    fonttest::WritePng(pack + "/data", file + ".png", width * cels, height,
                       std::vector<uint32_t>(static_cast<size_t>(width * cels * height), colour));
    const std::string strip = cels > 1 ? " cols=\"" + std::to_string(cels) + "\"" : "";
    return "<Image id=\"" + id + "\" path=\"data/" + file + ".png\"" + strip + "/>";
}

// Writes no file: the entry points at the shared widths and glyph sheet, so it is of use only in a
// folder that holds both.
std::string BlockFontEntry(const std::string& id) {
    return "<Font id=\"" + id + "\" path=\"data/widths.txt\" image=\"data/glyphs.png\"/>";
}

// The static is initialised on the first call, and later calls return the same string. Tests in
// one program therefore share the folder, and a file added by one is there for the next.
const std::string& DialogPack::folder() {
    static const std::string dir = WritePack();
    return dir;
}

// The application has to be started before the plain screen is made, since that takes its screen
// system. The short advance at the end lets the pushed screen be processed before a test brings
// its dialog.
void DialogTest::SetUp() {
    StartGameAppOnPack(app);
    below = std::make_unique<zelvo::plinth::BasicScreen>(app.screen_system(), "below");
    app.screen_system()->push_screen(below.get());
    session = std::make_unique<DialogSession>(app);
    player = std::make_unique<ScriptedPlayer>(app);
    player->advance(0.1);
}

// The screen system was given a bare pointer to the plain screen, so the screens are cleared
// before that screen is destroyed.
void DialogTest::TearDown() {
    app.screen_system()->clear_screens();
    below.reset();
}

// Waits for two things, the end of the push effect and the dialog being active, and fails after 2
// seconds. The failed assertion leaves just this method, so a test that must stop there has to
// check for it. The dialog is passed by address and must outlive its time on the screen stack.
void DialogTest::show(zelvo::plinth::BasicScreen& dialog) {
    app.screen_system()->push_modal_screen(&dialog);
    ASSERT_TRUE(player->run_until([&] { return !dialog.effect_running() && dialog.is_active(); }, 2.0));
}

// Adds the margin that centres the dialog in the 800 x 600 window. For a 400 x 300 dialog the
// margin is 200 and 150, so its point 180, 260 becomes 380, 410; for one of 800 x 600 the point
// stays as it is.
zelvo::plinth::Point DialogTest::window_point(const std::string& prefix, zelvo::plinth::Point at) const {
    const zelvo::plinth::Point size = zelvo::plinth::skin()->dimensions(prefix);
    return {(800 - size.x) / 2 + at.x, (600 - size.y) / 2 + at.y};
}

// The key is joined to the prefix as it stands, so the separating slash must come with one of
// them. The options' ok button at 100 260, with the default shift of 2, is clicked at 102, 262 in
// the dialog, which is 302, 412 in the window.
void DialogTest::click_in(const std::string& prefix, const std::string& key, int dx, int dy) {
    const zelvo::plinth::Point at = zelvo::plinth::skin()->position(prefix + key);
    const zelvo::plinth::Point p = window_point(prefix, {at.x + dx, at.y + dy});
    player->click_at(p.x, p.y);
}

// Both ends are points of the dialog, not skin keys, and no shift is added. In the options, 100,
// 40, where the music slider begins, is window point 300, 190.
void DialogTest::drag_in(const std::string& prefix, zelvo::plinth::Point from, zelvo::plinth::Point to) {
    const zelvo::plinth::Point a = window_point(prefix, from);
    const zelvo::plinth::Point b = window_point(prefix, to);
    player->drag(a.x, a.y, b.x, b.y);
}

}  // namespace kandrel::test
