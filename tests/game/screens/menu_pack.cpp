/*
 * Writes resource folders for the hub screens and plays the game's application over them. The
 * menus' folder is a copy of the dialogs' pack with images, skin and texts spliced into its xml
 * files; the levels' folder is in turn a copy of the menus' one with more added. A MenuGame opens
 * one of these folders and clears the stored profiles, so profiles must be made after it is
 * constructed and before start(). start() must come before settle() and the menu clicks, which use
 * the screen system, the skin and the menu. Click points are computed from the same skin positions
 * that lay out the buttons, so moving a button in the skin moves its click too.
 */
#include "menu_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <vector>

#include "dialog_pack.h"
#include "engine/graphics/Font.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/app/app_env.h"
#include "game/levels/LevelKinds.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/SessionScreenMaker.h"
#include "game/session/GameSession.h"
#include "game_screen_pack.h"
#include "message_pack.h"
#include "support/test_env.h"

namespace kandrel::test {

namespace {

// WriteMenuPack gives each of these ids a block font. The levels' pack finds them in the copied
// manifest and so does not define them a second time.
const char* const kMenuFonts[] = {"root/button/menu/font",    "root/title/font",
                                  "root/logoff_string/font",  "root/message_screen/font",
                                  "root/new_user/edit/font",  "root/select_user/list_box/font",
                                  "root/menu_exit/text/font", "root/fonts/game_stat",
                                  "root/start_location/font", "root/tooltips/baloon/font"};

// A fragment without a root element, because Extend puts it just before the closing root tag of
// the dialogs' skin. The clicks read their positions from here, and a dialog's dimensions decide
// where its centred corner falls: select_user is 400 by 300, so its corner is at (200, 150) in the
// window.
const char* const kSkin = R"(
<main_menu position="0 0" dimensions="800 600">
  <title position="10 10"/>
  <play position="500 100"/><survival position="500 150"/><highscores position="500 200"/>
  <options position="500 250"/><exit position="500 300"/><logoff position="20 560" align="left"/>
  <cursor_menu_star><t0 play_time="0.5"/><t1 play_time="0.5"/><t2 play_time="0.5"/><t3 play_time="0.5"/>
  </cursor_menu_star>
</main_menu>
<button><menu normal="255 255 255" active="255 255 0" disabled="128 128 128"/></button>
<global_map position="0 0" dimensions="800 600">
  <locations><prehistory position="100 100"/><grandma_home position="300 200"/></locations>
</global_map>
<tooltips><baloon><padding left="10" top="10" right="10" bottom="10"/></baloon></tooltips>
<start_location position="80 90" dimensions="640 430">
  <ok position="300 370"/><yes position="140 370"/><no position="380 370"/>
</start_location>
<new_user position="0 0" dimensions="400 200">
  <header position="200 10"/><edit position="50 60" dimensions="300 20"/>
  <ok position="100 150"/><cancel position="250 150"/>
</new_user>
<select_user position="0 0" dimensions="400 300">
  <header position="200 10"/><list_box position="50 40" dimensions="300 150"/>
  <new position="80 250"/><delete position="200 250"/><ok position="320 250"/>
</select_user>
<menu_exit position="0 0" dimensions="400 200">
  <text position="50 30" dimensions="300 60"/>
  <exit position="80 150"/><logoff position="200 150"/><cancel position="320 150"/>
</menu_exit>
<message_screen position="0 0" dimensions="400 200">
  <text position="20 20" dimensions="360 100"/>
  <ok position="200 150"/><yes position="120 150"/><no position="280 150"/>
</message_screen>
)";

// Also a fragment for Extend. Tests depend on some wordings: profile_selected looks in the log for
// "Delete", the name and a question mark, and the log-off label's pixel test counts the glyphs of
// "Not %name%?".
const char* const kMenuTexts = R"(
<buttons><play label="Play"/><survival label="Survival"/><highscores label="Scores"/>
<options label="Options"/><exit label="Exit"/><exit_menu label="Quit"/><logoff label="Log off"/>
<new_user label="New"/><delete label="Delete"/><yes label="Yes"/><no label="No"/>
<menu_logoff label="Not %name%?"/></buttons>
<headers enter_new_user_name="Name?" select_user="Who?"/>
<delete_confirmation text="Delete %name%?"/>
<unopened_user text="%name% cannot be opened"/>
<delete_refused text="%name% kept: unsaved" unopened="%name% kept: unopened" unmoved="%name% kept: unmoved"/>
<survival_disabled text="Not yet"/>
<new_user_refused blank="Blank" taken="Taken" full="Full" unsaved="Unsaved" unopened="Unopened"
unsaved_first="Alone unsaved" unopened_first="Alone unopened"/>
<menu_exit><text>Leave?</text></menu_exit>
<unsaved progress="Progress unsaved" scores="Scores unsaved" all="Progress and scores unsaved"
leaving="Progress unsaved on leaving"/>
)";

