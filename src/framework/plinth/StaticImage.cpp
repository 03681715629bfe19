/*
 * Keeps an image spot matched to its control's size, with the image coming from the skin or from a
 * caller.
 */
#include "framework/plinth/StaticImage.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::plinth {

StaticImage::StaticImage(const std::string& skin_path) : BasicStatic(skin_path) {
    if (skin_path.empty() || !skin()) return;
    spot_.set_image(skin()->find_image(skin_path).GetImage());
    spot_.set_size(size().x, size().y);
}

StaticImage::StaticImage(Control* parent) {
    if (parent) parent->add_child(*this);
}

void StaticImage::set_image(Plinth::Image* image) {
    // Null goes to the spot too, but the control then keeps the size it had.
    spot_.set_image(image);
    if (image) set_size({image->mWidth, image->mHeight});
}

void StaticImage::on_resized() { spot_.set_size(size().x, size().y); }

}  // namespace zelvo::plinth
