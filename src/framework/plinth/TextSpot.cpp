/*
 * Breaks text into lines that fit the spot's width and draws them one below another. Setting the
 * text or font, or resizing, empties lines_, and an empty lines_ is the signal to wrap again on
 * the next use. Changing the colour leaves the lines alone.
 */
#include "framework/plinth/TextSpot.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"

namespace zelvo::plinth {

namespace {

void replace_all(std::string& text, const std::string& from, const std::string& to) {
    // The search goes on after the inserted text, so a replacement is not scanned again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

void TextSpot::set_text(const std::string& text) {
    text_ = text;
    if (text_.size() >= 2) {
        replace_all(text_, "\\n", "\n");
        replace_all(text_, "\\t", "    ");
    }
    lines_.clear();
}

void TextSpot::set_font(Plinth::Font* font) {
    font_ = font;
    lines_.clear();
}

const std::vector<std::string>& TextSpot::lines() {
    if (lines_.empty()) wrap();
    return lines_;
}

// Takes characters until the line is too wide, then goes back to the last space. At 10 pixels a
// character and a width of 50, "one two" overflows at the w, giving "one" and "two".
void TextSpot::wrap() {
    lines_.clear();
    if (!font_) return;
    const int width = size().x;
    size_t start = 0;
    size_t space = std::string::npos;
    for (size_t i = 0; i < text_.size(); ++i) {
        const char c = text_[i];
        if (c == ' ') space = i;
        if (c == '\n') {
            // The line feed stays on the line, so a blank line is not an empty string; draw_impl
            // strips it.
            lines_.push_back(text_.substr(start, i - start + 1));
            start = i + 1;
            space = std::string::npos;
            continue;
        }
        if (font_->TextWidth(text_.substr(start, i - start + 1)) <= width) continue;
        if (space != std::string::npos && space >= start) {
            lines_.push_back(text_.substr(start, space - start));
            // The space at the break belongs to neither line.
            start = space + 1;
        } else {
            // A character wider than the spot on its own still moves on.
            lines_.push_back(text_.substr(start, i - start));
            start = i;
        }
        space = std::string::npos;
    }
    if (start < text_.size()) lines_.push_back(text_.substr(start));
}

void TextSpot::fit_to_text() {
    if (lines_.empty()) wrap();
    int widest = 0;
    for (const std::string& line : lines_) widest = std::max(widest, font_ ? font_->TextWidth(line) : 0);
    const int height = static_cast<int>(lines_.size()) * (font_ ? font_->GetHeight() : 0);
    // Sizing drops the lines; wrapping at the widest line's width gives them again.
    set_size(widest, height);
}

void TextSpot::draw_impl(Plinth::Graphics* g) {
    if (text_.empty() || !font_) return;
    if (lines_.empty()) wrap();
    int baseline = position().y + font_->GetAscent();
    const Plinth::Rect clip(static_cast<int>(g->mTransX), static_cast<int>(g->mTransY), size().x, size().y);
    // A copy, so that removing the line feed leaves the kept line whole.
    for (std::string line : lines_) {
        line.erase(std::remove(line.begin(), line.end(), '\n'), line.end());
        font_->DrawText(g, position().x, baseline, line, color_, clip);
        baseline += font_->GetHeight() + font_->GetLineSpacingOffset();
    }
}

}  // namespace zelvo::plinth
