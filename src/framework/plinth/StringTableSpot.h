#pragma once
#include <string>
#include <vector>

#include "engine/graphics/Color.h"
#include "framework/plinth/BasicSpot.h"

namespace Plinth {
class Font;
}

namespace zelvo::plinth {

// A table of text cells drawn row by row; each cell has its own width, height, alignment, font
// and colour. A row or column outside the table throws std::out_of_range.
class StringTableSpot : public BasicSpot {
public:
    enum Alignment { kLeft = 0, kOnRightEdge = 1, kRight = 2 };
    static constexpr int kAll = -1;

    struct Cell {
        int width = 0;
        int height = 0;
        std::string text;
        int alignment = kLeft;
        Plinth::Font* font = nullptr;
        Plinth::Color color;
    };

    // Defaults for cells created later.
    void set_font(Plinth::Font* font) { font_ = font; }
    void set_color(const Plinth::Color& color) { color_ = color; }
    void resize(int rows, int columns);
    void set_column_width(int column, int width);
    void set_row_height(int row, int height);
    void set_alignment(int row, int column, int alignment);
    void set_text(int row, int column, const std::string& text);
    const Cell& cell(int row, int column) const;

protected:
    void draw_impl(Plinth::Graphics* g) override;

private:
    Cell& at(int row, int column);

    Plinth::Font* font_ = nullptr;
    Plinth::Color color_;
    std::vector<std::vector<Cell>> rows_;
};

}  // namespace zelvo::plinth
