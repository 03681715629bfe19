/*
 * Streams a position as two 32-bit integers, in an order both methods must share.
 */
#include "game/board/CellIndex.h"

#include "zelvo/stream.h"

namespace zelvo::kandrel {

void CellIndex::write(zelvo::io::OStream& out) const {
    out.write_int32(col);
    out.write_int32(row);
}

void CellIndex::read(zelvo::io::IStream& in) {
    in.read_int32(col);
    in.read_int32(row);
}

}  // namespace zelvo::kandrel
