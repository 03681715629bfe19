#pragma once
#include <memory>

#include "framework/plinth/LogoFaderObject.h"

namespace Plinth {
class Image;
}

namespace zelvo::plinth {

// A full-screen image logo, blitted at the destination's top-left whatever the translation.
class ImageLogoFaderObject : public LogoFaderObject {
public:
    explicit ImageLogoFaderObject(std::shared_ptr<Plinth::Image> image) : image_(std::move(image)) {}
    void draw(Plinth::Graphics* g, float alpha) override;

private:
    std::shared_ptr<Plinth::Image> image_;
};

}  // namespace zelvo::plinth
