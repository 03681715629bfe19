/*
 * Runs a level in which one kind of overlay has to be cleared, counting each overlay when its
 * picture reaches the gauge rather than when it leaves its cell. The board's events lead to
 * take(), which strips the cell and launches the picture; the landing calls arrive(), which lowers
 * the count and updates the gauge, tooltip and highlight. Without a flight controller or a gauge,
 * take() calls arrive() directly. Saved games store the counts, and the controls recount the board
 * when they are built.
 */
#include "game/levels/ClearOverlayLevel.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Skin.h"
#include "game/board/BoardManager.h"
#include "game/board/GameIo.h"
#include "game/board/WebBoardIniter.h"
#include "game/board/WeedBoardIniter.h"
#include "game/board/animations/GatherEffectController.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/controls/HighlightOverlayControl.h"
#include "game/controls/HintTooltip.h"
#include "game/controls/RemoveSpecialCellsProgressControl.h"
#include "game/controls/StarExplosionControl.h"
#include "game/levels/LevelEffects.h"
#include "zelvo/stream.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kClearOverlayLevelVersion = 0;
// The tooltip's picture lies on a dark square.
const Plinth::Color kTooltipShade(0, 0, 0, 150);

// Any overlay other than the web gets the weed initer.
std::unique_ptr<BoardIniter> make_initer(int overlay, const LevelDescription& description,
                                         CellGenerator& generator) {
    if (overlay == overlay_web) return std::make_unique<WebBoardIniter>(description, generator);
    return std::make_unique<WeedBoardIniter>(description, generator);
}

zelvo::plinth::Point operator+(zelvo::plinth::Point a, zelvo::plinth::Point b) {
    return {a.x + b.x, a.y + b.y};
}

}  // namespace

// The initer is given the generator, so the generator has to be declared, and thus built, before
// it.
ClearOverlayLevel::ClearOverlayLevel(Game& game, const LevelDescription& description, int overlay,
                                     std::string hint_key)
    : Level(game, description),
      overlay_(overlay),
      hint_key_(std::move(hint_key)),
      skin_(Level::description().flowers_set, Level::description().skin_size_set,
            Level::description().board.position, Level::description().board.dimensions),
      generator_(Level::description()),
      initer_(make_initer(overlay, Level::description(), generator_)) {}

ClearOverlayLevel::~ClearOverlayLevel() = default;

// Cells with no flags are skipped even if they carry the overlay.
int ClearOverlayLevel::count_on_board() const {
    int count = 0;
    for (int32_t row = 0; row < cells().height(); ++row) {
        for (int32_t col = 0; col < cells().width(); ++col) {
            const Cell& cell = cells().at(col, row);
            if (cell.flags() != 0 && cell.overlay() == overlay_) ++count;
        }
    }
    return count;
}

Plinth::Image* ClearOverlayLevel::overlay_image() const {
    return overlay_ == overlay_web ? skin_.web_image() : skin_.weed_image();
}

void ClearOverlayLevel::init_board() {
    initer_->init(cells());
    total_ = remaining_ = count_on_board();
}

// Depends on the overlay still being on the cell: once take() has stripped it, the cell scores a
// single point.
bool ClearOverlayLevel::scores_single_point(const CellIndex& cell) {
    return cells().at(cell).overlay() != overlay_;
}

// Records the cells it strips so that their later removal is not handled twice. The chain hook is
// called once however many overlays were taken, and not at all if none were.
void ClearOverlayLevel::on_chain(BoardManager&, const CellSet& chain) {
    bool any = false;
    for (const CellIndex& cell : chain) {
        if (take(cell)) {
            taken_cells_.insert(cell);
            any = true;
        }
    }
    if (any) on_chain_taken();
}

// Not recorded in the taken cells: if the cell is removed later, take() finds no overlay and does
// nothing.
void ClearOverlayLevel::on_cell_died(BoardManager&, const CellIndex& cell) { take(cell); }

void ClearOverlayLevel::on_cell_removed(BoardManager& board, const CellIndex& cell) {
    Level::on_cell_removed(board, cell);
    // A chained cell's overlay has flown already; a comb or a bonus removes it here.
    if (taken_cells_.erase(cell) == 0) take(cell);
}

// The origin stands in when there is no gauge.
zelvo::plinth::Point ClearOverlayLevel::gauge_centre() const {
    if (!progress_) return {0, 0};
    return progress_->absolute_position() + progress_->centre();
}

bool ClearOverlayLevel::take(const CellIndex& at) {
    Cell& cell = cells().at(at);
    if (cell.overlay() != overlay_) return false;
    // The hook is called while the cell still shows its overlay, and before anything is counted.
    on_taken();
    cell.set_overlay(overlay_none);
    if (!flights_ || !progress_) {
        // No scene to fly across: the overlay counts at once.
        arrive();
        return true;
    }
    const zelvo::plinth::Point icon = progress_->icon_size();
    const zelvo::plinth::Point start = skin_.board_origin() + skin_.cell_position(at.col, at.row);
    // The flight is given a top-left corner, so half the icon is taken off the centre: a 40 by 40
    // icon bound for (500, 60) ends at (480, 40).
    const zelvo::plinth::Point target = gauge_centre() + zelvo::plinth::Point{-icon.x / 2, -icon.y / 2};
    // The skin owns the picture; the flight only borrows it.
    std::shared_ptr<Plinth::Image> image(std::shared_ptr<void>(), overlay_image());
    // The remaining count drops only in this callback, so the level cannot be complete while a
    // picture is still in the air.
    flights_->fly(image, start, target, icon, [this] { arrive(); });
    return true;
}

