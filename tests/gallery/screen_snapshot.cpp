#include "gallery/screen_snapshot.h"

#include <algorithm>
#include <map>
#include <memory>
#include <typeinfo>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/BasicButton.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Tooltip.h"
#include "game/board/animations/FlyFlowersVisualizer.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/controls/SelectBonusControl.h"
#include "game/screens/GlobalMapHighlight.h"
#include "gallery/lesson_places.h"
#include "framework/plinth/Point.h"
#include "game_player.h"
#include "support/framework_app.h"

namespace kandrel::test {

namespace {

// Drawing beyond a control's bounds is caught this far out.
constexpr int kMargin = 400;
constexpr int kCanvasWidth = kWindowWidth + 2 * kMargin;
constexpr int kCanvasHeight = kWindowHeight + 2 * kMargin;
// The pointer is tried at every few pixels of what a clickable control draws.
constexpr int kProbeStep = 3;
// A pixel at least this opaque is something the player sees and aims at.
constexpr uint32_t kSolidAlpha = 128;
// Points of a clickable control the pointer is moved to, spread over what it draws.
constexpr size_t kProbesPerControl = 12;
// The cursor the game shows over what takes a click.
constexpr int kHandCursor = 1;
// Overlays shown over overlays (a balloon's input over its frame) this deep at most.
constexpr int kOverlayHops = 4;

Box Clamp(const Box& b, const Box& to) {
    const int x = std::max(b.x, to.x), y = std::max(b.y, to.y);
    const int r = std::min(b.right(), to.right()), bottom = std::min(b.bottom(), to.bottom());
    return {x, y, std::max(0, r - x), std::max(0, bottom - y)};
}

// Every control is drawn alone onto one canvas larger than the window by a margin on each side.
class Canvas {
public:
    Canvas() {
        image_.Allocate(kCanvasWidth, kCanvasHeight);
        image_.ClearPixels();
    }

    // The window box of what the control's own drawing paints, unclipped.
    Box draw(zelvo::plinth::Control& control, const Box& bounds) {
        // Drawing far from the control is out of reach of the scan and of the window alike; it is
        // clipped away too, or it would stay on the canvas beyond what `clear` wipes and be taken
        // for the next control's drawing.
        scanned_ =
            Clamp({bounds.x - kMargin, bounds.y - kMargin, bounds.w + 2 * kMargin, bounds.h + 2 * kMargin},
                  {-kMargin, -kMargin, kCanvasWidth, kCanvasHeight});
        Plinth::Graphics g(&image_);
        g.ClipTo(scanned_.x + kMargin, scanned_.y + kMargin, scanned_.w, scanned_.h);
        g.MoveOrigin(kMargin + bounds.x, kMargin + bounds.y);
        control.draw(g);
        int left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
        for (int y = scanned_.y; y < scanned_.bottom(); ++y) {
            const uint32_t* row = image_.GetPixels() + (y + kMargin) * kCanvasWidth + kMargin;
            for (int x = scanned_.x; x < scanned_.right(); ++x) {
                if (row[x] == 0) continue;
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
        }
        if (left > right) return {};
        return {left, top, right - left, bottom - top};
    }

    bool solid(int x, int y) {
        return (image_.GetPixels()[(y + kMargin) * kCanvasWidth + x + kMargin] >> 24) >= kSolidAlpha;
    }

    void clear() {
        for (int y = scanned_.y; y < scanned_.bottom(); ++y) {
            uint32_t* row = image_.GetPixels() + (y + kMargin) * kCanvasWidth + kMargin;
            std::fill(row + scanned_.x, row + scanned_.right(), 0u);
        }
    }

private:
    Plinth::MemoryImage image_;
    Box scanned_;
};

void AddTrails(zelvo::plinth::Control& control, TrailCount& count) {
    if (auto* layer = dynamic_cast<zelvo::kandrel::FlyFlowersEffectLayer*>(&control)) {
        for (const zelvo::kandrel::FlyFlowersVisualizer* v : layer->visualizers()) {
            count.stars += v->star_count();
            count.flights += v->flight_count();
        }
    }
}

void VisitShown(Plinth::Widget* widget, const std::function<void(zelvo::plinth::Control&)>& visit) {
    if (!widget->mVisible) return;
    if (zelvo::plinth::Control* control = zelvo::plinth::Control::of_widget(widget)) visit(*control);
    for (Plinth::Widget* child : widget->mChildren) VisitShown(child, visit);
}

class Walker {
public:
    Walker(ScreenSnapshot& shot, GamePlayer& game)
        : shot_(shot), game_(game), widgets_(*game.app().mWidgetManager) {}

