#pragma once
// What one state of the game shows: the window's frame and, for every visible control, where it
// stands, what it draws and where the pointer reaches it. The gallery keeps the frames; the
// layout checks read the rest.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace zelvo::plinth {
class Control;
}

namespace kandrel::test {

class GamePlayer;

// A rectangle of the window, right and bottom edges excluded.
struct Box {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool contains(const Box& other) const {
        return other.x >= x && other.y >= y && other.right() <= right() && other.bottom() <= bottom();
    }
    // Boxes closer than `gap` pixels count as meeting (0: overlapping only).
    bool meets(const Box& other, int gap = 0) const {
        return !empty() && !other.empty() && other.x < right() + gap && x < other.right() + gap &&
               other.y < bottom() + gap && y < other.bottom() + gap;
    }
    std::string str() const;
};

struct ControlShot {
    // The control's class and skin path, to name it in a failure.
    std::string kind;
    std::string skin_path;
    Box bounds;
    // What the control's own drawing paints, unclipped (its children not included).
    Box drawn;
    // The nearest ancestor smaller than the window (the panel or dialogue that holds it), or the
    // window.
    Box holder;
    // The index of that ancestor in `controls`, -1 for the window.
    int holder_index = -1;
    // Its drawing shows text (a text spot, a text button, a text field).
    bool text = false;
    // A push or check button.
    bool button = false;
    // It shows the hand or takes clicks of its own: a button, a location, a pin, a balloon's input.
    bool clickable = false;
    // A framed tooltip or balloon on the top layer.
    bool balloon = false;
    // Input reaches it now (nothing modal above it, not disabled).
    bool active = false;
    // Of the points spread over what it draws, how many the pointer was moved to and at how many
    // the game showed the hand.
    int drawn_points = 0;
    int hit_points = 0;
    // For a balloon: its content's class.
    std::string content_kind;
    // Shown over a modal dialogue it is not part of.
    bool above_modal = false;
    // For a tooltip: the controls it explains (their indices in `controls`).
    std::vector<int> explains;
    // For the map's sparkles, which show the player where the locations are: the points, a few
    // pixels apart, where they are drawn.
    std::vector<std::pair<int, int>> sparkle_points;
};

struct ScreenSnapshot {
    std::string name;
    std::string top_screen;
    // 800 x 600, 0xAARRGGBB.
    std::vector<uint32_t> frame;
    std::vector<ControlShot> controls;
    // Trail stars and flights of the board's effect layers still alive.
    size_t trail_stars = 0;
    size_t flights = 0;
    // What is wrong with the places the lesson on top lights, one line each.
    std::vector<std::string> lesson_faults;
};

constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 600;

ScreenSnapshot TakeSnapshot(const std::string& name, GamePlayer& game);

// Every control shown, in painting order.
void ForEachShownControl(GamePlayer& game, const std::function<void(zelvo::plinth::Control&)>& visit);

// The first control of the class shown; null when none is.
template <class ControlClass>
ControlClass* FindShown(GamePlayer& game) {
    ControlClass* found = nullptr;
    ForEachShownControl(game, [&](zelvo::plinth::Control& control) {
        if (!found) found = dynamic_cast<ControlClass*>(&control);
    });
    return found;
}

struct TrailCount {
    size_t stars = 0;
    size_t flights = 0;
};
// The trail stars and flights alive in the board's effect layers.
TrailCount CountTrails(GamePlayer& game);

}  // namespace kandrel::test
