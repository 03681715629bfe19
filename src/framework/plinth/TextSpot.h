#pragma once
#include <string>
#include <vector>

#include "engine/graphics/Color.h"
#include "framework/plinth/BasicSpot.h"

namespace Plinth {
class Font;
}

namespace zelvo::plinth {

// Word-wrapped text. The lines are wrapped at the spot's width when first needed and kept until
// the text, the font or the width changes.
class TextSpot : public BasicSpot {
public:
    // "\n" (backslash, n) becomes a line feed and "\t" four spaces.
    void set_text(const std::string& text);
    const std::string& text() const { return text_; }
    void set_font(Plinth::Font* font);
    Plinth::Font* font() const { return font_; }
    void set_color(const Plinth::Color& color) { color_ = color; }
    // Wraps, then takes the widest line's width and the lines' height.
    void fit_to_text();
    const std::vector<std::string>& lines();

protected:
    void draw_impl(Plinth::Graphics* g) override;
    void on_resized() override { lines_.clear(); }

private:
    void wrap();

    std::string text_;
    Plinth::Font* font_ = nullptr;
    Plinth::Color color_;
    std::vector<std::string> lines_;
};

}  // namespace zelvo::plinth
