/*
 * Runs a level in which weed is gathered on a gauge while fairy-bound cells are counted down to
 * completion. The two counts move apart: fairies_left_ drops when a bound cell is removed and
 * decides the win, while remaining_ drops only when a flight lands and feeds the gauge. Weed is
 * taken either from the chain event or on removal, and taken_cells_ links the two. The cells must
 * be initialised or read before the controls are built, because the gauge starts from a count of
 * them.
 */
#include "game/levels/FairyLevel.h"

#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Tooltip.h"
#include "game/board/GameEvents.h"
#include "game/board/GameIo.h"
#include "game/board/animations/GatherEffectController.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/controls/HintTooltip.h"
#include "game/controls/RemoveSpecialCellsProgressControl.h"
#include "game/controls/StarExplosionControl.h"
#include "game/levels/LevelEffects.h"
#include "game/session/Game.h"
#include "zelvo/stream.h"
#include "zelvo/text_template.h"
#include "game/levels/LevelTutorials.h"
#include "game/tutorial/TutorialIds.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kFairyLevelVersion = 0;
constexpr const char* kFairyKey = "root/fairy";
constexpr const char* kGaugeKey = "root/remove_spec_cell_progress";

}  // namespace

std::vector<std::string> FairyLevel::fairy_image_ids(const std::string& fairy_type) {
    return FairyControl::look_ids(kFairyKey, fairy_type);
}

FairyLevel::FairyLevel(Game& game, const LevelDescription& description)
    : Level(game, description),
      skin_(Level::description().flowers_set, Level::description().skin_size_set,
            Level::description().board.position, Level::description().board.dimensions),
      generator_(Level::description()),
      initer_(Level::description(), generator_),
      fairy_(kFairyKey, Level::description().fairy_type) {
    fairy_.hide();
}

// The listener list holds a pointer to a member of this level, so it has to be dropped before
// fairy_ is destroyed.
FairyLevel::~FairyLevel() { game().listeners().remove_listener(&fairy_); }

int32_t FairyLevel::count_fairy_cells() const {
    int32_t count = 0;
    for (int32_t i = 0; i < cells().size(); ++i) {
        if (cells().at_index(i).has_flag(cell_fairy_bound)) ++count;
    }
    return count;
}

void FairyLevel::init_board() {
    initer_.init(cells());
    // Until this runs the counts are -1, which keeps is_complete() false on an empty level.
    fairies_left_ = remaining_ = total_ = count_fairy_cells();
}

bool FairyLevel::scores_single_point(const CellIndex& cell) {
    return cells().at(cell).overlay() != overlay_weed;
}

void FairyLevel::create_effects(FlyFlowersEffectLayer& layer) {
    Level::create_effects(layer);
    flights_ = std::make_shared<GatherEffectController>(&layer);
    controllers().add(flights_);
    layer.add_visualizer(flights_.get());
}

void FairyLevel::on_chain(BoardManager&, const CellSet& chain) {
    for (const CellIndex& cell : chain) {
        if (take(cell)) taken_cells_.insert(cell);
    }
}

void FairyLevel::on_cell_removed(BoardManager& board, const CellIndex& cell) {
    Level::on_cell_removed(board, cell);
    if (cells().at(cell).has_flag(cell_fairy_bound)) --fairies_left_;
    // A cell recorded by on_chain has already given up its weed, so erasing the record is enough.
    // With no record, weed still on the cell is taken now.
    if (taken_cells_.erase(cell) == 0) take(cell);
}

bool FairyLevel::take(const CellIndex& cell) {
    Cell& taken = cells().at(cell);
    if (taken.overlay() != overlay_weed) return false;
    play("/board/weed_submit");
    // Clearing the overlay before the flight starts means a second call for the same cell returns
    // false, so one weed cannot fly twice.
    taken.set_overlay(overlay_none);
    if (!flights_ || !progress_) return true;
    const zelvo::plinth::Point icon = progress_->icon_size();
    const zelvo::plinth::Point centre = gauge_centre();
    // The flight wants a top-left corner, hence half the icon is subtracted. With the gauge centre
    // at (100, 50) and a 40 by 30 icon, the target is (80, 35).
    flights_->fly(unowned_image(skin_.weed_image()), cell_on_screen(skin_, cell),
                  {centre.x - icon.x / 2, centre.y - icon.y / 2}, icon, [this] { weed_arrived(); });
    return true;
}

