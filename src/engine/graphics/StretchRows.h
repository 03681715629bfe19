#pragma once
// The smooth stretch's filter, shared by memory images and surfaces: an area-weighted horizontal
// pass over the source rows, kept in a ring while the vertical pass still needs them, then the
// vertical pass. Each destination row comes out as straight-alpha words, every channel its
// weighted sum / 65536 held to 0..255, so that the caller blends it straight onto its own row.
#include <cstdint>
#include <functional>
#include <vector>

namespace Plinth {

class SmoothStretch {
public:
    // Row y of the source as straight-alpha words.
    using SourceRow = std::function<const uint32_t*(int y)>;

    // Sets up `dw` x `dh` destination pixels showing the source area at (sx, sy) of sw x sh of a
    // source of sourceWidth x sourceHeight; false when that area holds no source pixel.
    bool Prepare(int dw, int dh, double sx, double sy, double sw, double sh, int sourceWidth,
                 int sourceHeight);
    // Destination row i (from 0) of the prepared area.
    const uint32_t* Row(int i, const SourceRow& sourceRow);

    // The tables' taps: cell `to` gains source unit `from` times `weight`.
    struct Tap {
        int to, from, weight;
    };

private:
    // A pixel's four channels summed with weights: blue, green, red, alpha.
    struct Cell {
        int v[4];
    };

    bool MakeGrowing();
    void MakeShrinkPairs();
    std::pair<int, int> Span(int a, int b) const;
    const Cell* Horizontal(int r, const SourceRow& sourceRow);
    const uint16_t* GrowingHorizontal(int r, const SourceRow& sourceRow);
    const uint32_t* GeneralRow(int i, const SourceRow& sourceRow);
    const uint32_t* GrowingRow(int i, const SourceRow& sourceRow);

    int mWidth = 0, mRing = 1, mY0 = 0;
    std::vector<Tap> mColumns, mRowTaps;
    std::vector<int> mRowStart, mTags;
    std::vector<Cell> mCells, mLine;
    std::vector<uint32_t> mOut;
    // Growing both ways every cell takes at most two taps whose sums fit 16 bits: each column's
    // two sources and 16-bit weights spread over the pixel's four lanes, and a ring of such rows.
    bool mGrowing = false;
    std::vector<int> mFrom0, mFrom1;
    std::vector<uint16_t> mWeight0, mWeight1, mNarrow;
    // Shrinking, the column taps by cell, two at a time: cell j's pairs are
    // [mPairStart[j], mPairStart[j + 1]), each two sources and their weights as 16-bit halves
    // (an odd tap out pairs with itself at weight 0).
    std::vector<int> mPairStart, mPairFrom0, mPairFrom1, mPairWeights;
};

}  // namespace Plinth
