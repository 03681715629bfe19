/*
 * Throws on positions outside the row-major cell array, and saves and restores that array with its
 * sizes. The cells come before the width and height in the stream, so read() can compare the count
 * with the sizes only at the end.
 */
#include "game/board/CellGrid.h"

#include <stdexcept>

#include "game/board/GameIo.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {
// The text the board's range failures have always carried; callers match on the type.
constexpr const char* kRangeText = "vector";

bool side_ok(int32_t side) { return side >= 0 && side <= CellGrid::kMaxSide; }
}  // namespace

void CellGrid::check(int32_t col, int32_t row) const {
    if (!contains(col, row)) throw std::out_of_range(kRangeText);
}

Cell& CellGrid::at(int32_t col, int32_t row) {
    check(col, row);
    return cells_[index_of(col, row)];
}

const Cell& CellGrid::at(int32_t col, int32_t row) const {
    check(col, row);
    return cells_[index_of(col, row)];
}

Cell& CellGrid::at_index(int32_t index) {
    if (index < 0 || index >= size()) throw std::out_of_range(kRangeText);
    return cells_[static_cast<size_t>(index)];
}

const Cell& CellGrid::at_index(int32_t index) const {
    if (index < 0 || index >= size()) throw std::out_of_range(kRangeText);
    return cells_[static_cast<size_t>(index)];
}

void CellGrid::resize(int32_t width, int32_t height) {
    // Tested before the clear, so a refused size leaves the grid as it was.
    if (!side_ok(width) || !side_ok(height)) throw std::out_of_range(kRangeText);
    cells_.clear();
    cells_.resize(static_cast<size_t>(width) * static_cast<size_t>(height), Cell());
    width_ = width;
    height_ = height;
}

void CellGrid::write(zelvo::io::OStream& out) const {
    out.write_int32(0);
    gameio::write_count(out, cells_.size());
    for (const Cell& cell : cells_) cell.write(out);
    out.write_int32(width_);
    out.write_int32(height_);
}

void CellGrid::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    cells_.clear();
    int32_t count = 0;
    if (!gameio::read_count(in, count, kMaxSide * kMaxSide)) return;
    // One record for the whole read: every cell read carries the same serial.
    Cell cell;
    for (int32_t i = 0; i < count; ++i) {
        cell.read(in);
        // Leaving here keeps the former width_ and height_; contains() also tests the index
        // against the number of cells held, so at() still throws for a cell that was not read.
        if (!in.good()) return;
        cells_.push_back(cell);
    }
    int32_t width = 0;
    int32_t height = 0;
    if (!in.read_int32(width) || !in.read_int32(height)) return;
    // 12 cells pass as 4 by 3 and fail as 4 by 4. The sides are tested first, which keeps the
    // product at 256 * 256 or less. With no cells, valid sizes are kept and at() throws for every
    // position.
    if (!side_ok(width) || !side_ok(height) || (count != 0 && count != width * height)) {
        cells_.clear();
        width_ = height_ = 0;
        gameio::fail(in, "The board's sizes do not match its cells.");
        return;
    }
    width_ = width;
    height_ = height;
}

}  // namespace zelvo::kandrel
