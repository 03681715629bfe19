/*
 * Renders a line of text once into an image and copies that image at draw time. Setters drop the
 * image when something changes, and the next draw builds it again.
 */
#include "framework/plinth/StringSpot.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace zelvo::plinth {

namespace {

constexpr int kOverhang = 10;

}  // namespace

StringSpot::StringSpot() = default;
StringSpot::~StringSpot() = default;

void StringSpot::measure() {
    // A text 80 pixels wide gets an image of 100, and no font gives 0 by 0.
    cached_width_ = font_ ? font_->TextWidth(text_) + 2 * kOverhang : 0;
    cached_height_ = font_ ? font_->GetHeight() : 0;
}

void StringSpot::set_text(const std::string& text) {
    if (text == text_) return;
    text_ = text;
    measure();
    cache_.reset();
}

void StringSpot::set_font(Plinth::Font* font) {
    if (font == font_) return;
    font_ = font;
    measure();
    cache_.reset();
}

void StringSpot::set_color(const Plinth::Color& color) {
    color_ = color;
    // Colour does not alter the measurements, so only the image goes.
    cache_.reset();
}

void StringSpot::draw_impl(Plinth::Graphics* g) {
    if (text_.empty() || !font_) return;
    if (!cache_) {
        cache_ = std::make_unique<Plinth::MemoryImage>();
        cache_->Allocate(cached_width_, cached_height_);
        cache_->ClearPixels();
        Plinth::Graphics into(cache_.get());
        font_->DrawText(&into, kOverhang, font_->GetAscent(), text_, color_,
                        Plinth::Rect(0, 0, cached_width_, cached_height_));
    }
    const Point at = position();
    // Centring uses the spot's width, not the text's: at x 200 with a width of 100, drawing starts
    // at 150.
    const int x = centered_ ? at.x - size().x / 2 : at.x;
    g->DrawImageAt(cache_.get(), x, at.y,
                   Plinth::Rect(0, 0, std::min(size().x, cached_width_), cached_height_));
}

}  // namespace zelvo::plinth
