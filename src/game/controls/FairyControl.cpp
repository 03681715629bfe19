/*
 * Shows a fairy who switches between a standing and a flying animation, with up to six binding
 * pictures drawn over her. Removing a fairy-bound cell's flower starts the flight and, through the
 * cell map, releases that cell's binding; the update returns her to standing when the flight ends.
 * A null entry in the binding array is the sole mark of a released binding, and drawing, queries
 * and saving all go by it. The cell map is saved too, so a loaded game may bring its own.
 */
#include "game/controls/FairyControl.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/GameIo.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {

constexpr int32_t kFairyControlVersion = 0;

// The cells that hold the fairy, as (column, row), and the binding each holds.
const std::map<CellIndex, int32_t, ColumnMajorLess>& fairy_bind_cells() {
    static const std::map<CellIndex, int32_t, ColumnMajorLess> cells = {
        {{2, 3}, 0}, {{5, 3}, 1}, {{5, 5}, 2}, {{4, 7}, 3}, {{3, 7}, 4}, {{2, 5}, 5},
    };
    return cells;
}

bool read_cell(zelvo::io::IStream& in, CellIndex& cell) {
    cell.read(in);
    return in.good();
}

}  // namespace

std::vector<std::string> FairyControl::look_ids(const std::string& skin_key, const std::string& fairy_type) {
    return {skin_key + "/stand/" + fairy_type, skin_key + "/fly/" + fairy_type};
}

FairyControl::FairyControl(const std::string& skin_key, const std::string& fairy_type)
    : Control(skin_key), bind_cells_(fairy_bind_cells()), design_position_(position()) {
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    const std::vector<std::string> looks = look_ids(skin_key, fairy_type);
    zelvo::plinth::setup_animation_spot(stand_, looks[0]);
    zelvo::plinth::setup_animation_spot(fly_, looks[1]);
    stand_.set_position(skin->position(skin_key + "/stand"));
    fly_.set_position(skin->position(skin_key + "/fly"));
    stand_.play();
    for (int n = 0; n < kBindings; ++n) {
        const std::string key = skin_key + "/bind_" + std::to_string(n + 1);
        auto binding = std::make_shared<zelvo::plinth::ImageSpot>();
        Plinth::Image* image = skin->image(key).GetImage();
        binding->set_image(image);
        // Without an image the spot is still created, because a null entry would count as a
        // released binding.
        if (image) {
            const zelvo::plinth::Point size = zelvo::plinth::image_size(image);
            binding->set_size(size.x, size.y);
        }
        binding->set_position(skin->position(key));
        bindings_[static_cast<size_t>(n)] = std::move(binding);
    }
}

FairyControl::~FairyControl() = default;

void FairyControl::update(float dt) {
    if (fly_.is_playing()) {
        fly_.update(dt);
        // The flight's end is noticed in the same step, so one of the two animations takes over
        // from the other without a gap.
        if (!fly_.is_playing()) stand_.play();
    } else {
        stand_.update(dt);
    }
    invalidate();
}

void FairyControl::on_cell_removed(BoardManager& board, const CellIndex& cell) {
    // The bounds test must come first, as the cell is looked up right after it.
    if (!board.cells().contains(cell) || !board.cells().at(cell).has_flag(cell_fairy_bound)) return;
    // A removal during a flight does not restart it, so several flowers removed together give one
    // flight.
    if (!fly_.is_playing()) {
        stand_.stop();
        fly_.play();
    }
    auto found = bind_cells_.find(cell);
    // A flagged cell missing from the map still makes her fly but releases nothing.
    if (found == bind_cells_.end()) return;
    bindings_[static_cast<size_t>(found->second)].reset();
    invalidate();
}

bool FairyControl::is_bound(int binding) const {
    // Any number outside 0 to 5 counts as not bound, so the -1 from binding_of can be passed
    // straight in.
    return binding >= 0 && binding < kBindings && bindings_[static_cast<size_t>(binding)] != nullptr;
}

int FairyControl::binding_of(const CellIndex& cell) const {
    auto found = bind_cells_.find(cell);
    return found == bind_cells_.end() ? -1 : found->second;
}

void FairyControl::write(zelvo::io::OStream& out) const {
    out.write_int32(kFairyControlVersion);
    gameio::write_map(
        out, bind_cells_, [](zelvo::io::OStream& o, const CellIndex& cell) { cell.write(o); },
        gameio::write_int);
    out.write_int32(kBindings);
    for (const auto& binding : bindings_) out.write_bool(binding != nullptr);
}

void FairyControl::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    // The map and the flags are read into locals and stored only after every check, so a failed
    // read leaves the control as it was.
    BindCells cells;
    if (!gameio::read_map(in, cells, read_cell, gameio::read_int)) return;
    for (const auto& [cell, binding] : cells) {
        // These numbers later index the binding array in on_cell_removed, so the range is enforced
        // here.
        if (binding < 0 || binding >= kBindings) return gameio::fail(in, "Bad fairy binding");
    }
    int32_t count = 0;
    if (!gameio::read_count(in, count)) return;
    if (count != kBindings) return gameio::fail(in, "Bad fairy binding count");
    std::array<bool, kBindings> held{};
    for (bool& h : held) {
        if (!in.read_bool(h)) return;
    }
    bind_cells_ = std::move(cells);
    for (size_t n = 0; n < held.size(); ++n) {
        // Loading can release bindings but not bring them back, so it expects a newly built fairy
        // that still holds all six.
        if (!held[n]) bindings_[n].reset();
    }
    invalidate();
}

void FairyControl::draw(Plinth::Graphics& g) {
    stand_.draw(&g);
    fly_.draw(&g);
    for (const auto& binding : bindings_) {
        if (binding) binding->draw(&g);
    }
}

}  // namespace zelvo::kandrel
