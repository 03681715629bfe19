/*
 * Supplies level tests with a complete skin built in code: solid pictures, font names, and the
 * skin and text XML. Constructing a LevelSkin runs four independent static functions and hands
 * their results to the HudSkin it keeps, so a test needs nothing more than to declare one ahead of
 * its game. The parts are tied together by name: a picture's key follows the path of its element
 * in the XML, as with the stars, where key and element both end in t0 to t3. A picture or element
 * renamed on one side has to be renamed on the other.
 */
#pragma once
// Everything a level's scene reads from the skin, as small solid pictures: the cell skin "test"
// with sizes "test_size" (cells of 40 x 30, no gap), the HUD's controls, the clearing gauge
// (back 20 x 40), the stars and the blinks (one 2 x 2 cel playing for 0.1 s each), the red fairy.
#include <string>
#include <vector>

#include "game/controls/hud_skin.h"

namespace kandrel::test {

class LevelSkin {
public:
    // The same 20 x 40 is written out as the dimensions of remove_spec_cell_progress in SkinXml,
    // so a change here has to be made there too.
    static constexpr int kGaugeWidth = 20;
    static constexpr int kGaugeHeight = 40;
    // Fill and back differ in colour, so a single pixel of the gauge shows which of the two is
    // drawn there.
    static constexpr uint32_t kFill = 0xFF00FF00u;
    static constexpr uint32_t kBack = 0xFF000080u;

    // The four calls may run in any order, as none of them depends on another.
    LevelSkin() : skin_(Pictures(), Fonts(), SkinXml(), TextsXml()) {}

    // The parts of the skin, for a pack that adds to it.
    static std::vector<HudSkin::Picture> Pictures() {
        std::vector<HudSkin::Picture> pictures;
        static const char* const states[] = {"normal", "ill", "dead"};
        for (int kind = 0; kind < 8; ++kind) {
            for (int state = 0; state < 3; ++state) {
                // Kind and state both go into the colour, so the 24 pictures all differ. Kind 0
                // dead gives 0xFF101012 and kind 7 normal gives 0xFF808080. The key counts kinds
                // from one, so kind 0 is cell_type_1.
                pictures.push_back(
                    {"root/cell_skin/test/cell_type_" + std::to_string(kind + 1) + "/" + states[state], 40,
                     30, 0xFF000000u | static_cast<uint32_t>(0x101010 * (kind + 1) + state)});
            }
        }
        // Grass has a single picture, outside the "test" folder and without states.
        pictures.push_back({"root/cell_skin/cell_type_grass", 40, 30, 0xFF30C030u});
        for (const char* small : {"selection_up", "selection_down", "cut/selection_up", "cut/selection_down",
                                  "weed", "web", "ice", "butterfly"})
            pictures.push_back({std::string("root/cell_skin/test_size/") + small, 2, 2, 0xFFE0E0E0u});
        pictures.push_back({"root/butterfly/gold", 6, 4, 0xFFFFD700u});
        for (int look = 0; look < 4; ++look) {
            // The suffix is the cel's name within its star, "/t0" to "/t3", and has to match the
            // elements that Stars() writes.
            const std::string t = "/t" + std::to_string(look);
            // Border and centre are 44 x 34, four pixels more each way than a 40 x 30 cell.
            pictures.push_back({"root/border_and_shadow_" + std::to_string(look), 44, 34, 0x80000000u});
            pictures.push_back({"root/center_" + std::to_string(look), 44, 34, 0xFF404040u});
            for (const char* star : {"root/main_menu/cursor_menu_star", "root/explosion",
                                     "root/web_highlight", "root/weed_highlight", "root/gather_effect",
                                     "root/gold_star", "root/level_complete_effect_star"})
                pictures.push_back({star + t, 2, 2, 0xFFFFFF80u});
        }
        pictures.push_back({"root/dead_limit_control/spider", 16, 9, 0xFF0000FFu});
        pictures.push_back({"root/game_stat/points_back", 14, 7, 0xFF0000FFu});
        pictures.push_back({"root/game_stat/gold_back", 14, 7, 0xFF808080u});
        pictures.push_back({"root/lives_control/life_back", 24, 9, 0xFF808080u});
        pictures.push_back({"root/lives_control/heart", 4, 4, 0xFF00FF00u, 2});
        pictures.push_back({"root/gathered_flowers_control/star_path", 5, 1, 0xFF000001u});
        pictures.push_back({"root/buyers/comb_path", 5, 5, 0xFF000001u});
        pictures.push_back({"root/buyers/gold_path", 5, 5, 0xFF000001u});
        pictures.push_back({"root/gathered_flowers_control/back", kGaugeWidth, kGaugeHeight, kBack});
        pictures.push_back({"root/gathered_flowers_control/fill", kGaugeWidth, kGaugeHeight, kFill});
        // Fully transparent, so the front layer leaves the colours of the fill and the back
        // readable.
        pictures.push_back({"root/gathered_flowers_control/fore", kGaugeWidth, kGaugeHeight, 0x00000000u});
        // The fairy of the fairy level, built with the level.
        pictures.push_back({"root/fairy/stand/red", 10, 10, 0xFF0000A0u, 2});
        pictures.push_back({"root/fairy/fly/red", 10, 10, 0xFFA000A0u, 2});
        // These keys count from one, bind_1 to bind_6, unlike the buyers further down, which count
        // from zero.
        for (int n = 1; n <= 6; ++n)
            pictures.push_back({"root/fairy/bind_" + std::to_string(n), 2, 2, 0xFFF00000u});
        pictures.push_back({"root/bouquets/roll", 12, 30, 0xFF806040u});
        pictures.push_back({"root/buyers/gold", 4, 3, 0xFFFFD700u});
        pictures.push_back({"root/tooltips/buyer_baloon", 6, 5, 0xFF101010u});
        // The number shifts the colour, so buyers can be told apart by a pixel: buyer_0 is
        // 0xFFC00000 and buyer_4 is 0xFFC00400.
        for (int buyer = 0; buyer < 5; ++buyer)
            pictures.push_back(
                {"root/buyers/buyer_" + std::to_string(buyer), 6, 6, 0xFFC00000u + 0x100u * buyer});
        pictures.push_back({"root/global_map/map_navigator/bar", 2, 2, 0xFF204020u});
        return pictures;
    }

