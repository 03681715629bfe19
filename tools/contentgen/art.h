#pragma once
// The recipes of the pack's pictures: each draws one cel of an image from a short recipe text.
#include <string>
#include <vector>

#include "canvas.h"

namespace contentgen {

struct ArtRequest {
    std::vector<std::string> words;  // the recipe split at ':'
    int cel = 0;                     // index of the cel being drawn
    int cels = 1;                    // cels in the image
};

// Draws the cel into the canvas (sized to one cel); false for an unknown recipe.
bool DrawArt(const ArtRequest& request, Canvas& canvas);

// The names of every recipe, for messages.
std::string KnownRecipes();

}  // namespace contentgen
