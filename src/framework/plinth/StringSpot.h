#pragma once
#include <memory>
#include <string>

#include "engine/graphics/Color.h"
#include "framework/plinth/BasicSpot.h"

namespace Plinth {
class Font;
class MemoryImage;
}  // namespace Plinth

namespace zelvo::plinth {

// One line of text, rendered once into a cached image that lives until the text, font or colour
// changes. The cache has 10 pixels on either side for glyphs that overhang their advance.
class StringSpot : public BasicSpot {
public:
    StringSpot();
    ~StringSpot() override;

    void set_text(const std::string& text);
    const std::string& text() const { return text_; }
    void set_font(Plinth::Font* font);
    void set_color(const Plinth::Color& color);
    // The spot's left edge becomes the centre of the text; there is no way back.
    void set_centered() { centered_ = true; }
    Point text_size() const { return {cached_width_, cached_height_}; }
    bool has_cache() const { return cache_ != nullptr; }

protected:
    void draw_impl(Plinth::Graphics* g) override;

private:
    void measure();

    std::string text_;
    Plinth::Font* font_ = nullptr;
    Plinth::Color color_;
    bool centered_ = false;
    std::unique_ptr<Plinth::MemoryImage> cache_;
    int cached_width_ = 0;
    int cached_height_ = 0;
};

}  // namespace zelvo::plinth