// Runs as the landing callback of a flight. The count goes down even if the gauge is gone by then;
// only the display steps need it.
void FairyLevel::weed_arrived() {
    --remaining_;
    if (progress_) {
        progress_->advance();
        build_gauge_tooltip();
        burst_on_landing(star_burst_.get(), gauge_centre());
    }
    play("/board/gather_flowers_detonate");
}

zelvo::plinth::Point FairyLevel::gauge_centre() const {
    if (!progress_) return {};
    const zelvo::plinth::Point at = progress_->absolute_position();
    const zelvo::plinth::Point centre = progress_->centre();
    return {at.x + centre.x, at.y + centre.y};
}

// Needs progress_ to exist. The text holds the number itself, so it has to be rebuilt whenever
// remaining_ changes.
void FairyLevel::build_gauge_tooltip() {
    zelvo::TextTemplate values;
    values.set_number("%left%", remaining_);
    progress_->set_tooltip(make_picture_hint(
        skin_.weed_image(), 1.0f,
        zelvo::plinth::skin()->format_text("root/tooltips/@clear_weed_fairy_hint", values)));
}

void FairyLevel::tick(float dt) {
    fairy_.update(dt);
    if (star_burst_) star_burst_->update(dt);
}

void FairyLevel::create_level_controls(zelvo::plinth::Control& root) {
    root.add_child(fairy_);
    progress_ = std::make_unique<RemoveSpecCellsProgressControl>(kGaugeKey);
    progress_->set_total(total_);
    // Recounted from the cells, replacing any value that was read. With total_ 12 and 5 bound
    // cells present, the gauge opens at 7.
    remaining_ = count_fairy_cells();
    progress_->set_progress(total_ - remaining_);
    progress_->set_icon(skin_.weed_image());
    root.add_child(*progress_);
    star_burst_ = make_landing_bursts(root);
    build_gauge_tooltip();
    game().listeners().add_listener(&fairy_);
}

void FairyLevel::destroy_level_controls() {
    fairy_.detach();
    progress_.reset();
    star_burst_.reset();
    game().listeners().remove_listener(&fairy_);
}

void FairyLevel::board_moved(zelvo::plinth::Point position) {
    fairy_.set_visible(true);
    const zelvo::plinth::Point design = fairy_.design_position();
    const zelvo::plinth::Point origin = skin_.board_origin();
    // Keeps the designed offset between fairy and board. With design x 600, board origin x 50 and
    // the board now at x 250, she stands at x 800.
    fairy_.set_position({design.x + position.x - origin.x, design.y + position.y - origin.y});
}

void FairyLevel::start_end_effect(zelvo::plinth::Control& root, bool failed) {
    if (failed) return;
    // The burst point comes from progress_, so the gauge may be released only afterwards; without
    // it gauge_centre() gives a default point.
    start_win_burst(root, gauge_centre(), flights_.get(), star_burst_);
    progress_.reset();
}

void FairyLevel::write(zelvo::io::OStream& out) {
    out.write_int32(kFairyLevelVersion);
    Level::write(out);
    for (int32_t value : {fairies_left_, remaining_, total_}) out.write_int32(value);
    generator_.write(out);
    fairy_.write(out);
}

void FairyLevel::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    Level::read(in);
    int32_t fairies_left = 0;
    int32_t remaining = 0;
    int32_t total = 0;
    for (int32_t* value : {&fairies_left, &remaining, &total}) in.read_int32(*value);
    if (!in.good()) return;
    for (int32_t value : {fairies_left, remaining, total}) {
        // The upper bound relies on the cells that Level::read has just loaded: an 8 by 8 board
        // accepts 0 to 64. The values stay in locals until all three pass.
        if (value < 0 || value > cells().size()) return gameio::fail(in, "Bad fairy level counts");
    }
    fairies_left_ = fairies_left;
    remaining_ = remaining;
    total_ = total;
    generator_.read(in);
    fairy_.read(in);
}

std::shared_ptr<zelvo::plinth::BasicScreen> FairyLevel::start_tutorials(GameSession& session) {
    return level_tutorials::kind_step(
        *this, session, kind_tutorial_checked_, [this] { return board_in_place(*this); },
        tutorial_id::kClearWeedFairy,
        [this, &session] {
            return level_tutorials::gauge_screen(session, *this, "root/tutorial/@clear_weed_fairy",
                                                 tutorial_id::kClearWeedFairy, true, &fairy_);
        });
}

}  // namespace zelvo::kandrel
