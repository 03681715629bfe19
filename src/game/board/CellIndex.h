#pragma once
#include <cstdint>
#include <set>
#include <vector>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

// A board position. (-1, -1) stands for no cell.
struct CellIndex {
    int32_t col = -1;
    int32_t row = -1;

    CellIndex() = default;
    CellIndex(int32_t c, int32_t r) : col(c), row(r) {}

    void reset() { col = row = -1; }
    bool is_none() const { return col == -1 && row == -1; }
    bool operator==(const CellIndex&) const = default;

    // Stored as col, then row.
    void write(zelvo::io::OStream& out) const;
    void read(zelvo::io::IStream& in);
};

// By row, then column: the changed cells and the chains.
struct RowMajorLess {
    bool operator()(const CellIndex& a, const CellIndex& b) const {
        return a.row != b.row ? a.row < b.row : a.col < b.col;
    }
};

// By column, then row: the cells one processing step removes, the pending float points.
struct ColumnMajorLess {
    bool operator()(const CellIndex& a, const CellIndex& b) const {
        return a.col != b.col ? a.col < b.col : a.row < b.row;
    }
};

// The cells of a comb, in the order the comb lists them.
using CellList = std::vector<CellIndex>;
using CellSet = std::set<CellIndex, RowMajorLess>;
using ColumnMajorCellSet = std::set<CellIndex, ColumnMajorLess>;

}  // namespace zelvo::kandrel