// Binary mode keeps line ends as they are, so a file read here and written back changes just where
// text was inserted. A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The dialogs' file with the text inserted before its closing tail.
void Extend(const std::string& file, const std::string& tail, const std::string& text) {
    std::string xml = ReadAll(file);
    // The last occurrence is the closing tag of the whole file. If the tail is absent, the text
    // goes at the end.
    const size_t end = xml.rfind(tail);
    xml.insert(end == std::string::npos ? xml.size() : end, text);
    WriteFileBytes(file, xml);
}

// The ids the manifest defines already.
std::set<std::string> Defined(const std::string& manifest) {
    // The group captures what stands between the quotes. An empty id does not match, since at
    // least one character is required.
    static const std::regex id("id=\"([^\"]+)\"");
    std::set<std::string> ids;
    // The default-constructed iterator marks the end of the matches. The iterators point into the
    // manifest, which must stay unchanged during the loop.
    for (std::sregex_iterator it(manifest.begin(), manifest.end(), id), end; it != end; ++it)
        ids.insert((*it)[1]);
    return ids;
}

// What a level's game screen draws and writes with, for the ids the manifest lacks.
std::string LevelResources(const std::string& dir, const std::string& manifest) {
    // The set grows as entries are added, so an id that the pictures and the fonts both list, or
    // that one of them lists twice, is still defined once.
    std::set<std::string> defined = Defined(manifest);
    std::string more;
    // insert() reports true just for an id not seen before, so an image the copied pack already
    // has is neither drawn again nor overwritten.
    for (const HudSkin::Picture& p : game_screen_pack::Pictures())
        if (defined.insert(p.id).second)
            more += WriteSolidImage(dir, p.id, p.width, p.height, p.color, p.cels);
    for (const std::string& font : game_screen_pack::Fonts())
        if (defined.insert(font).second) more += BlockFontEntry(font);
    return more;
}

// The xml file's root element with the text inserted first inside it, so that what follows in the
// file wins over it.
void Prepend(const std::string& file, const std::string& text) {
    std::string xml = ReadAll(file);
    // Matches the bare tag, without attributes. If it is absent, the text goes to the very start
    // of the file.
    const size_t root = xml.find("<root>");
    xml.insert(root == std::string::npos ? 0 : root + std::string("<root>").size(), text);
    WriteFileBytes(file, xml);
}

// The inside of an xml text's root element.
std::string Inside(std::string xml) {
    // The tail is cut first, so that the rest after the opening tag is exactly the inside:
    // "<root><a/></root>" gives "<a/>". Both tags must be present, as erase() throws when the
    // closing one is not found. The text is taken by value because it is cut here.
    xml.erase(xml.rfind("</root>"));
    return xml.substr(xml.find("<root>") + std::string("<root>").size());
}

std::string WriteMenuPack() {
    const std::string dir = MakeTempDir("menus");
    // A copy, so that the dialogs' own pack stays as it was for the tests that use it directly.
    std::filesystem::copy(DialogPack::folder(), dir, std::filesystem::copy_options::recursive);
    // Collects one entry for each font and image, and goes into the resources file in a single
    // insertion below.
    std::string manifest;
    for (const char* font : kMenuFonts) manifest += BlockFontEntry(font);
    manifest += WriteSolidImage(dir, "root/main_menu/title", 40, 20, 0xFF3060C0u);
    // The map a game opens on.
    manifest += WriteSolidImage(dir, "root/global_map/map_navigator/bar", 2, 2, 0xFF204020u);
    manifest += WriteSolidImage(dir, "root/tooltips/baloon", 4, 4, 0xFF303030u);
    for (const char* location : {"prehistory", "grandma_home"})
        manifest +=
            WriteSolidImage(dir, std::string("root/global_map/locations/") + location, 4, 4, 0xFF406040u);
    // The adventure's opening location leads to one location of one level.
    WriteFileBytes(dir + "/xml/levels.xml",
                   "<root><boards><plain width=\"3\" height=\"3\" cells=\"1,1,1,1,1,1,1,1,1\"/></boards>"
                   "<adventure dead_limit=\"3\" turns_to_ill=\"5\" flowers_count=\"5\" board=\"plain\">"
                   "<prehistory enable=\"grandma_home\"/>"
                   "<grandma_home><l0 mode=\"gather_flowers\"/></grandma_home></adventure>"
                   "<lives><at_start adventure=\"3\" survival=\"1\"/></lives></root>");
    // Four frames, t0 to t3, matching the four that the skin's cursor_menu_star plays.
    for (int star = 0; star < 4; ++star)
        manifest += WriteSolidImage(dir, "root/main_menu/cursor_menu_star/t" + std::to_string(star), 2, 2,
                                    0xFFFFFF00u);
    Extend(dir + "/xml/resources.xml", "</Resources>", manifest);
    Extend(dir + "/xml/skin.xml", "</root>", kSkin);
    Extend(dir + "/xml/texts.xml", "</root>", kMenuTexts);
    return dir;
}

