#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/board/Cell.h"
#include "game/board/CellIndex.h"

namespace zelvo::kandrel {

// The board's cells in row-major order: (col, row) is at col + row * width.
class CellGrid {
public:
    // Larger boards are a damaged file.
    static constexpr int32_t kMaxSide = 256;

    CellGrid() = default;

    int32_t width() const { return width_; }
    int32_t height() const { return height_; }
    // The number of cells held: width * height, or 0 for a grid read with no cells.
    int32_t size() const { return static_cast<int32_t>(cells_.size()); }
    bool contains(int32_t col, int32_t row) const {
        return col >= 0 && row >= 0 && col < width_ && row < height_ && index_of(col, row) < cells_.size();
    }
    bool contains(const CellIndex& at) const { return contains(at.col, at.row); }

    // A position outside the board raises std::out_of_range("vector").
    Cell& at(int32_t col, int32_t row);
    const Cell& at(int32_t col, int32_t row) const;
    Cell& at(const CellIndex& at) { return this->at(at.col, at.row); }
    const Cell& at(const CellIndex& at) const { return this->at(at.col, at.row); }
    // By array index; past the end raises std::out_of_range("vector").
    Cell& at_index(int32_t index);
    const Cell& at_index(int32_t index) const;
    // Overwrites the whole record, serial and highlight included.
    void set(int32_t col, int32_t row, const Cell& cell) { at(col, row) = cell; }

    // width * height copies of one fresh default cell, all with the same serial. Sizes outside
    // 0 .. kMaxSide raise std::out_of_range.
    void resize(int32_t width, int32_t height);

    // Version 0, the cell count, the cells, width, height.
    void write(zelvo::io::OStream& out) const;
    // A damaged grid (sizes out of range, a count that is neither 0 nor width * height) fails
    // the stream and leaves the grid empty; a stream that fails part-way keeps the cells read.
    void read(zelvo::io::IStream& in);

private:
    size_t index_of(int32_t col, int32_t row) const {
        return static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(width_);
    }
    void check(int32_t col, int32_t row) const;

    std::vector<Cell> cells_;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

}  // namespace zelvo::kandrel
