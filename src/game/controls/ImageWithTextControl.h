#pragma once
#include <memory>

#include "framework/plinth/Control.h"
#include "framework/plinth/ImageSpot.h"

namespace Plinth {
class Image;
}
namespace zelvo::plinth {
class TextSpot;
}

namespace zelvo::kandrel {

// A picture with a text to its right, each centred vertically against the other; the content
// of picture tooltips and balloons. Sized to what it shows.
class ImageWithTextControl : public zelvo::plinth::Control {
public:
    ImageWithTextControl(Plinth::Image* image, float scale, std::shared_ptr<zelvo::plinth::TextSpot> text,
                         int gap);
    // Keeps the image alive as long as the control.
    ImageWithTextControl(std::shared_ptr<Plinth::Image> image, float scale,
                         std::shared_ptr<zelvo::plinth::TextSpot> text, int gap);
    ~ImageWithTextControl() override;

    const zelvo::plinth::ImageSpot& picture() const { return picture_; }
    const zelvo::plinth::TextSpot& text() const { return *text_; }

    void draw(Plinth::Graphics& g) override;

private:
    void layout(Plinth::Image* image, float scale, int gap);

    zelvo::plinth::ImageSpot picture_;
    std::shared_ptr<zelvo::plinth::TextSpot> text_;
    std::shared_ptr<Plinth::Image> image_holder_;
};

}  // namespace zelvo::kandrel
