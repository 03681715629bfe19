#pragma once
// Reads a number where the player sees it: the expected text drawn in the control's own font and
// colour, looked for in the window's frame at the control's place.
#include <cstdint>
#include <string>
#include <vector>

#include "framework/plinth/Point.h"

namespace kandrel::test {

class GamePlayer;

struct HudText {
    // The skin keys of the font and of the element whose "color" the text takes (empty: black).
    std::string font;
    std::string color_key;
    // Where the text's top edge is, centred on this x, in window coordinates.
    zelvo::plinth::Point centre_top;
};

// Whether the frame shows the text at the place, give or take a few pixels: every pixel the
// text's glyphs cover fully has the glyphs' colour there.
bool ShowsText(const std::vector<uint32_t>& frame, const HudText& where, const std::string& text);

// The HUD numbers of a level and of the map, at the skin's places.
HudText GameStatText(const std::string& which);  // "gold_text" or "points_text"
HudText LivesText();
HudText DeadLimitText();
HudText NavigatorText(const std::string& which);
// The count on the n-th bonus button, centred in the button's click area.
HudText BonusCountText(int button);
// The centre of the n-th bonus button's click area.
zelvo::plinth::Point BonusButtonCentre(int button);

}  // namespace kandrel::test