// The menus' pack with what a level's game screen needs, a map as large as the window, and an
// adventure whose opening leads to a location of one level, which opens another. The levels ask for
// no flowers: each is won at its first step.
std::string WriteLevelMenuPack() {
    const std::string dir = MakeTempDir("menu_levels");
    // Asking for the folder writes the menus' pack first if no test has needed it yet.
    std::filesystem::copy(MenuPack::folder(), dir, std::filesystem::copy_options::recursive);
    // The whole window, so that every location shows where the skin places it.
    std::string manifest = WriteSolidImage(dir, "root/global_map/bkg", 800, 600, 0xFF205020u);
    // The ids are looked up in the copied file and in the new entries together, so the map's
    // background added just above counts as defined.
    manifest += LevelResources(dir, ReadAll(dir + "/xml/resources.xml") + manifest);
    Extend(dir + "/xml/resources.xml", "</Resources>", manifest);
    // The game screen's skin goes in front, so the menus' own values win where both define the
    // same one. The meadow goes at the end instead, as an addition to the locations.
    Prepend(dir + "/xml/skin.xml", Inside(game_screen_pack::SkinXml()));
    Extend(dir + "/xml/skin.xml", "</root>",
           "<global_map><locations><meadow position=\"500 300\"/></locations></global_map>");
    Prepend(dir + "/xml/texts.xml", Inside(game_screen_pack::TextsXml()));
    // Replaces the copied levels file as a whole. The board now has a position and dimensions, and
    // grandma_home enables meadow, so winning the one level opens a third location.
    WriteFileBytes(dir + "/xml/levels.xml",
                   "<root><boards><plain width=\"3\" height=\"3\" cells=\"1,1,1,1,1,1,1,1,1\" "
                   "position=\"100 50\" dimensions=\"400 300\"/></boards>"
                   "<adventure dead_limit=\"3\" turns_to_ill=\"5\" flowers_count=\"5\" board=\"plain\" "
                   "flowers_set=\"test\" skin_size_set=\"test_size\">"
                   "<prehistory enable=\"grandma_home\"/>"
                   "<grandma_home enable=\"meadow\"><l0 mode=\"gather_flowers\"/></grandma_home>"
                   "<meadow><l0 mode=\"gather_flowers\"/></meadow></adventure>"
                   "<lives><at_start adventure=\"3\" survival=\"1\"/></lives></root>");
    return dir;
}

}  // namespace

// The local static runs the writer at the first call; later calls return the same string, and the
// reference stays valid until the program ends.
const std::string& MenuPack::folder() {
    static const std::string dir = WriteMenuPack();
    return dir;
}

const std::string& MenuPack::level_folder() {
    static const std::string dir = WriteLevelMenuPack();
    return dir;
}

MenuGame::MenuGame(const std::string& pack) : env_(pack) {
    // The profiles folder is the whole test program's: each scenario starts without profiles.
    zelvo::kandrel::UserList users;
    for (const std::string& name : users.names()) users.remove_user(name);
    // Without this a name left by an earlier scenario could steer the automatic choice at the next
    // start.
    users.set_last_user("");
}

// The screen stack holds a plain pointer to the menu, so the stack is cleared and given a step
// before the menu is freed. The session goes last because the menu was built on it. The null check
// covers a game that was never started.
MenuGame::~MenuGame() {
    if (app_.screen_system()) app_.screen_system()->clear_screens();
    player_.advance(0.05);
    menu_.reset();
    session_.reset();
}

// The constructor deletes stored profiles, so call this after making the MenuGame. A failed
// assertion ends this function but not the calling test, and profiles saved before it stay. An
// empty last name leaves the stored last user untouched.
void MenuGame::make_profiles(const std::vector<std::string>& names, const std::string& last) {
    zelvo::kandrel::UserList users;
    for (const std::string& name : names) {
        const std::shared_ptr<zelvo::kandrel::User> user = users.create_user(name);
        ASSERT_NE(user, nullptr) << name;
        users.save_user(*user);
    }
    if (!last.empty()) users.set_last_user(last);
}

