#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ImageSpot.h"
#include "game/board/CellIndex.h"
#include "game/board/GameEventsListener.h"

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

// The fairy beside the fairy level's board, held by six bindings. Each binding belongs to one
// fairy-bound cell; removing that cell's flower releases it, and every removed fairy-bound
// flower makes the fairy fly once round before she stands again.
class FairyControl : public zelvo::plinth::Control, public GameEventsListener {
public:
    static constexpr int kBindings = 6;

    // Placed from the skin key; `fairy_type` chooses her looks (key + "/stand/" + type and
    // key + "/fly/" + type). She stands from the start.
    FairyControl(const std::string& skin_key, const std::string& fairy_type);
    ~FairyControl() override;
    // The two looks' image ids: standing, then flying.
    static std::vector<std::string> look_ids(const std::string& skin_key, const std::string& fairy_type);

    void update(float dt);
    void on_cell_removed(BoardManager& board, const CellIndex& cell) override;

    // Where the control was laid out; the level moves her along with the board from there.
    zelvo::plinth::Point design_position() const { return design_position_; }
    bool is_flying() const { return fly_.is_playing(); }
    bool is_standing() const { return stand_.is_playing(); }
    bool is_bound(int binding) const;
    // The binding a cell holds, or -1.
    int binding_of(const CellIndex& cell) const;

    // Version 0, the cells' bindings, then whether each binding still holds.
    void write(zelvo::io::OStream& out) const;
    // A binding number outside 0 .. 5 or a binding count other than six fails the stream and
    // changes nothing.
    void read(zelvo::io::IStream& in);

    void draw(Plinth::Graphics& g) override;

private:
    using BindCells = std::map<CellIndex, int32_t, ColumnMajorLess>;

    zelvo::plinth::AnimationSpot stand_;
    zelvo::plinth::AnimationSpot fly_;
    // Null once released.
    std::array<std::shared_ptr<zelvo::plinth::ImageSpot>, kBindings> bindings_;
    BindCells bind_cells_;
    zelvo::plinth::Point design_position_;
};

}  // namespace zelvo::kandrel