    void walk() {
        // Below a modal widget the pointer reaches nothing.
        bool active = widgets_.mModalWidget == nullptr;
        // A modal dialogue, not a whole screen, is what a balloon must stay below.
        const Plinth::Widget* dialog = widgets_.mModalWidget;
        if (dialog && dialog->mWidth >= kWindowWidth && dialog->mHeight >= kWindowHeight) dialog = nullptr;
        for (Plinth::Widget* child : widgets_.mChildren) {
            // A dialogue's own hint lies within it, pointing at one of its buttons, and was shown
            // for it: a balloon left up for a screen below, or shown for none, is over it.
            const bool within = dialog != nullptr && child->mX >= dialog->mX && child->mY >= dialog->mY &&
                                child->mX + child->mWidth <= dialog->mX + dialog->mWidth &&
                                child->mY + child->mHeight <= dialog->mY + dialog->mHeight;
            const bool own = within && layer_shown_for(child) == dialog;
            above_modal_ = active && dialog != nullptr && child != dialog && !own;
            if (child == widgets_.mModalWidget) active = true;
            visit(child, -1, active);
        }
        // Before the pointer moves: moving it may close a tooltip and free its controls.
        link_tooltips();
        probe_all();
    }

private:
    // The top-level widget holding the widget; null when it is on no layer.
    Plinth::Widget* layer_of(Plinth::Widget& widget) const {
        Plinth::WidgetContainer* node = &widget;
        while (node->mParent && node->mParent != &widgets_) node = node->mParent;
        return node->mParent ? dynamic_cast<Plinth::Widget*>(node) : nullptr;
    }

    // The layer a top-level tooltip or overlay was shown for, through the overlays it was shown
    // over; itself when it was shown for nothing.
    const Plinth::Widget* layer_shown_for(Plinth::Widget* top) const {
        const zelvo::plinth::ScreenSystem& screens = *game_.app().screen_system();
        Plinth::Widget* layer = top;
        for (int hop = 0; hop < kOverlayHops && layer; ++hop) {
            const zelvo::plinth::Control* shown = zelvo::plinth::Control::of_widget(layer);
            const zelvo::plinth::Control* owner = shown ? screens.shown_for(*shown) : nullptr;
            if (!owner) return layer;
            layer = layer_of(owner->widget());
        }
        return layer;
    }

    void visit(Plinth::Widget* widget, int holder, bool active) {
        if (!widget->mVisible) return;
        zelvo::plinth::Control* control = zelvo::plinth::Control::of_widget(widget);
        int own_holder = holder;
        if (control) {
            own_holder = record(*control, holder, active);
            if (shot_.controls[own_holder].bounds.w >= kWindowWidth &&
                shot_.controls[own_holder].bounds.h >= kWindowHeight)
                own_holder = holder;
        }
        for (Plinth::Widget* child : widget->mChildren) visit(child, own_holder, active);
    }

    int record(zelvo::plinth::Control& control, int holder, bool active) {
        ControlShot c;
        c.kind = ClassName(typeid(control));
        c.skin_path = control.skin_path();
        const zelvo::plinth::Point at = control.absolute_position();
        const zelvo::plinth::Point size = control.size();
        c.bounds = {at.x, at.y, size.x, size.y};
        c.holder_index = holder;
        c.holder = holder >= 0 ? shot_.controls[holder].bounds : Box{0, 0, kWindowWidth, kWindowHeight};
        c.button = dynamic_cast<zelvo::plinth::BasicButton*>(&control) != nullptr;
        // The bonus panel's buttons show the hand over their own click areas.
        c.clickable = control.widget().mHandCursor || c.button ||
                      dynamic_cast<zelvo::kandrel::SelectBonusControl*>(control.parent()) != nullptr;
        if (auto* tip = dynamic_cast<zelvo::plinth::Tooltip*>(&control)) {
            c.balloon = true;
            if (tip->content()) c.content_kind = ClassName(typeid(*tip->content()));
        }
        c.above_modal = above_modal_;
        c.active = active && control.is_enabled();
        c.drawn = canvas_.draw(control, c.bounds);
        if (c.clickable) probes_.emplace_back(shot_.controls.size(), solid_points(c.drawn));
        if (dynamic_cast<zelvo::kandrel::GlobalMapScreen::DrawHighlightLocationsControl*>(&control))
            for (const zelvo::plinth::Point& p : solid_points(c.drawn))
                c.sparkle_points.emplace_back(p.x, p.y);
        canvas_.clear();
        if (control.tooltip())
            tooltips_.emplace_back(static_cast<int>(shot_.controls.size()), control.tooltip());
        controls_.push_back(&control);
        shot_.controls.push_back(std::move(c));
        return static_cast<int>(shot_.controls.size()) - 1;
    }

