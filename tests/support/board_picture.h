#pragma once
// Boards as small text pictures, for the game's logic tests. One line per row, one token per
// cell, blanks between tokens; odd rows may be indented to show their half-cell shift (leading
// blanks are ignored).
//
// A token is a base character and any modifiers:
//   base:      0-7 a flower of that kind, . empty, g grass, - not part of the board
//   state:     i ill, d dead
//   overlay:   W weed, B web, I ice (also sets the ice flag), F butterfly
//   flags:     f fairy-bound, a arrival point, e forced empty
// Every cell of the board has the present flag; '-' has flags 0.
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "game/board/CellGrid.h"

namespace kandrel::test {

inline zelvo::kandrel::Cell CellFromToken(const std::string& token) {
    using namespace zelvo::kandrel;
    Cell cell;
    const char base = token.at(0);
    if (base >= '0' && base <= '7') {
        cell.set_type(static_cast<CellType>(base - '0'));
    } else if (base == 'g') {
        cell.set_type(cell_grass);
    } else if (base == '-') {
        cell.set_flags(0);
    } else if (base != '.') {
        throw std::invalid_argument("bad cell token " + token);
    }
    for (size_t i = 1; i < token.size(); ++i) {
        switch (token[i]) {
            case 'i': cell.set_state(state_ill); break;
            case 'd': cell.set_state(state_dead); break;
            case 'W': cell.set_overlay(overlay_weed); break;
            case 'B': cell.set_overlay(overlay_web); break;
            case 'I':
                cell.set_overlay(overlay_ice);
                cell.set_flags(cell.flags() | cell_ice);
                break;
            case 'F': cell.set_overlay(overlay_butterfly); break;
            case 'f': cell.set_flags(cell.flags() | cell_fairy_bound); break;
            case 'a': cell.set_flags(cell.flags() | cell_arrival_point); break;
            case 'e': cell.set_flags(cell.flags() | cell_forced_empty); break;
            default: throw std::invalid_argument("bad cell token " + token);
        }
    }
    return cell;
}

inline std::string TokenOf(const zelvo::kandrel::Cell& cell) {
    using namespace zelvo::kandrel;
    std::string token;
    if (cell.flags() == 0) {
        token = "-";
    } else if (cell.type() == cell_empty) {
        token = ".";
    } else if (cell.type() == cell_grass) {
        token = "g";
    } else if (cell.type() >= 0 && cell.type() < kFlowerKinds) {
        token = std::string(1, static_cast<char>('0' + cell.type()));
    } else {
        token = "?";
    }
    if (cell.state() == state_ill) token += 'i';
    if (cell.state() == state_dead) token += 'd';
    switch (cell.overlay()) {
        case overlay_weed: token += 'W'; break;
        case overlay_web: token += 'B'; break;
        case overlay_ice: token += 'I'; break;
        case overlay_butterfly: token += 'F'; break;
        default: break;
    }
    if (cell.has_flag(cell_fairy_bound)) token += 'f';
    if (cell.has_flag(cell_arrival_point)) token += 'a';
    if (cell.has_flag(cell_forced_empty)) token += 'e';
    return token;
}

// Rows separated by newlines; every row must have the same number of tokens.
inline zelvo::kandrel::CellGrid GridFromPicture(const std::string& picture) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(picture);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream tokens(line);
        std::vector<std::string> row;
        for (std::string token; tokens >> token;) row.push_back(token);
        if (!row.empty()) rows.push_back(row);
    }
    zelvo::kandrel::CellGrid grid;
    const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    grid.resize(width, static_cast<int>(rows.size()));
    for (size_t r = 0; r < rows.size(); ++r) {
        if (static_cast<int>(rows[r].size()) != width) throw std::invalid_argument("ragged board picture");
        for (size_t c = 0; c < rows[r].size(); ++c) {
            grid.set(static_cast<int>(c), static_cast<int>(r), CellFromToken(rows[r][c]));
        }
    }
    return grid;
}

// The picture of a grid: odd rows indented by one blank, tokens joined by single blanks.
inline std::string PictureOf(const zelvo::kandrel::CellGrid& grid) {
    std::string out;
    for (int r = 0; r < grid.height(); ++r) {
        if (r % 2 == 1) out += ' ';
        for (int c = 0; c < grid.width(); ++c) {
            if (c > 0) out += ' ';
            out += TokenOf(grid.at(c, r));
        }
        out += '\n';
    }
    return out;
}

}  // namespace kandrel::test
