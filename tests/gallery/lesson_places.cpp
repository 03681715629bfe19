#include "gallery/lesson_places.h"

#include <algorithm>
#include <typeinfo>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/Tooltip.h"
#include "game/controls/ImageWithTextControl.h"
#include "game/tutorial/TutorialBouquetsScreen.h"
#include "game/tutorial/TutorialFirstScreen.h"
#include "game/tutorial/TutorialSimpleScreen.h"
#include "game_player.h"
#include "support/framework_app.h"

namespace kandrel::test {

namespace {

using zelvo::plinth::Control;
using zelvo::plinth::Tooltip;

// The veil is black at alpha 125: a pixel cut to less than half of that is lit.
constexpr uint32_t kLitAlpha = 62;
// The pieces of one cut-out (a flower's petals, a comb's cells) lie at most this far apart.
constexpr int kPieceGap = 4;
// A pixel at least this opaque is something the player sees.
constexpr uint32_t kSolidAlpha = 128;

const Plinth::MemoryImage* LessonVeil(GamePlayer& game) {
    using namespace zelvo::kandrel;
    if (auto* lesson = game.top_as<TutorialSimpleScreen>()) return lesson->overlay();
    if (auto* lesson = game.top_as<TutorialFirstScreen>()) return &lesson->overlay();
    if (auto* lesson = game.top_as<TutorialBouquetsScreen>()) return &lesson->overlay();
    return nullptr;
}

Box Joined(const Box& a, const Box& b) {
    const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    return {x, y, std::max(a.right(), b.right()) - x, std::max(a.bottom(), b.bottom()) - y};
}

// Boxes that meet become one, until none do.
void JoinNeighbours(std::vector<Box>& boxes) {
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < boxes.size() && !joined; ++i)
            for (size_t j = i + 1; j < boxes.size() && !joined; ++j)
                if (boxes[i].meets(boxes[j], kPieceGap)) {
                    boxes[i] = Joined(boxes[i], boxes[j]);
                    boxes.erase(boxes.begin() + static_cast<long>(j));
                    joined = true;
                }
    }
}

// The boxes of the veil's holes.
std::vector<Box> Holes(const Plinth::MemoryImage& veil) {
    const int width = veil.GetWidth(), height = veil.GetHeight();
    const uint32_t* pixels = const_cast<Plinth::MemoryImage&>(veil).GetPixels();
    const auto lit = [&](int i) { return (pixels[i] >> 24) <= kLitAlpha; };
    std::vector<char> seen(static_cast<size_t>(width) * height, 0);
    std::vector<Box> boxes;
    std::vector<int> todo;
    for (int start = 0; start < width * height; ++start) {
        if (seen[start] || !lit(start)) continue;
        seen[start] = 1;
        todo.push_back(start);
        Box box{start % width, start / width, 1, 1};
        while (!todo.empty()) {
            const int i = todo.back();
            todo.pop_back();
            const int x = i % width, y = i / width;
            box = Joined(box, {x, y, 1, 1});
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                const int nx = x + dx, ny = y + dy;
                if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                const int n = ny * width + nx;
                if (seen[n] || !lit(n)) continue;
                seen[n] = 1;
                todo.push_back(n);
            }
        }
        boxes.push_back(box);
    }
    JoinNeighbours(boxes);
    return boxes;
}

// The tooltip the control belongs to (itself, or the one framing it), or null.
Tooltip* FramingTooltip(Control& control) {
    for (Control* c = &control; c; c = c->parent())
        if (auto* tip = dynamic_cast<Tooltip*>(c)) return tip;
    return nullptr;
}

bool IsLessonBalloon(const Tooltip& tip) {
    return dynamic_cast<zelvo::kandrel::ImageWithTextControl*>(tip.content()) != nullptr;
}

// The frame's corner at the point the balloon points at: its tail, not its body.
bool InTail(const Tooltip& balloon, int x, int y) {
    const zelvo::plinth::Point at = balloon.absolute_position();
    const zelvo::plinth::Point size = balloon.size();
    const bool left = balloon.is_flipped_horizontally(), top = balloon.is_flipped_vertically();
    const int w = left ? balloon.border_left() : balloon.border_right();
    const int h = top ? balloon.border_top() : balloon.border_bottom();
    const Box corner{left ? at.x : at.x + size.x - w, top ? at.y : at.y + size.y - h, w, h};
    return corner.contains({x, y, 1, 1});
}

