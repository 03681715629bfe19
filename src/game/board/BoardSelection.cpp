#include "game/board/BoardSelection.h"

#include <cmath>

#include "engine/graphics/Graphics.h"
#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "game/board/animations/BuzzToSelController.h"
#include "zelvo/failure.h"

namespace zelvo::kandrel {

namespace {

enum TriangleType { one_on_top = 0, two_on_top = 1 };

// Leaving the board for a triangle with a missing corner keeps the old selection this close to
// its centre, so the selection does not flicker along the board's ragged edges.
constexpr int kKeepDistance = 80;

int distance(zelvo::plinth::Point a, zelvo::plinth::Point b) {
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return static_cast<int>(std::sqrt(dx * dx + dy * dy));
}

// The point equally far from the three points, to the nearest pixel. The board's triangles are
// one triangle and its half turn repeated, so the centres of two triangles that share an edge lie
// mirrored across it, and the pointer is nearest the centre of the triangle it is in, right up to
// the corners where flowers meet (for triangles without an obtuse angle, as hexagonal cells
// give). Centroids would not do: those around a corner lie at unequal distances from it, so near
// the corner the nearest is not always the pointer's own triangle's.
zelvo::plinth::Point circumcentre(zelvo::plinth::Point a, zelvo::plinth::Point b, zelvo::plinth::Point c) {
    const double bx = b.x - a.x;
    const double by = b.y - a.y;
    const double cx = c.x - a.x;
    const double cy = c.y - a.y;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    const double denominator = 2 * (bx * cy - by * cx);
    return {a.x + static_cast<int>(std::lround((cy * b2 - by * c2) / denominator)),
            a.y + static_cast<int>(std::lround((bx * c2 - cx * b2) / denominator))};
}

}  // namespace

BoardSelection::BoardSelection(BoardManager& board, const CellSkin& skin)
    : board_(board), skin_(skin), shakes_(std::make_shared<BuzzToSelController>(board)) {
    board.add_controller(shakes_);
    build_triangles();
}

BoardSelection::~BoardSelection() { shakes_->finish(); }

void BoardSelection::build_triangles() {
    const CellGrid& grid = board_.cells();
    const int w = grid.width();
    const int h = grid.height();
    const auto triangle = [&](int type, CellIndex a, CellIndex b, CellIndex c) {
        const zelvo::plinth::Point centre =
            circumcentre(skin_.cell_centre(a.col, a.row), skin_.cell_centre(b.col, b.row),
                         skin_.cell_centre(c.col, c.row));
        triangles_.push_back({type, a, b, c, centre});
    };
    for (int n = 0; n + 1 < h; ++n) {
        const bool odd = (n & 1) != 0;
        for (int b = 0; b + 1 < w; ++b) triangle(two_on_top, {b, n}, {b + 1, n}, {odd ? b + 1 : b, n + 1});
        for (int i = 0; i < w; ++i) {
            if (odd ? i == w - 1 : i == 0) continue;
            const CellIndex below_left = odd ? CellIndex{i, n + 1} : CellIndex{i - 1, n + 1};
            const CellIndex below_right = odd ? CellIndex{i + 1, n + 1} : CellIndex{i, n + 1};
            triangle(one_on_top, {i, n}, below_left, below_right);
        }
    }
}

bool BoardSelection::selected_cells(CellList& out) const {
    out.clear();
    if (selected_ < 0) return false;
    const SelectionTriangle& t = triangles_[selected_];
    switch (t.type) {
        case two_on_top: out = {t.a, t.b, t.c}; break;
        case one_on_top: out = {t.a, t.c, t.b}; break;
        default: zelvo::throw_exception("Unknown Selection Type");
    }
    return true;
}

int BoardSelection::nearest(zelvo::plinth::Point point) const {
    int best = -1;
    int best_distance = 0;
    for (size_t i = 0; i < triangles_.size(); ++i) {
        const int d = distance(point, triangles_[i].centre);
        if (best < 0 || d < best_distance) {
            best = static_cast<int>(i);
            best_distance = d;
        }
    }
    return best;
}

bool BoardSelection::all_present(const SelectionTriangle& t) const {
    const CellGrid& grid = board_.cells();
    return grid.at(t.a).flags() != 0 && grid.at(t.b).flags() != 0 && grid.at(t.c).flags() != 0;
}

void BoardSelection::set_highlight(const SelectionTriangle& t, bool on) {
    CellGrid& grid = board_.cells();
    for (const CellIndex& cell : {t.a, t.b, t.c}) grid.at(cell).set_highlighted(on);
}

void BoardSelection::clear_highlights() {
    CellGrid& grid = board_.cells();
    for (int32_t i = 0; i < grid.size(); ++i) grid.at_index(i).set_highlighted(false);
}

bool BoardSelection::track_cursor(zelvo::plinth::Point point) {
    if (!enabled_) return false;
    const int found = nearest(point);
    if (found < 0 || found == selected_) return false;
    clear_highlights();
    const int previous = selected_;
    if (previous >= 0) {
        const SelectionTriangle& old = triangles_[previous];
        const zelvo::plinth::Point origin = skin_.board_origin();
        const zelvo::plinth::Point target{triangles_[found].centre.x - origin.x,
                                          triangles_[found].centre.y - origin.y};
        for (const CellIndex& cell : {old.a, old.b, old.c}) shakes_->shake(board_.views().at(cell), target);
    }
    selected_ = found;
    if (!all_present(triangles_[found])) {
        if (previous >= 0 && distance(point, triangles_[previous].centre) < kKeepDistance) {
            // Still selected, so still highlighted.
            selected_ = previous;
            set_highlight(triangles_[previous], true);
            return false;
        }
        selected_ = -1;
    } else {
        set_highlight(triangles_[found], true);
    }
    refresh_images();
    return true;
}

void BoardSelection::clear() {
    clear_highlights();
    selected_ = -1;
    refresh_images();
}

void BoardSelection::disable() {
    enabled_ = false;
    clear();
}

void BoardSelection::set_mode(const std::string& name) {
    mode_ = name;
    refresh_images();
}

void BoardSelection::refresh_images() {
    selection_image_ = nullptr;
    mode_image_ = nullptr;
    if (selected_ < 0) return;
    const SelectionTriangle& t = triangles_[selected_];
    // The skin names the pictures by direction: 0 points up, 1 down.
    const int direction = t.type == one_on_top ? 0 : 1;
    selection_image_ = skin_.selection_image(direction);
    const zelvo::plinth::Point offset = skin_.selection_offset(direction);
    const zelvo::plinth::Point origin = skin_.board_origin();
    image_position_ = {t.centre.x + offset.x - origin.x, t.centre.y + offset.y - origin.y};
    if (!mode_.empty()) mode_image_ = skin_.mode_selection_image(direction, mode_);
}

void BoardSelection::draw(Plinth::Graphics& graphics) const {
    if (!selection_image_) return;
    graphics.DrawImageAt(selection_image_, image_position_.x, image_position_.y);
    if (mode_image_) graphics.DrawImageAt(mode_image_, image_position_.x, image_position_.y);
}

}  // namespace zelvo::kandrel