    static std::vector<std::string> Fonts() {
        return {"root/float_points/font", "root/dead_limit_control/font", "root/fonts/game_stat",
                "root/lives_control/font", "root/level_complete_text/font", "root/buyers/font",
                // The map a survival level plays over: its menu button and navigator.
                "root/button/normal/font",
                // The survival level's clock.
                "root/time/font"};
    }

    // Writes the timing for the same seven stars whose pictures are listed in Pictures(). A star
    // added to one list needs its entry in the other.
    static std::string Stars() {
        std::string cels;
        // Gives four elements, t0 to t3, of 0.1 seconds each, shared by all the stars.
        for (int look = 0; look < 4; ++look) cels += "<t" + std::to_string(look) + " play_time=\"0.1\"/>";
        // This star sits inside main_menu because its picture key does; the others hang directly
        // under the root.
        std::string xml = "<main_menu><cursor_menu_star>" + cels + "</cursor_menu_star></main_menu>";
        for (const char* star : {"explosion", "web_highlight", "weed_highlight", "gather_effect", "gold_star",
                                 "level_complete_effect_star"})
            xml += std::string("<") + star + ">" + cels + "</" + star + ">";
        return xml;
    }

    static std::string SkinXml() {
        // The numbers agree with the pictures: cells of 40 x 30, a roll of 12 x 30 and buyers of 6
        // x 6. The three buyer places start at 2, 12 and 22, so the last ends at 28, inside the
        // roll's 30.
        return "<root><cell_skin><test_size><cell dimensions=\"40 30\" offset=\"0 "
               "0\"/></test_size></cell_skin>"
               "<combs scale=\"0.5\"/><butterfly><gold offset=\"3 -2\"/></butterfly>"
               "<bouquets position=\"600 0\" dimensions=\"12 30\"><buyer_1 position=\"3 2\" dimensions=\"6 "
               "6\"/>"
               "<buyer_2 position=\"3 12\" dimensions=\"6 6\"/><buyer_3 position=\"3 22\" dimensions=\"6 "
               "6\"/>"
               "<gold_target position=\"700 20\"/><gold_start offset=\"1 30\"/></bouquets>"
               "<dead_limit_control position=\"10 10\" dimensions=\"16 9\"><tooltip_area dimensions=\"16 "
               "9\"/>"
               "<numbers position=\"8 2\" color=\"255 255 0\"/></dead_limit_control>"
               "<game_stat position=\"0 0\" dimensions=\"30 16\"/>"
               "<lives_control position=\"0 20\" dimensions=\"24 9\"><heart play_time=\"0.2\" loop=\"true\"/>"
               "</lives_control>"
               "<back_board position=\"0 0\" dimensions=\"800 600\"/>"
               "<remove_spec_cell_progress position=\"20 132\" dimensions=\"20 40\">"
               "<flower_image dimensions=\"10 10\"/></remove_spec_cell_progress>"
               "<fairy position=\"300 50\" dimensions=\"40 30\"><stand><red play_time=\"0.4\" "
               "loop=\"true\"/></stand>"
               "<fly><red play_time=\"0.5\"/></fly></fairy>" +
               Stars() + "</root>";
    }

    static std::string TextsXml() {
        // The buyer hints are a bare 1, 2 and 3, so a test can tell by the text which one is
        // showing. The names between percent signs are placeholders and must keep their spelling.
        return "<root><tooltips clear_web_hint=\"%left% webs\" clear_weed_hint=\"%left% weeds\" "
               "bouquet_order=\"12\" "
               "bouquet_comb_hint=\"1\" bouquet_order_hint=\"2\" bouquet_gold_hint=\"3%gold%\"/></root>";
    }

private:
    // Held for as long as the LevelSkin lives, so the object has to outlast whatever reads the
    // skin.
    HudSkin skin_;
};

}  // namespace kandrel::test
