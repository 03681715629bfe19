/*
 * Shows one map location as a picture that is drawn only while highlighted_ is set, and runs a
 * callback when pressed. Two paths feed that flag: handle() switches it as the cursor enters and
 * leaves, and set_highlight() lets an outside caller do the same. Both invalidate the control so
 * that draw() can show the new state. The tooltip text is looked up by the map key, separately
 * from the key that places the control and names its picture.
 */
#include "game/controls/LocationControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/ImageSize.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextTooltip.h"

namespace zelvo::kandrel {

std::shared_ptr<zelvo::plinth::Control> location_tooltip(const std::string& map_key) {
    auto tooltip = zelvo::plinth::make_text_tooltip("root/tooltips/tooltip");
    tooltip->set_text(zelvo::plinth::skin()->text("root/locations/tooltips/@" + map_key));
    return tooltip;
}

LocationControl::LocationControl(zelvo::plinth::Control& parent, const std::string& map_key,
                                 const std::string& skin_key, std::function<void()> click_action)
    : Control(parent, skin_key),
      click_action_(std::move(click_action)),
      image_(zelvo::plinth::skin()->image(skin_key).GetImage()),
      map_key_(map_key) {
    set_size(zelvo::plinth::image_size(image_));
    set_hand_cursor(true);
}

LocationControl::~LocationControl() = default;

void LocationControl::set_highlight(bool on) {
    highlighted_ = on;
    invalidate();
}

std::shared_ptr<zelvo::plinth::Control> LocationControl::tooltip() const {
    return location_tooltip(map_key_);
}

zelvo::plinth::EventResult LocationControl::accepts(zelvo::plinth::events::Event& event) {
    return dynamic_cast<zelvo::plinth::events::CursorEvent*>(&event) != nullptr;
}

zelvo::plinth::EventResult LocationControl::handle(zelvo::plinth::events::Event& event) {
    // An event that already has a handler changes nothing here, neither the hover flags nor a
    // click.
    if (event.handler()) return false;
    if (const auto* move = dynamic_cast<const zelvo::plinth::PositionEvent*>(&event)) {
        if (contains(move->position())) {
            if (!hovered_) {
                hovered_ = highlighted_ = true;
                invalidate();
            }
            return true;
        }
        // Leaving counts only after an entry, so a highlight set through set_highlight() survives
        // cursor moves elsewhere on the map.
        if (hovered_) {
            hovered_ = highlighted_ = false;
            invalidate();
        }
        return false;
    }
    if (const auto* press = dynamic_cast<const zelvo::plinth::SelectPressEvent*>(&event)) {
        if (!contains(press->position())) return false;
        // The action is optional; a press inside is consumed even without one.
        if (click_action_) click_action_();
        return true;
    }
    return false;
}

void LocationControl::draw(Plinth::Graphics& g) {
    if (highlighted_) g.DrawImageAt(image_, 0, 0);
}

}  // namespace zelvo::kandrel
