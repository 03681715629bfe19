/*
 * Wraps the engine's slider, working in whole percent outside and in fractions from 0 to 1 inside.
 * Each bar takes an id from a registry whose single listener serves all bars; the engine reports a
 * change with that id, the listener finds the bar, and changed passes the percent to the callback.
 */
#include "framework/plinth/Slidebar.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/impl/ListenerRegistry.h"
#include "framework/plinth/impl/SkinnedWidget.h"

namespace zelvo::plinth {

namespace {

using SlidebarRegistry = impl::ListenerRegistry<Slidebar, impl::Listener>;

constexpr double kPercent = 100.0;
// Absorbs the binary rounding of percent x 0.01 (0.29 x 100 is 28.999...), far below the
// thousandth that still truncates (0.999 stays 99).
constexpr double kRoundingSlack = 1e-9;

int whole_percent(double value) { return static_cast<int>(value * kPercent + kRoundingSlack); }

}  // namespace

Slidebar::Images Slidebar::images_of(const std::string& skin_path) {
    // Runs before the base class is built, because the engine's slider wants the image pointers in
    // its constructor. The private constructor then copies the handles into images_, which keeps
    // them for the bar's lifetime.
    const Skin& s = impl::required_skin();
    Images images;
    images.thumb = s.image(skin_path + "/thumb");
    images.track = s.find_image(skin_path + "/track");
    return images;
}

Slidebar::Slidebar(Plinth::WidgetContainer* parent, const std::string& skin_path)
    : Slidebar(parent, skin_path, images_of(skin_path)) {}

Slidebar::Slidebar(Plinth::WidgetContainer* parent, const std::string& skin_path, const Images& images)
    : Plinth::Slider(images.track.GetImage(), images.thumb.GetImage(), SlidebarRegistry::instance().take_id(),
                     SlidebarRegistry::instance().listener()),
      skin_path_(skin_path),
      images_(images),
      parent_(parent) {
    // The id was taken for the base constructor and is read back from mId, so the registry and the
    // engine use the same number.
    SlidebarRegistry::instance().add(mId, this);
    impl::place_from_skin(*this, skin_path_);
    if (parent_) parent_->AttachChild(this);
}

Slidebar::~Slidebar() {
    // Removed first, so a late event with this id finds no bar and is dropped. The parent is asked
    // to detach the bar only if it still holds it.
    SlidebarRegistry::instance().remove(mId);
    if (parent_ && mParent == parent_) parent_->DetachChild(this);
}

// Setting 29 stores about 0.29, and value_percent gives 29 back.
void Slidebar::set_value_percent(int percent) { SetValue(percent * 0.01); }

int Slidebar::value_percent() const { return whole_percent(mValue); }

void Slidebar::changed(double value) {
    // Uses the same conversion as value_percent, so the callback and a later read agree. Without a
    // callback the change is ignored.
    if (on_change_) on_change_(whole_percent(value));
}

namespace impl {

void Listener::OnSliderValueChanged(int id, double value) {
    if (Slidebar* bar = SlidebarRegistry::instance().find(id)) bar->changed(value);
}

}  // namespace impl

}  // namespace zelvo::plinth