    // The points of the window, a few pixels apart, where the control's drawing shows.
    std::vector<zelvo::plinth::Point> solid_points(const Box& drawn) {
        std::vector<zelvo::plinth::Point> points;
        const Box seen = Clamp(drawn, {0, 0, kWindowWidth, kWindowHeight});
        for (int y = seen.y; y < seen.bottom(); y += kProbeStep)
            for (int x = seen.x; x < seen.right(); x += kProbeStep)
                if (canvas_.solid(x, y)) points.push_back({x, y});
        return points;
    }

    // The pointer moved over the points as a player moves it: the control takes clicks there
    // when the game shows the hand.
    void probe_all() {
        // A lesson follows the pointer itself: leave it be.
        if (shot_.top_screen.rfind("Tutorial", 0) == 0) return;
        const int back_x = widgets_.mLastPointerX, back_y = widgets_.mLastPointerY;
        for (const auto& [i, points] : probes_) {
            ControlShot& c = shot_.controls[i];
            const size_t step = std::max<size_t>(1, points.size() / kProbesPerControl);
            for (size_t p = 0; p < points.size(); p += step) {
                ++c.drawn_points;
                game_.player().move_to(points[p].x, points[p].y);
                if (game_.app().GetSelectedCursor() == kHandCursor) ++c.hit_points;
            }
        }
        game_.player().move_to(back_x, back_y);
    }

    // A tooltip shown on the top layer explains the controls that name it (or its content).
    void link_tooltips() {
        for (size_t i = 0; i < shot_.controls.size(); ++i) {
            if (!shot_.controls[i].balloon) continue;
            auto* tip = dynamic_cast<zelvo::plinth::Tooltip*>(controls_[i]);
            for (const auto& [owner, named] : tooltips_)
                if (named.get() == tip || (tip && named.get() == tip->content()))
                    shot_.controls[i].explains.push_back(owner);
        }
    }

    ScreenSnapshot& shot_;
    GamePlayer& game_;
    Plinth::WidgetManager& widgets_;
    Canvas canvas_;
    std::vector<zelvo::plinth::Control*> controls_;
    // Held: a control may make its tooltip afresh at each call.
    std::vector<std::pair<int, std::shared_ptr<zelvo::plinth::Control>>> tooltips_;
    std::vector<std::pair<size_t, std::vector<zelvo::plinth::Point>>> probes_;
    bool above_modal_ = false;
};

}  // namespace

std::string Box::str() const {
    return "(" + std::to_string(x) + ", " + std::to_string(y) + ") " + std::to_string(w) + " x " +
           std::to_string(h);
}

ScreenSnapshot TakeSnapshot(const std::string& name, GamePlayer& game) {
    ScreenSnapshot shot;
    shot.name = name;
    shot.top_screen = game.top();
    shot.frame = game.frame(1);
    Walker(shot, game).walk();
    const TrailCount trails = CountTrails(game);
    shot.trail_stars = trails.stars;
    shot.flights = trails.flights;
    shot.lesson_faults = LessonFaults(FindLitPlaces(game));
    return shot;
}

void ForEachShownControl(GamePlayer& game, const std::function<void(zelvo::plinth::Control&)>& visit) {
    for (Plinth::Widget* child : game.app().mWidgetManager->mChildren) VisitShown(child, visit);
}

TrailCount CountTrails(GamePlayer& game) {
    TrailCount count;
    ForEachShownControl(game, [&](zelvo::plinth::Control& control) { AddTrails(control, count); });
    return count;
}

}  // namespace kandrel::test
