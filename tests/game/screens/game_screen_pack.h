#pragma once
// The skin a level's game screen plays under on the headless game application: the levels'
// test skin with the game screen, its menus, the result screens and the map below, on an
// 800 x 600 window. A scenario adds its own pictures, fonts, skin and texts to it.
#include <string>
#include <vector>

#include "framework/plinth/SkinSettings.h"
#include "game/app/App.h"
#include "game/board/CellGrid.h"
#include "game/controls/hud_skin.h"
#include "game/levels/level_skin.h"
#include "support/board_picture.h"
#include "support/framework_app.h"

namespace kandrel::test::game_screen_pack {

// The levels file's "cells" of a board picture: each cell's flags.
inline std::string BoardCells(const char* picture) {
    const zelvo::kandrel::CellGrid grid = GridFromPicture(picture);
    std::string cells;
    for (int r = 0; r < grid.height(); ++r) {
        for (int c = 0; c < grid.width(); ++c)
            cells += (cells.empty() ? "" : ",") + std::to_string(grid.at(c, r).flags());
    }
    return cells;
}

inline std::string ResultSkin(const std::string& prefix, const char* headers) {
    return "<" + prefix + " position=\"0 0\" dimensions=\"400 300\">" + headers +
           "<table position=\"20 40\"><row height=\"10\"/><col_0 width=\"100\"/><col_1 width=\"60\"/></table>"
           "<ok position=\"180 260\"/></" +
           prefix + ">";
}

// One shelf of the shop: its picture at the left, its two numbers beside it and its buy and
// sell buttons at the right.
inline std::string ShopShelfXml(const std::string& kind, int y) {
    return "<" + kind + " position=\"20 " + std::to_string(y) +
           "\" dimensions=\"360 40\"><image position=\"0 0\"/><count_text position=\"50 0\"/>"
           "<price_text position=\"50 20\"/><buy position=\"200 0\" dimensions=\"40 30\"/>"
           "<sell position=\"250 0\" dimensions=\"40 30\"/></" +
           kind + ">";
}

// The shop, 400 x 300 at (100, 50): the gold at (20, 20), apply and cancel at the bottom, and
// three shelves 50 apart from y = 80.
inline std::string ShopScreenXml() {
    return "<shop_screen position=\"100 50\" dimensions=\"400 300\"><money position=\"20 20\"/>"
           "<ok position=\"100 250\"/><cancel position=\"300 250\"/>" +
           ShopShelfXml("cut", 80) + ShopShelfXml("heal_all_ill", 130) + ShopShelfXml("heal_all", 180) +
           "</shop_screen>";
}

inline std::vector<HudSkin::Picture> Pictures(std::vector<HudSkin::Picture> more = {}) {
    std::vector<HudSkin::Picture> pictures = LevelSkin::Pictures();
    pictures.push_back({"root/game/decor", 4, 4, 0xFF102030u});
    // The map under the game: the opening location, the first one it opens, the dialogue's balloon.
    for (const char* location : {"prehistory", "meadow"})
        pictures.push_back({std::string("root/global_map/locations/") + location, 4, 4, 0xFF406040u});
    pictures.push_back({"root/tooltips/baloon", 4, 4, 0xFF303030u});
    pictures.insert(pictures.end(), more.begin(), more.end());
    return pictures;
}

inline std::vector<std::string> Fonts(std::vector<std::string> more = {}) {
    std::vector<std::string> fonts = LevelSkin::Fonts();
    for (const char* font :
         {"root/fonts/headers", "root/level_stat/table/font", "root/level_failed/table/font",
          "root/game_over/table/font", "root/pause_screen/font", "root/message_screen/font",
          "root/start_location/font", "root/tooltips/baloon/font"})
        fonts.push_back(font);
    fonts.insert(fonts.end(), more.begin(), more.end());
    return fonts;
}

// `more` goes inside the skin's root.
inline std::string SkinXml(const std::string& more = "") {
    std::string xml = LevelSkin::SkinXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<game position=\"0 0\" dimensions=\"800 600\"><menu_button position=\"700 560\" dimensions=\"80 "
           "30\"><menu position=\"40 0\"/></menu_button></game>"
           "<button><normal normal=\"255 255 255\" active=\"255 255 0\" disabled=\"128 128 128\"/></button>"
           "<game_menu position=\"0 0\" dimensions=\"200 200\"><exit_game position=\"100 20\"/>"
           "<options position=\"100 60\"/><cancel position=\"100 100\"/></game_menu>"
           "<message_screen position=\"0 0\" dimensions=\"300 200\"><text position=\"10 10\" "
           "dimensions=\"280 100\"/></message_screen>"
           "<global_map position=\"0 0\" dimensions=\"800 600\"><locations><prehistory position=\"100 100\"/>"
           "<meadow position=\"300 200\"/><brook position=\"500 200\"/><swamp position=\"700 560\"/><bog "
           "position=\"500 400\"/>"
           "</locations></global_map>"
           "<tooltips><baloon><padding left=\"10\" top=\"10\" right=\"10\" "
           "bottom=\"10\"/></baloon></tooltips>"
           "<start_location position=\"80 90\" dimensions=\"640 430\"><ok position=\"300 370\"/>"
           "<yes position=\"140 370\"/><no position=\"380 370\"/></start_location>"
           "<below position=\"0 0\" dimensions=\"800 "
           "600\"/>" +
           ResultSkin("level_stat", "<header position=\"200 10\"/>") +
           ResultSkin("level_failed", "<header_1 position=\"200 10\"/><header_2 position=\"200 20\"/>") +
           ResultSkin("game_over", "<header position=\"200 10\"/>") + more + "</root>";
}

// `buttons` goes among the button labels, `more` inside the texts' root.
inline std::string TextsXml(const std::string& buttons = "", const std::string& more = "") {
    std::string xml = LevelSkin::TextsXml();
    xml.erase(xml.rfind("</root>"));
    return xml +
           "<buttons><ok label=\"0\"/><exit_game label=\"1\"/><options_but label=\"2\"/><return label=\"3\"/>"
           "<menu label=\"4\"/>" +
           buttons +
           "</buttons>"
           "<rotate_ill_warning text=\"5\"/>" +
           more + "</root>";
}

// The game's window as its start-up sets it.
inline bool StartApp(zelvo::kandrel::App& app) {
    app.mWidth = 800;
    app.mHeight = 600;
    StartHeadlessApp(app);
    zelvo::plinth::set_screen_size({800, 600});
    return true;
}

}  // namespace kandrel::test::game_screen_pack
