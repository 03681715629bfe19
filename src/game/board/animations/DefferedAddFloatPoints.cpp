/*
 * Sums points per cell until the next update, then turns each sum into a text image, hands it to
 * the floating texts and finishes. It serves for one round: update empties the map and finishes
 * even if nothing was gathered.
 */
#include "game/board/animations/DefferedAddFloatPoints.h"

#include <string>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "game/board/animations/FloatPointsController.h"

namespace zelvo::kandrel {

DefferedAddFloatPoints::DefferedAddFloatPoints(std::shared_ptr<FloatPointsController> texts,
                                               Plinth::Font* font)
    : texts_(std::move(texts)), font_(font) {}

void DefferedAddFloatPoints::add(int points, zelvo::plinth::Point centre, const CellIndex& cell) {
    // The first call for a cell fixes the centre and later ones add points: 10 and then 15 show as
    // one +25 at the first centre.
    const auto [entry, added] = entries_.try_emplace(cell, Entry{points, centre});
    if (!added) entry->second.points += points;
}

std::shared_ptr<Plinth::Image> DefferedAddFloatPoints::text_image(Plinth::Font& font, int points) {
    const std::string text = "+" + std::to_string(points);
    auto image = std::make_shared<Plinth::MemoryImage>();
    image->Allocate(font.TextWidth(text), font.GetHeight());
    image->ClearPixels();
    Plinth::Graphics graphics(image.get());
    graphics.SetFont(&font);
    graphics.SetColor(Plinth::Color(255, 255, 255));
    // The text is placed by its baseline, so the font's ascent brings its top to the image's upper
    // edge.
    graphics.DrawText(text, 0, font.GetAscent());
    return image;
}

void DefferedAddFloatPoints::update(float) {
    for (const auto& [cell, entry] : entries_) {
        // Without a font or a text controller nothing can be shown, and the points are discarded
        // by the clear below.
        if (!font_ || !texts_) break;
        std::shared_ptr<Plinth::Image> image = text_image(*font_, entry.points);
        // The text controller takes a top-left corner, so half the image size is subtracted from
        // the centre.
        texts_->add(image, {entry.centre.x - image->GetWidth() / 2, entry.centre.y - image->GetHeight() / 2});
    }
    entries_.clear();
    finish();
}

}  // namespace zelvo::kandrel
