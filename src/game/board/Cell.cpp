/*
 * Gives each cell built from a type the next serial number, and streams the saved fields in one
 * order that write and read must share.
 */
#include "game/board/Cell.h"

#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {
// The board is touched by the UI thread only.
int32_t serial_counter = 0;
}  // namespace

Cell::Cell() : Cell(cell_empty) {}

Cell::Cell(CellType type) : type_(type), serial_(serial_counter++) {}

void Cell::write(zelvo::io::OStream& out) const {
    out.write_int32(0);
    out.write_int32(type_);
    out.write_int32(state_);
    out.write_int32(age_);
    out.write_int32(overlay_);
    out.write_int32(flags_);
}

void Cell::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    // The enum is read through an integer, and type_ changes only when that read succeeds.
    int32_t type = type_;
    if (in.read_int32(type)) type_ = static_cast<CellType>(type);
    in.read_int32(state_);
    in.read_int32(age_);
    in.read_int32(overlay_);
    in.read_int32(flags_);
}

}  // namespace zelvo::kandrel
