/*
 * Four images are looked up once, when the button is built, and show_face() then only swaps which
 * of them is current and asks for a repaint. draw() stretches that image over the button and
 * checks the enabled state itself, so disabling needs no change of face.
 */
#include "framework/plinth/ImagePushButton.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/impl/SkinnedWidget.h"

namespace zelvo::plinth {

ImagePushButton::ImagePushButton(Control& parent, const std::string& skin_path)
    : impl::FacedPushButton(parent, skin_path) {
    const Skin& s = impl::required_skin();
    normal_ = s.find_image(skin_path + "/normal");
    active_ = s.find_image(skin_path + "/active");
    selected_ = s.find_image(skin_path + "/selected");
    disabled_ = s.find_image(skin_path + "/disabled");
    current_ = normal_.GetImage();
}

void ImagePushButton::show_face(Face face) {
    current_ = face == Face::kPressed  ? selected_.GetImage()
               : face == Face::kActive ? active_.GetImage()
                                       : normal_.GetImage();
    invalidate();
}

void ImagePushButton::draw(Plinth::Graphics& g) {
    Plinth::MemoryImage* disabled = disabled_.GetImage();
    // Without a disabled image, a disabled button keeps showing its current face.
    Plinth::MemoryImage* image = is_enabled() || !disabled ? current_ : disabled;
    if (image) g.DrawImageStretched(image, 0, 0, size().x, size().y);
}

}  // namespace zelvo::plinth
