/*
 * Stores a grid of text cells and draws it by walking the rows, adding up widths for x and heights
 * for y. Size the table with resize first, since the width, height and alignment setters do
 * nothing on an empty one and set_text throws. The default font and colour reach cells only at
 * resize, as copies.
 */
#include "framework/plinth/StringTableSpot.h"

#include <algorithm>
#include <stdexcept>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"

namespace zelvo::plinth {

StringTableSpot::Cell& StringTableSpot::at(int row, int column) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) throw std::out_of_range("vector");
    std::vector<Cell>& cells = rows_[static_cast<size_t>(row)];
    if (column < 0 || column >= static_cast<int>(cells.size())) throw std::out_of_range("vector");
    return cells[static_cast<size_t>(column)];
}

const StringTableSpot::Cell& StringTableSpot::cell(int row, int column) const {
    // at only looks the cell up, so casting the const away changes nothing.
    return const_cast<StringTableSpot*>(this)->at(row, column);
}

void StringTableSpot::resize(int rows, int columns) {
    Cell fresh;
    fresh.font = font_;
    fresh.color = color_;
    // Only rows added here get fresh cells; rows that stay keep theirs.
    rows_.resize(static_cast<size_t>(std::max(rows, 0)),
                 std::vector<Cell>(static_cast<size_t>(std::max(columns, 0)), fresh));
}

void StringTableSpot::set_column_width(int column, int width) {
    if (rows_.empty()) return;
    for (size_t r = 0; r < rows_.size(); ++r) {
        if (column == kAll)
            for (Cell& c : rows_[r]) c.width = width;
        else
            at(static_cast<int>(r), column).width = width;
    }
}

void StringTableSpot::set_row_height(int row, int height) {
    if (rows_.empty()) return;
    if (row == kAll) {
        for (auto& cells : rows_)
            for (Cell& c : cells) c.height = height;
        return;
    }
    // Every row is as long as the first.
    const int columns = static_cast<int>(rows_.front().size());
    for (int c = 0; c < columns; ++c) at(row, c).height = height;
}

void StringTableSpot::set_alignment(int row, int column, int alignment) {
    if (rows_.empty()) return;
    // kAll is accepted for the row alone; as a column it fails the range check in at.
    if (row != kAll) {
        at(row, column).alignment = alignment;
        return;
    }
    for (size_t r = 0; r < rows_.size(); ++r) at(static_cast<int>(r), column).alignment = alignment;
}

void StringTableSpot::set_text(int row, int column, const std::string& text) { at(row, column).text = text; }

void StringTableSpot::draw_impl(Plinth::Graphics* g) {
    int y = position().y;
    for (const auto& cells : rows_) {
        int x = position().x;
        for (const Cell& c : cells) {
            if (c.font) {
                const int width = c.font->TextWidth(c.text);
                int dx = 0;
                // With a cell 100 wide and text 30 wide, this starts at 70, so the text ends at
                // the edge.
                if (c.alignment == kRight) dx = c.width - width;
                // Here the text is centred on the edge, starting at 85 in the same cell.
                if (c.alignment == kOnRightEdge) dx = c.width - width / 2;
                c.font->DrawText(g, x + dx, y + c.font->GetAscent(), c.text, c.color,
                                 Plinth::Rect(0, 0, 0, 0));
            }
            // A cell without a font still takes up its width.
            x += c.width;
        }
        if (!cells.empty()) y += cells.front().height;
    }
}

}  // namespace zelvo::plinth
