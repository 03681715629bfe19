/*
 * Shows the life count over a backdrop and an animated heart. update moves only the heart, while
 * the number is fetched from lives_ at each draw.
 */
#include "game/controls/LivesControl.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/session/Lives.h"

namespace zelvo::kandrel {

// Keeps a reference to lives, which must outlive the control. tooltip_area_ has to stay declared
// before text_, which is built on it.
LivesControl::LivesControl(const Lives& lives, const std::string& skin_prefix)
    : Control(skin_prefix),
      lives_(lives),
      prefix_(skin_prefix),
      tooltip_area_(*this, skin_prefix + "/tooltip_area"),
      text_(tooltip_area_, skin_prefix + "/font", skin_prefix + "/lives_text", "root/tooltips/@lives_hint",
            "%lives%") {
    backdrop_.set_image(zelvo::plinth::skin()->image(prefix_ + "/life_back").GetImage());
    const zelvo::plinth::Point size = backdrop_.image_size();
    backdrop_.set_size(size.x, size.y);
    zelvo::plinth::setup_animation_spot(heart_, prefix_ + "/heart");
    heart_.play();
}

LivesControl::~LivesControl() = default;

void LivesControl::update(float dt) {
    if (heart_.update(dt)) invalidate();
}

void LivesControl::draw(Plinth::Graphics& g) {
    text_.show(lives_.count());
    backdrop_.draw(&g);
    heart_.draw(&g);
    text_.draw(g);
}

}  // namespace zelvo::kandrel