// The order matters: the session is built on the started application, and the menu on the session.
// The stack receives a plain pointer, and this object keeps owning the menu.
void MenuGame::start() {
    StartGameAppOnPack(app_);
    session_ = std::make_unique<zelvo::kandrel::GameSession>(
        app_, std::make_unique<zelvo::kandrel::SessionScreenMaker>(), zelvo::kandrel::level_kinds());
    menu_ = std::make_unique<zelvo::kandrel::MainMenuScreen>(*session_);
    app_.screen_system()->push_screen(menu_.get());
    settle();
}

void MenuGame::settle() {
    zelvo::plinth::ScreenSystem* screens = app_.screen_system();
    // Quiet means no waiting screen request, a visible menu control, which is hidden while the
    // menu fades in, and no running effect on the top screen. An empty stack, or a top that is not
    // a BasicScreen, has no effect to wait for.
    auto idle = [this, screens] {
        if (!screens->requests_empty()) return false;
        if (!menu_->control().is_visible()) return false;
        auto* top = dynamic_cast<zelvo::plinth::BasicScreen*>(screens->top_screen());
        return !top || !top->effect_running();
    };
    // Input waits for the next game step: let it arrive before asking whether all is quiet.
    player_.advance(0.1);
    player_.run_until(idle, 5.0);
    // One more step so that a screen uncovered by a pop has run its activation.
    player_.advance(0.1);
}

// Turns a point inside a dialog into a window point, using the dialog's size and not its skin
// position. For new in select_user, (80, 250) in a 400 by 300 dialog becomes (200 + 80, 150 + 250)
// = (280, 400).
zelvo::plinth::Point MenuGame::dialog_point(const std::string& prefix, zelvo::plinth::Point at) const {
    const zelvo::plinth::Point size = zelvo::plinth::skin()->dimensions(prefix);
    return {(800 - size.x) / 2 + at.x, (600 - size.y) / 2 + at.y};
}

// The menu fills the window from (0, 0), so no centring is needed. Two pixels in from the corner
// land inside the button: highscores at (500, 200) is clicked at (502, 202).
void MenuGame::click_menu(const std::string& key) {
    const zelvo::plinth::Point at = zelvo::plinth::skin()->position("root/main_menu/" + key);
    player_.click_at(at.x + 2, at.y + 2);
}

// The skin's x is already the middle of the button, so just y moves, off the top edge. Cancel in
// menu_exit, (320, 150) in a 400 by 200 dialog, is clicked at (520, 352).
void MenuGame::click_centred(const std::string& prefix, const std::string& key) {
    const zelvo::plinth::Point p = dialog_point(prefix, zelvo::plinth::skin()->position(prefix + "/" + key));
    player_.click_at(p.x, p.y + 2);
}

void MenuGame::click_left(const std::string& prefix, const std::string& key) {
    const zelvo::plinth::Point p = dialog_point(prefix, zelvo::plinth::skin()->position(prefix + "/" + key));
    player_.click_at(p.x + 2, p.y + 2);
}

void MenuGame::click_profile_line(int line, bool twice) {
    const std::string list = "root/select_user/list_box";
    const int height = zelvo::plinth::skin()->font(list + "/font")->GetHeight();
    const zelvo::plinth::Point at = zelvo::plinth::skin()->position(list);
    // The list draws its lines 4 pixels below its top.
    const zelvo::plinth::Point p =
        dialog_point("root/select_user", {at.x + 10, at.y + 4 + line * height + height / 2});
    if (twice)
        player_.double_click_at(p.x, p.y);
    else
        player_.click_at(p.x, p.y);
}

bool MenuGame::profile_selected(const std::string& name) {
    // Created before the click, so that it counts the message this click causes and not one from
    // an earlier call.
    const NewLogLines asked("MessageScreen constructed: text - Delete " + name + "?");
    click_centred("root/select_user", "delete");
    settle();
    // Any question is answered No, also one about another name, so no profile is lost and the list
    // is on top again for the next step.
    if (top() == "MessageScreen") {
        click_centred("root/message_screen", "no");
        settle();
    }
    return asked.count() == 1;
}

// Gives "" both before start(), when there is no session yet, and while nobody is logged on.
std::string MenuGame::user() const {
    std::shared_ptr<zelvo::kandrel::User> user = session_ ? session_->current_user() : nullptr;
    return user ? user->name() : std::string();
}

}  // namespace kandrel::test
