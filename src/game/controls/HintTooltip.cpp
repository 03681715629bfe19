/*
 * Builds a hint from the inside out: the text goes into a spot of fixed width, an
 * ImageWithTextControl sets it beside the picture, and a Tooltip frames the result. The overloads
 * differ only in who owns the picture.
 */
#include "game/controls/HintTooltip.h"

#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextSpot.h"
#include "framework/plinth/Tooltip.h"
#include "game/controls/ImageWithTextControl.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kFrame = "root/tooltips/tooltip";
constexpr const char* kHintTooltipFont = "root/tooltips/tooltip/font";
constexpr int kHintTooltipTextWidth = 200;
constexpr int kHintTooltipGap = 5;

std::shared_ptr<zelvo::plinth::TextSpot> hint_text(const std::string& text) {
    auto spot = std::make_shared<zelvo::plinth::TextSpot>();
    spot->set_font(zelvo::plinth::skin()->font(kHintTooltipFont));
    // Height 0 is provisional; ImageWithTextControl fits the spot to its text before reading the
    // size.
    spot->set_size(kHintTooltipTextWidth, 0);
    spot->set_text(text);
    return spot;
}

}  // namespace

// Takes no ownership of the picture, so the caller must keep it for as long as the tooltip may be
// drawn.
std::shared_ptr<zelvo::plinth::Tooltip> make_picture_hint(Plinth::Image* image, float scale,
                                                          const std::string& text) {
    return std::make_shared<zelvo::plinth::Tooltip>(
        kFrame, std::make_shared<ImageWithTextControl>(image, scale, hint_text(text), kHintTooltipGap));
}

std::shared_ptr<zelvo::plinth::Tooltip> make_picture_hint(std::shared_ptr<Plinth::Image> image, float scale,
                                                          const std::string& text) {
    return std::make_shared<zelvo::plinth::Tooltip>(
        kFrame,
        std::make_shared<ImageWithTextControl>(std::move(image), scale, hint_text(text), kHintTooltipGap));
}

}  // namespace zelvo::kandrel
