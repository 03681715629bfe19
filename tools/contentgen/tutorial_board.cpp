#include "tutorial_board.h"

#include <cstdint>
#include <exception>

#include "game/board/CellGrid.h"
#include "zelvo/stream.h"

namespace contentgen {

namespace {

constexpr int kEmpty = -1;

// The lessons' cells, (col, row) = kind. The first lesson turns (4,7) (5,7) (5,8) so that the kind
// of (5,7) lands on (5,8) beside (3,8) and (4,8); the second turns (0,6) (1,6) (0,7) against the
// clock, bringing the kind of (0,7) and (1,6) into row 6 beside (2,6).
struct Pin {
    int col, row, kind;
};
constexpr Pin kPins[] = {{3, 8, 0}, {4, 8, 0}, {5, 7, 0}, {5, 8, 1}, {4, 7, 2},
                         {1, 6, 3}, {0, 7, 3}, {2, 6, 3}, {0, 6, 4}};

// Length of the run of `kind` through (c, r) along one line, among the cells set so far.
int Run(const std::vector<int>& k, int c, int r, int kind, int dir) {
    auto step = [dir](int& col, int& row, bool forward) {
        const bool odd = row & 1;
        if (dir == 0) {
            col += forward ? 1 : -1;
        } else if (dir == 1) {  // "\": up-left and down-right
            if (forward)
                col += odd ? 1 : 0, ++row;
            else
                col -= odd ? 0 : 1, --row;
        } else {  // "/": up-right and down-left
            if (forward)
                col -= odd ? 0 : 1, ++row;
            else
                col += odd ? 1 : 0, --row;
        }
    };
    int count = 1;
    for (bool forward : {false, true}) {
        int col = c, row = r;
        for (;;) {
            step(col, row, forward);
            if (col < 0 || row < 0 || col >= kTutorialWidth || row >= kTutorialHeight) break;
            if (k[size_t(row * kTutorialWidth + col)] != kind) break;
            ++count;
        }
    }
    return count;
}

}  // namespace

std::vector<int> TutorialKinds() {
    std::vector<int> kinds(size_t(kTutorialWidth * kTutorialHeight), kEmpty);
    for (const Pin& p : kPins) kinds[size_t(p.row * kTutorialWidth + p.col)] = p.kind;
    uint32_t seed = 20261214u;
    for (int r = 0; r < kTutorialHeight; ++r)
        for (int c = 0; c < kTutorialWidth; ++c) {
            int& cell = kinds[size_t(r * kTutorialWidth + c)];
            if (cell != kEmpty) continue;
            seed = seed * 1103515245u + 12345u;
            // The lessons' kinds stay out of the rest of the board, so no other chain can form.
            for (int tries = 0; tries < 8; ++tries) {
                const int kind = int((seed >> 16) + tries) % 8;
                if (kind == 0 || kind == 3) continue;
                bool ok = true;
                for (int dir = 0; dir < 3 && ok; ++dir) ok = Run(kinds, c, r, kind, dir) < 3;
                if (ok) {
                    cell = kind;
                    break;
                }
            }
        }
    return kinds;
}

bool WriteTutorialBoard(const std::string& path) {
    const std::vector<int> kinds = TutorialKinds();
    zelvo::kandrel::CellGrid grid;
    grid.resize(kTutorialWidth, kTutorialHeight);
    for (int r = 0; r < kTutorialHeight; ++r)
        for (int c = 0; c < kTutorialWidth; ++c)
            grid.at(c, r).set_type(zelvo::kandrel::CellType(kinds[size_t(r * kTutorialWidth + c)]));
    try {
        zelvo::io::OFStream out(path);
        grid.write(out);
        out.close();
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

}  // namespace contentgen
