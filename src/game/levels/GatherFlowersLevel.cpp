/*
 * Counts chained flowers by kind as they land on a gauge. A flower passes through three stages:
 * on_chain records its kind, on_cell_removed starts the flight, and gathered_arrival adds one to
 * both the control and gathered_. The control decides which kinds are done and whether the level
 * is complete, whereas gathered_ is the lasting tally that is saved and used to fill a rebuilt
 * control. Chains are ignored until the level controls exist.
 */
#include "game/levels/GatherFlowersLevel.h"

#include <vector>

#include "game/board/GameIo.h"
#include "game/board/animations/GatherEffectController.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/controls/GatheredFlowersControl.h"
#include "game/controls/StarExplosionControl.h"
#include "game/levels/LevelEffects.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kGatherFlowersLevelVersion = 0;
constexpr const char* kControlKey = "root/gathered_flowers_control";

// Casts without a range check, so read() must test the kinds before they reach gathered_.
bool read_kind(zelvo::io::IStream& in, CellType& type) {
    int32_t value = 0;
    if (!in.read_int32(value)) return false;
    type = static_cast<CellType>(value);
    return true;
}

}  // namespace

// The initer is handed the generator, which is declared before it and is therefore already
// constructed.
GatherFlowersLevel::GatherFlowersLevel(Game& game, const LevelDescription& description)
    : Level(game, description),
      skin_(Level::description().flowers_set, Level::description().skin_size_set,
            Level::description().board.position, Level::description().board.dimensions),
      generator_(Level::description()),
      initer_(Level::description(), generator_),
      target_(Level::description().count) {}

GatherFlowersLevel::~GatherFlowersLevel() = default;

void GatherFlowersLevel::on_chain(BoardManager&, const CellSet& chain) {
    if (!control_) return;
    for (const CellIndex& cell : chain) {
        const CellType type = cells().at(cell).type();
        if (!control_->is_done_type(type)) chained_cells_[cell] = type;
    }
}

void GatherFlowersLevel::on_cell_removed(BoardManager& board, const CellIndex& cell) {
    Level::on_cell_removed(board, cell);
    auto found = chained_cells_.find(cell);
    if (found == chained_cells_.end()) return;
    const CellType type = found->second;
    chained_cells_.erase(found);
    // The kind can become done between chaining and removal, when earlier flowers land. The record
    // is erased first, so such a flower leaves nothing behind.
    if (!control_ || control_->is_done_type(type) || !flights_) return;
    play("/board/gather_flowers");
    zelvo::plinth::Point centre;
    control_->slot_centre(type, centre);
    const zelvo::plinth::Point icon = control_->icon_size();
    // Slot centres are relative to the control, while the flight needs a position alongside it. A
    // control at x 20 with a slot centre at x 30 and an icon 16 wide gives 20 + 30 - 8 = 42.
    const zelvo::plinth::Point target{control_->position().x + centre.x - icon.x / 2,
                                      control_->position().y + centre.y - icon.y / 2};
    flights_->fly(unowned_image(skin_.flower_image(type, state_normal)), cell_on_screen(skin_, cell), target,
                  icon, [this, type] { gathered_arrival(type); });
}

void GatherFlowersLevel::gathered_arrival(CellType type) {
    play("/board/gather_flowers_detonate");
    if (control_) {
        zelvo::plinth::Point centre;
        // If the slot has no centre, the previous point is kept. The same point later places the
        // win burst.
        if (control_->slot_centre(type, centre)) last_slot_point_ = centre;
        burst_on_landing(star_burst_.get(), {control_->position().x + last_slot_point_.x,
                                             control_->position().y + last_slot_point_.y});
        control_->add_count(type, 1);
    }
    ++gathered_[type];
}

bool GatherFlowersLevel::scores_single_point(const CellIndex& cell) {
    // Without a control no kind counts as wanted, so the flat score applies.
    return !control_ || control_->is_done_type(cells().at(cell).type());
}

void GatherFlowersLevel::create_effects(FlyFlowersEffectLayer& layer) {
    Level::create_effects(layer);
    flights_ = std::make_shared<GatherEffectController>(&layer);
    controllers().add(flights_);
    layer.add_visualizer(flights_.get());
}

bool GatherFlowersLevel::removal_kind_override(BoardManager&, const CellIndex& cell) {
    // True only until on_cell_removed erases the record, so the answer is needed before that call.
    return chained_cells_.count(cell) != 0;
}

void GatherFlowersLevel::init_board() { initer_.init(cells()); }

bool GatherFlowersLevel::is_complete() { return control_ && control_->is_done(); }

void GatherFlowersLevel::tick(float dt) {
    if (star_burst_) star_burst_->update(dt);
}

void GatherFlowersLevel::create_level_controls(zelvo::plinth::Control& root) {
    // A level that was read back with counts skips this and keeps them. A new one gets a zero for
    // each kind the generator lists, so that kinds not yet gathered also receive a slot.
    if (gathered_.empty()) {
        std::vector<CellType> types;
        generator().types(types);
        for (CellType type : types) gathered_[type] = 0;
    }
    control_ = std::make_unique<GatheredFlowersControl>(kControlKey, skin_);
    control_->set_target(target_);
    for (const auto& [type, count] : gathered_) {
        control_->add_type(type);
        control_->add_count(type, count);
    }
    root.add_child(*control_);
    star_burst_ = make_landing_bursts(root);
}

// gathered_ is left alone, which lets create_level_controls refill a new control from it.
void GatherFlowersLevel::destroy_level_controls() {
    control_.reset();
    star_burst_.reset();
}

void GatherFlowersLevel::start_end_effect(zelvo::plinth::Control& root, bool failed) {
    if (failed) return;
    const zelvo::plinth::Point at = control_ ? control_->position() : zelvo::plinth::Point{};
    start_win_burst(root, {at.x + last_slot_point_.x, at.y + last_slot_point_.y}, flights_.get(),
                    star_burst_);
}

void GatherFlowersLevel::write(zelvo::io::OStream& out) {
    out.write_int32(kGatherFlowersLevelVersion);
    Level::write(out);
    gameio::write_map(
        out, gathered_, [](zelvo::io::OStream& o, CellType type) { return o.write_int32(type); },
        gameio::write_int);
    generator_.write(out);
}

void GatherFlowersLevel::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    Level::read(in);
    std::map<CellType, int32_t> gathered;
    // A map with kinds or counts out of range is turned away before gathered_ is touched; the
    // generator's record follows the map, so the order here must match write().
    if (!gameio::read_map(in, gathered, read_kind, gameio::read_int, kFlowerKinds)) return;
    for (const auto& [type, count] : gathered) {
        if (type < 0 || type >= kFlowerKinds || count < 0) return gameio::fail(in, "Bad gathered flowers");
    }
    gathered_ = std::move(gathered);
    generator_.read(in);
}

}  // namespace zelvo::kandrel
