#include "gallery/lesson_places.h"

#include <algorithm>
#include <functional>
#include <optional>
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

bool Lit(const Plinth::MemoryImage& veil, int i) {
    return (const_cast<Plinth::MemoryImage&>(veil).GetPixels()[i] >> 24) <= kLitAlpha;
}

// The boxes of the veil's holes.
std::vector<Box> Holes(const Plinth::MemoryImage& veil) {
    const int width = veil.GetWidth(), height = veil.GetHeight();
    const auto lit = [&](int i) { return Lit(veil, i); };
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

// What a control's own drawing paints over a box of the window.
class Probe {
public:
    // The box's pixels, row by row.
    const uint32_t* draw(Control& control, const Box& box) {
        image_.Allocate(box.w, box.h);
        image_.ClearPixels();
        Plinth::Graphics g(&image_);
        const zelvo::plinth::Point at = control.absolute_position();
        g.MoveOrigin(at.x - box.x, at.y - box.y);
        control.draw(g);
        return image_.GetPixels();
    }

    // Whether the drawing shows anywhere in the box.
    bool draws_in(Control& control, const Box& box) {
        const uint32_t* pixels = draw(control, box);
        return std::any_of(pixels, pixels + static_cast<size_t>(box.w) * box.h, Solid);
    }

    static bool Solid(uint32_t pixel) { return (pixel >> 24) >= kSolidAlpha; }

private:
    Plinth::MemoryImage image_;
};

// Pixels of a box of the window, each marked or not.
class Marks {
public:
    explicit Marks(const Box& box) : box_(box), marked_(static_cast<size_t>(box.w) * box.h, 0) {}

    // The pixels where a drawing of the box (row by row) shows.
    void mark_drawn(const uint32_t* pixels) {
        for (size_t i = 0; i < marked_.size(); ++i)
            if (Probe::Solid(pixels[i])) marked_[i] = 1;
    }
    void mark(const Box& box) {
        for (int y = std::max(box.y, box_.y); y < std::min(box.bottom(), box_.bottom()); ++y)
            for (int x = std::max(box.x, box_.x); x < std::min(box.right(), box_.right()); ++x)
                marked_[index(x, y)] = 1;
    }
    bool marked(int x, int y) const { return box_.contains({x, y, 1, 1}) && marked_[index(x, y)]; }
    const Box& box() const { return box_; }

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y - box_.y) * box_.w + x - box_.x; }

    Box box_;
    std::vector<char> marked_;
};

// The pixels of a lit place that show what the lesson explains: lit by the veil and drawn on by
// a control.
class ShownPixels {
public:
    ShownPixels(const Plinth::MemoryImage& veil, const Box& box) : veil_(veil), drawn_(box) {}

    void add(const uint32_t* pixels) { drawn_.mark_drawn(pixels); }

    int count_under(const Marks& cover) const {
        int count = 0;
        const Box& box = drawn_.box();
        for (int y = box.y; y < box.bottom(); ++y)
            for (int x = box.x; x < box.right(); ++x)
                if (shown(x, y) && cover.marked(x, y)) ++count;
        return count;
    }
    int count_of(const std::vector<zelvo::plinth::Point>& points) const {
        return static_cast<int>(std::count_if(
            points.begin(), points.end(), [&](const zelvo::plinth::Point& p) { return shown(p.x, p.y); }));
    }

private:
    bool shown(int x, int y) const { return drawn_.marked(x, y) && Lit(veil_, y * veil_.GetWidth() + x); }

    const Plinth::MemoryImage& veil_;
    Marks drawn_;
};

// The tooltip the control belongs to (itself, or the one framing it), or null.
Tooltip* FramingTooltip(Control& control) {
    for (Control* c = &control; c; c = c->parent())
        if (auto* tip = dynamic_cast<Tooltip*>(c)) return tip;
    return nullptr;
}

bool IsLessonBalloon(const Tooltip& tip) {
    return dynamic_cast<zelvo::kandrel::ImageWithTextControl*>(tip.content()) != nullptr;
}

