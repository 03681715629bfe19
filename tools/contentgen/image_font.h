#pragma once
// Writes an image font: a glyph sheet and the description that maps its characters.
#include <string>

namespace contentgen {

struct FontRecipe {
    std::string face = "DejaVu Sans:bold";
    int pixels = 16;
    int outline = 2;
    // The letters' own colour as three 0-255 numbers, whatever colour the program draws them in
    // (for texts it draws in a fixed colour). Empty: the drawing colour.
    std::string ink;
    // The outline's colour as three 0-255 numbers, for dark letters that must read on light paper
    // and on dark plates alike. Empty: a dark outline.
    std::string halo;
};

// Writes <base>.png and <base>.txt (base without extension); false with a message on failure.
bool WriteImageFont(const std::string& base, const FontRecipe& recipe, std::string& error);

}  // namespace contentgen
