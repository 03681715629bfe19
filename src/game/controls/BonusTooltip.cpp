/*
 * Builds a tooltip from the given picture and the skin's text for the bonus kind, wrapped in the
 * tooltip look shared by the skin's other tooltips.
 */
#include "game/controls/BonusTooltip.h"

#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextSpot.h"
#include "framework/plinth/Tooltip.h"
#include "game/controls/ImageWithTextControl.h"

namespace zelvo::kandrel {

namespace {

constexpr int kTextWidth = 200;
constexpr int kGap = 5;
constexpr float kPictureScale = 1.0f;

}  // namespace

std::shared_ptr<plinth::Control> make_bonus_tooltip(Plinth::Image* image, const std::string& kind) {
    auto text = std::make_shared<plinth::TextSpot>();
    text->set_font(plinth::skin()->font("root/tooltips/tooltip/font"));
    // The kind completes the key, so each kind needs its own skin entry: "abc" reads
    // root/tooltips/@bonus_desc_abc.
    text->set_text(plinth::skin()->text("root/tooltips/@bonus_desc_" + kind));
    text->set_size(kTextWidth, 0);
    return std::make_shared<plinth::Tooltip>(
        "root/tooltips/tooltip", std::make_shared<ImageWithTextControl>(image, kPictureScale, text, kGap));
}

}  // namespace zelvo::kandrel