// The balloon's frame as the player sees it: a body, and a tail in the corner it points from.
// The body is the box of what the frame draws outside that corner; the tail, what it draws there
// past the body. A frame without a tail is body up to its corners.
class BalloonShape {
public:
    BalloonShape(Tooltip& balloon, Probe& probe) {
        const zelvo::plinth::Point at = balloon.absolute_position();
        const zelvo::plinth::Point size = balloon.size();
        const Box frame{at.x, at.y, size.x, size.y};
        const uint32_t* pixels = probe.draw(balloon, frame);
        const Box corner = TailCorner(balloon);
        const auto solid = [&](int x, int y) {
            return Probe::Solid(pixels[(y - frame.y) * frame.w + x - frame.x]);
        };
        for (int y = frame.y; y < frame.bottom(); ++y)
            for (int x = frame.x; x < frame.right(); ++x)
                if (solid(x, y) && !corner.contains({x, y, 1, 1}))
                    body_ = body_.empty() ? Box{x, y, 1, 1} : Joined(body_, {x, y, 1, 1});
        for (int y = corner.y; y < corner.bottom(); ++y)
            for (int x = corner.x; x < corner.right(); ++x)
                if (solid(x, y) && !body_.contains({x, y, 1, 1})) tail_.push_back({x, y});
    }

    const Box& body() const { return body_; }
    // The tail's pixels in the window.
    const std::vector<zelvo::plinth::Point>& tail() const { return tail_; }

private:
    // The frame's corner box at the point the balloon points at, by its flips.
    static Box TailCorner(const Tooltip& balloon) {
        const zelvo::plinth::Point at = balloon.absolute_position();
        const zelvo::plinth::Point size = balloon.size();
        const bool left = balloon.is_flipped_horizontally(), top = balloon.is_flipped_vertically();
        const int w = left ? balloon.border_left() : balloon.border_right();
        const int h = top ? balloon.border_top() : balloon.border_bottom();
        return {left ? at.x : at.x + size.x - w, top ? at.y : at.y + size.y - h, w, h};
    }

    Box body_;
    std::vector<zelvo::plinth::Point> tail_;
};

// The point the balloon is placed to point at, by its flips.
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
    for (const Box& hole : Holes(*veil)) places.push_back({hole, ""});
    Tooltip* balloon = nullptr;
    ForEachShownControl(game, [&](Control& control) {
        auto* tip = dynamic_cast<Tooltip*>(&control);
        if (tip && IsLessonBalloon(*tip)) balloon = tip;
    });
    LitPlace* pointed = balloon ? PointedAt(places, *balloon) : nullptr;
    std::optional<ShownPixels> shown;
    if (pointed) shown.emplace(*veil, pointed->box);
    std::vector<Control*> held;
    Probe probe;
    // In painting order: the last control drawn in a place is the one seen there.
    ForEachShownControl(game, [&](Control& control) {
        if (balloon && FramingTooltip(control) == balloon) {
            if (&control != balloon) held.push_back(&control);
            return;
        }
        if (WindowSized(control)) return;
        for (LitPlace& place : places)
            if (probe.draws_in(control, place.box))
                place.shown = ClassName(typeid(control)) + " " + control.skin_path();
        if (shown) shown->add(probe.draw(control, pointed->box));
    });
    if (shown) {
        pointed->pointed = true;
        const BalloonShape shape(*balloon, probe);
        // What the balloon holds is body too.
        Marks body(pointed->box);
        body.mark(shape.body());
        for (Control* control : held) body.mark_drawn(probe.draw(*control, pointed->box));
        pointed->under_body = shown->count_under(body);
        pointed->under_tail = shown->count_of(shape.tail());
        pointed->tail_pixels = static_cast<int>(shape.tail().size());
    }
    return places;
}

std::vector<std::string> LessonFaults(const std::vector<LitPlace>& places) {
    std::vector<std::string> faults;
    for (const LitPlace& place : places) {
        const std::string lit = "the lesson lights " + place.box.str();
        if (place.shown.empty()) faults.push_back(lit + ", where no control shows");
        if (!place.pointed) continue;
        const std::string of = " (" + place.shown + ")";
        if (place.under_body > 0)
            faults.push_back(lit + " and its balloon's body covers " + std::to_string(place.under_body) +
                             " pixels of what shows there" + of);
        if (place.tail_pixels == 0)
            faults.push_back(lit + " and its balloon has no tail to point at it" + of);
        // A tail that points comes from outside: most of it lies off what it points at.
        else if (2 * place.under_tail > place.tail_pixels)
            faults.push_back(lit + " and its balloon's tail lies over it (" +
                             std::to_string(place.under_tail) + " of its " +
                             std::to_string(place.tail_pixels) + " pixels) instead of pointing at it" + of);
    }
    return faults;
}

}  // namespace kandrel::test
