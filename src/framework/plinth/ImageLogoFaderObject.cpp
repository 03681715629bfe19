/*
 * Blits one image at its natural size onto the image behind the graphics, with the given alpha
 * carried by a white tint.
 */
#include "framework/plinth/ImageLogoFaderObject.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace zelvo::plinth {

namespace {

constexpr int kImageLogoFaderObjectNormalMode = 0;
constexpr float kImageLogoFaderObjectFullAlpha = 255.0f;

}  // namespace

void ImageLogoFaderObject::draw(Plinth::Graphics* g, float alpha) {
    if (!image_ || !g || !g->mDestImage) return;
    // Alpha is rounded to the nearest whole step: 0.5 gives 127.5 + 0.5 = 128.
    const Plinth::Color tint(255, 255, 255, static_cast<int>(alpha * kImageLogoFaderObjectFullAlpha + 0.5f));
    g->mDestImage->Blit(image_.get(), 0, 0, Plinth::Rect(0, 0, image_->mWidth, image_->mHeight), tint,
                        kImageLogoFaderObjectNormalMode);
}

}  // namespace zelvo::plinth