void ClearOverlayLevel::arrive() {
    // Lowered first, because the tooltip's number and the highlight test below both read it.
    --remaining_;
    if (progress_) {
        progress_->advance();
        build_tooltip();
    }
    start_highlight_when_few();
    if (progress_) burst_on_landing(star_burst_.get(), gauge_centre());
    play("/board/gather_flowers_detonate");
}

// Starts at 14 left, not at 15. A running highlight is left alone, since arrivals below the limit
// call this again and again.
void ClearOverlayLevel::start_highlight_when_few() {
    if (highlight_ && !highlight_->running() && remaining_ < kHighlightBelow)
        highlight_->start(kHighlightPeriod);
}

// Made anew after each arrival because its text holds the number left. The overlay is drawn over
// the shade into a fresh image, and the inner block ends the drawing before that image is handed
// on.
void ClearOverlayLevel::build_tooltip() {
    Plinth::Image* picture = overlay_image();
    if (!progress_ || !picture) return;
    auto image = std::make_shared<Plinth::MemoryImage>();
    image->Allocate(picture->GetWidth(), picture->GetHeight());
    {
        Plinth::Graphics g(image.get());
        g.SetColor(kTooltipShade);
        g.FillRect(0, 0, picture->GetWidth(), picture->GetHeight());
        g.DrawImageAt(picture, 0, 0);
    }
    zelvo::TextTemplate values;
    values.set_number("%left%", remaining_);
    progress_->set_tooltip(
        make_picture_hint(image, 1.0f, zelvo::plinth::skin()->format_text(hint_key_, values)));
}

// The flights are shared with the controllers, while the layer is given only a plain pointer to
// them.
void ClearOverlayLevel::create_effects(FlyFlowersEffectLayer& layer) {
    Level::create_effects(layer);
    flights_ = std::make_shared<GatherEffectController>(&layer);
    controllers().add(flights_);
    layer.add_visualizer(flights_.get());
}

// Both are missing until the level's controls are created and after they are destroyed.
void ClearOverlayLevel::tick(float dt) {
    if (highlight_) highlight_->update(dt);
    if (star_burst_) star_burst_->update(dt);
}

void ClearOverlayLevel::create_level_controls(zelvo::plinth::Control& root) {
    progress_ = std::make_unique<RemoveSpecCellsProgressControl>("root/remove_spec_cell_progress");
    progress_->set_total(total_);
    // Counts the board afresh, because pictures in flight at a save are not flown again after
    // loading. With 20 in total, 7 saved as remaining and 5 on the board, this sets 5 and the
    // gauge shows 15; keeping 7 would leave two that never arrive.
    remaining_ = count_on_board();
    progress_->set_progress(total_ - remaining_);
    progress_->set_icon(overlay_image());
    highlight_ = make_highlight(root);
    start_highlight_when_few();
    root.add_child(*progress_);
    star_burst_ = make_landing_bursts(root);
    // Comes after the gauge is made and the count is renewed, as it needs both.
    build_tooltip();
}

// With the gauge gone, an overlay taken later counts at once instead of flying.
void ClearOverlayLevel::destroy_level_controls() {
    progress_.reset();
    highlight_.reset();
    star_burst_.reset();
}

void ClearOverlayLevel::start_end_effect(zelvo::plinth::Control& root, bool failed) {
    if (failed) return;
    // The burst needs the gauge's centre, so it is started before the gauge is destroyed;
    // afterwards the centre would read as the origin.
    start_win_burst(root, gauge_centre(), flights_.get(), star_burst_);
    progress_.reset();
}

// read() takes the fields in this same order, so a change to one needs the same change in the
// other.
void ClearOverlayLevel::write(zelvo::io::OStream& out) {
    out.write_int32(kClearOverlayLevelVersion);
    Level::write(out);
    out.write_int32(remaining_);
    out.write_int32(total_);
    generator_.write(out);
}

void ClearOverlayLevel::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    Level::read(in);
    in.read_int32(remaining_);
    in.read_int32(total_);
    generator_.read(in);
    // After a failed read the counts may not be the saved ones, so they are not checked.
    if (!in.good()) return;
    // Overlays in flight when the game was saved still count as remaining.
    const int32_t cell_count = cells().width() * cells().height();
    // Remaining may exceed the overlays on the board but not fall below them. With 5 on the board
    // and 20 in total, 7 remaining passes and 4 fails the stream.
    if (total_ < 0 || total_ > cell_count || remaining_ < count_on_board() || remaining_ > total_)
        gameio::fail(in, "The saved overlay counts do not fit the board.");
}

}  // namespace zelvo::kandrel