class Probe {
public:
    // Whether the control's own drawing shows anywhere in the window's box.
    bool draws_in(Control& control, const Box& box) {
        image_.Allocate(box.w, box.h);
        image_.ClearPixels();
        Plinth::Graphics g(&image_);
        const zelvo::plinth::Point at = control.absolute_position();
        g.MoveOrigin(at.x - box.x, at.y - box.y);
        control.draw(g);
        const uint32_t* pixels = image_.GetPixels();
        return std::any_of(pixels, pixels + static_cast<size_t>(box.w) * box.h,
                           [](uint32_t p) { return (p >> 24) >= kSolidAlpha; });
    }

private:
    Plinth::MemoryImage image_;
};

// The point the balloon's tail ends at, by its flips.
zelvo::plinth::Point TailPoint(const Tooltip& balloon) {
    const zelvo::plinth::Point at = balloon.absolute_position();
    const zelvo::plinth::Point size = balloon.size();
    return {balloon.is_flipped_horizontally() ? at.x + balloon.border_left() / 2
                                              : at.x + size.x - balloon.border_right() / 2,
            balloon.is_flipped_vertically() ? at.y : at.y + size.y};
}

int DistanceSquared(const Box& box, zelvo::plinth::Point p) {
    const int dx = std::max({box.x - p.x, 0, p.x - box.right()});
    const int dy = std::max({box.y - p.y, 0, p.y - box.bottom()});
    return dx * dx + dy * dy;
}

// The place nearest to where the balloon points: what it explains.
LitPlace* PointedAt(std::vector<LitPlace>& places, const Tooltip& balloon) {
    const zelvo::plinth::Point tip = TailPoint(balloon);
    LitPlace* nearest = nullptr;
    for (LitPlace& place : places)
        if (!nearest || DistanceSquared(place.box, tip) < DistanceSquared(nearest->box, tip))
            nearest = &place;
    return nearest;
}

bool WindowSized(const Control& control) {
    const zelvo::plinth::Point size = control.size();
    return size.x >= kWindowWidth && size.y >= kWindowHeight;
}

}  // namespace

std::vector<LitPlace> FindLitPlaces(GamePlayer& game) {
    const Plinth::MemoryImage* veil = LessonVeil(game);
    if (!veil) return {};
    std::vector<LitPlace> places;
    for (const Box& hole : Holes(*veil)) places.push_back({hole, "", false});
    Tooltip* balloon = nullptr;
    ForEachShownControl(game, [&](Control& control) {
        auto* tip = dynamic_cast<Tooltip*>(&control);
        if (tip && IsLessonBalloon(*tip)) balloon = tip;
    });
    LitPlace* pointed = balloon ? PointedAt(places, *balloon) : nullptr;
    Probe probe;
    // In painting order: the last control drawn in a place is the one seen there.
    ForEachShownControl(game, [&](Control& control) {
        if (balloon && FramingTooltip(control) == balloon) {
            if (!pointed) return;
            const Box centre{pointed->box.x + pointed->box.w / 2, pointed->box.y + pointed->box.h / 2, 1, 1};
            if (!InTail(*balloon, centre.x, centre.y) && probe.draws_in(control, centre))
                pointed->covered = true;
            return;
        }
        if (WindowSized(control)) return;
        for (LitPlace& place : places)
            if (probe.draws_in(control, place.box))
                place.shown = ClassName(typeid(control)) + " " + control.skin_path();
    });
    return places;
}

std::vector<std::string> LessonFaults(const std::vector<LitPlace>& places) {
    std::vector<std::string> faults;
    for (const LitPlace& place : places) {
        const std::string lit = "the lesson lights " + place.box.str();
        if (place.shown.empty()) faults.push_back(lit + ", where no control shows");
        if (place.covered)
            faults.push_back(lit + " and its balloon covers the centre of it (of " + place.shown + ")");
    }
    return faults;
}

}  // namespace kandrel::test
