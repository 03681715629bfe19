#pragma once
#include <string>

#include "framework/plinth/BasicStatic.h"
#include "framework/plinth/ImageSpot.h"

namespace zelvo::plinth {

// Shows an image through an image spot the size of the control.
class StaticImage : public BasicStatic {
public:
    // Placed from the skin; the image is the resource whose id is the skin path (none if missing).
    explicit StaticImage(const std::string& skin_path);
    // No image.
    explicit StaticImage(Control* parent);

    // A non-null image resizes the control to the image.
    void set_image(Plinth::Image* image);
    Plinth::Image* image() const { return spot_.image(); }
    Point image_size() const { return spot_.image_size(); }

    void draw(Plinth::Graphics& g) override { spot_.draw(&g); }
    void on_resized() override;

private:
    ImageSpot spot_;
};

}  // namespace zelvo::plinth
