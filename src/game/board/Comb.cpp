/*
 * Matches a bouquet shape against the board and paints its picture. Subclasses supply the geometry
 * through placements() and layout(); each cell there names a slot, and kinds_ turns the slot into
 * a flower kind. The picture is neither saved nor made by load(), so it exists only after
 * build_image() has found a running level; until then the comb draws nothing and measures 0 by 0.
 */
#include "game/board/Comb.h"

#include <algorithm>
#include <typeinfo>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/KeptForTheRun.h"
#include "game/board/BoardGame.h"
#include "game/board/BoardLevel.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "game/board/CellViews.h"
#include "game/board/GameHolder.h"
#include "zelvo/stream_ptr.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kCombVersion = 0;

// A cell serves a comb while nothing animates it, its flower lives and is of the asked kind.
// Cells outside the board keep their views busy.
bool passes(const CellViews& views, const CellIndex& cell, CellType kind) {
    const CellView& view = views.at(cell);
    return !view.is_busy() && view.cell().state() != state_dead && view.cell().type() == kind;
}

// The cell skin of the game's running level, if there is one.
const CellSkin* running_skin(const std::weak_ptr<GameHolder>& holder) {
    // The skin is borrowed from the level and not kept alive by the result, so use it at once and
    // do not store it.
    const std::shared_ptr<GameHolder> h = holder.lock();
    if (!h || !h->game() || !h->game()->running_level()) return nullptr;
    return &h->game()->running_level()->skin();
}

}  // namespace

Comb::Comb(int kind_count) : Comb(kind_count, {cell_empty, cell_empty, cell_empty}, {}) {}

Comb::Comb(int kind_count, const std::array<CellType, 3>& kinds, std::weak_ptr<GameHolder> holder)
    : kind_count_(kind_count), kinds_(kinds), holder_(std::move(holder)) {}

Comb::~Comb() = default;

void Comb::save(zelvo::io::OStream& out) const {
    out.write_int32(kCombVersion);
    for (int i = 0; i < kind_count_; ++i) out.write_int32(kinds_[i]);
    zelvo::io::stream::write_weak_ptr(out, holder_);
}

void Comb::load(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    // The count is not in the stream: the object being read must already have the kind_count_ that
    // save() used, or the holder is read from the wrong place.
    for (int i = 0; i < kind_count_; ++i) {
        int32_t kind = cell_empty;
        // A failed read leaves the kind the comb already had.
        if (in.read_int32(kind)) kinds_[i] = static_cast<CellType>(kind);
    }
    if (in.good()) holder_ = zelvo::io::stream::read_weak_ptr<GameHolder>(in);
}

void Comb::find_matches(const CellViews& views, std::list<CellList>& out) const {
    out.clear();
    std::vector<Placement> all;
    placements(views.grid().width(), views.grid().height(), all);
    for (Placement& placement : all) {
        bool ok = true;
        for (size_t i = 0; ok && i < placement.cells.size(); ++i) {
            // slots runs parallel to cells, so a placement needs one slot per cell; the first
            // failing cell ends the test.
            ok = passes(views, placement.cells[i], kinds_[placement.slots[i]]);
        }
        if (ok) out.push_back(std::move(placement.cells));
    }
}

bool Comb::equals(const Comb& other) const {
    // Order counts: kinds (2, 5) and (5, 2) differ. Array entries past kind_count_ are not
    // compared.
    return typeid(*this) == typeid(other) &&
           std::equal(kinds_.begin(), kinds_.begin() + kind_count_, other.kinds_.begin());
}

void Comb::draw(int, int, Plinth::Graphics& graphics) const {
    if (picture_) graphics.DrawImageAt(picture_.get(), 0, 0);
}

int Comb::width() const { return picture_ ? picture_->GetWidth() : 0; }

int Comb::height() const { return picture_ ? picture_->GetHeight() : 0; }

namespace {

KeptForTheRun<float>& kept_scale() {
    static KeptForTheRun<float> scale;
    return scale;
}

}  // namespace

float Comb::comb_scale() {
    return kept_scale().get([] { return comb_scale_of(zelvo::plinth::skin()); });
}

void Comb::forget_comb_scale() { kept_scale().forget(); }

float Comb::comb_scale_of(const zelvo::plinth::Skin* skin) {
    // A null skin and a negative scale end up as 1 too.
    const float value = skin ? skin->get_float("root/combs", "scale") : 0.0f;
    // Without a scale the picture would have no size at all.
    return value > 0 ? value : 1.0f;
}

void Comb::build_image() {
    const CellSkin* skin = running_skin(holder_);
    // Like the size check below, this leaves an earlier picture in place.
    if (!skin) return;
    const Layout shape = layout();
    // With cells 40 wide, a shifted shape moves 20 pixels left, so a cell at x 20 lands at 0.
    const int shift = shape.shifted ? skin->half_cell_width() : 0;
    struct Piece {
        Plinth::Image* image;
        int x, y;
    };
    std::vector<Piece> pieces;
    for (const auto& [col, row, slot] : shape.cells) {
        const auto at = skin->cell_position(col, row);
        // A missing image still gets a piece, because widest and lowest index this list just as
        // they index shape.cells.
        pieces.push_back({skin->flower_image(kinds_[slot], state_normal), at.x - shift, at.y});
    }
    const Piece& widest = pieces[shape.widest];
    const Piece& lowest = pieces[shape.lowest];
    // The size runs from the origin to the far edge of the chosen pieces: x 40 with an image 40
    // wide gives 80.
    const int w = widest.x + (widest.image ? widest.image->GetWidth() : 0);
    const int h = lowest.y + (lowest.image ? lowest.image->GetHeight() : 0);
    if (w <= 0 || h <= 0) return;
    // The shape is painted at full size and then stretched as one image, so rounding cannot move
    // its flowers against each other.
    Plinth::MemoryImage drawn;
    drawn.Allocate(w, h);
    drawn.ClearPixels();
    {
        Plinth::Graphics g(&drawn);
        for (const Piece& piece : pieces) {
            if (piece.image) g.DrawImageAt(piece.image, piece.x, piece.y);
        }
    }
    const float scale = comb_scale();
    auto picture = std::make_shared<Plinth::MemoryImage>();
    // Rounded to whole pixels: a width of 75 at scale 0.5 gives 38.
    picture->Allocate(static_cast<int>(scale * static_cast<float>(w) + 0.5f),
                      static_cast<int>(scale * static_cast<float>(h) + 0.5f));
    picture->ClearPixels();
    Plinth::Graphics g(picture.get());
    g.DrawImageStretched(&drawn, 0, 0, picture->GetWidth(), picture->GetHeight());
    // Replaced only once the new picture is finished; anyone still sharing the old one keeps it
    // unchanged.
    picture_ = std::move(picture);
}

}  // namespace zelvo::kandrel
