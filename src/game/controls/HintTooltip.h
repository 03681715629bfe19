#pragma once
#include <memory>
#include <string>

#include "framework/plinth/Tooltip.h"

namespace Plinth {
class Image;
}

namespace zelvo::kandrel {

// A hint of the HUD: a picture with a text of up to 200 pixels to its right, in the game's
// tooltip frame and font. The text is the skin text already formatted.
std::shared_ptr<zelvo::plinth::Tooltip> make_picture_hint(Plinth::Image* image, float scale,
                                                          const std::string& text);
// Keeps the picture alive as long as the tooltip.
std::shared_ptr<zelvo::plinth::Tooltip> make_picture_hint(std::shared_ptr<Plinth::Image> image, float scale,
                                                          const std::string& text);

}  // namespace zelvo::kandrel
