/*
 * Shows a check button with one set of four images for unchecked and another for checked. The base
 * class reports selection and activation, each report picks the image anew, and a deselection also
 * flips the check.
 */
#include "framework/plinth/ImageCheckButton.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/impl/SkinnedWidget.h"

namespace zelvo::plinth {

namespace {

// The order must match Face, with the checked half kFaceCount places after the unchecked one,
// because choose_image uses the sum as the index.
const char* const kImageKeys[] = {"/normal",           "/active",          "/selected",
                                  "/disabled",         "/checked-normal",  "/checked-active",
                                  "/checked-selected", "/checked-disabled"};

}  // namespace

ImageCheckButton::ImageCheckButton(Control& parent, const std::string& skin_path)
    : BasicButton(parent, skin_path) {
    const Skin& s = impl::required_skin();
    for (size_t i = 0; i < images_.size(); ++i) images_[i] = s.find_image(skin_path + kImageKeys[i]);
    current_ = images_[kNormal].GetImage();
}

void ImageCheckButton::choose_image() {
    Face face = kNormal;
    // The first match wins: disabled goes before selected, and selected before active.
    if (!is_enabled())
        face = kDisabled;
    else if (is_selected())
        face = kSelected;
    else if (is_active())
        face = kActive;
    current_ = images_[static_cast<size_t>(face + (checked_ ? kFaceCount : 0))].GetImage();
    invalidate();
}

void ImageCheckButton::set_checked(bool checked) {
    // Setting the value it already has neither redraws nor runs the callback.
    if (checked == checked_) return;
    checked_ = checked;
    choose_image();
    if (on_change_) on_change_(checked_);
}

void ImageCheckButton::draw(Plinth::Graphics& g) {
    Plinth::MemoryImage* disabled = images_[kDisabled].GetImage();
    // The enabled state is read at paint time, since Control::set_enabled does not itself call
    // choose_image. A button without a disabled image keeps showing current_.
    Plinth::MemoryImage* image = is_enabled() || !disabled ? current_ : disabled;
    if (image) g.DrawImageAt(image, 0, 0);
}

void ImageCheckButton::on_selected() {
    BasicButton::on_selected();
    choose_image();
}

void ImageCheckButton::on_deselected() {
    BasicButton::on_deselected();
    choose_image();
    // The check flips when the selection ends, not when it begins. The callback comes last, so it
    // finds the new state and image in place.
    checked_ = !checked_;
    choose_image();
    if (on_change_) on_change_(checked_);
}

void ImageCheckButton::on_activated() {
    BasicButton::on_activated();
    choose_image();
}

void ImageCheckButton::on_deactivated() {
    BasicButton::on_deactivated();
    choose_image();
}

}  // namespace zelvo::plinth
