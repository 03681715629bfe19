/*
 * Keeps a count of dead flowers against a limit and shows how many are left, as a number over a
 * picture and in a tooltip. Both texts are built from the two counters in one place, which has to
 * run after each change.
 */
#include "game/controls/DeadLimitControl.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextTooltip.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

DeadLimitControl::DeadLimitControl(const std::string& skin_prefix, int limit, int current)
    : Control(skin_prefix),
      prefix_(skin_prefix),
      tooltip_area_(*this, skin_prefix + "/tooltip_area"),
      background_(zelvo::plinth::skin()->image(skin_prefix + "/spider")),
      limit_(limit),
      current_(std::min(current, limit)) {
    // Needs both counters set, since the number and the hint are computed from them.
    refresh();
}

DeadLimitControl::~DeadLimitControl() = default;

void DeadLimitControl::add_dead() {
    // Stopping at the limit keeps limit_reached, which tests for equality, true after further
    // deaths.
    current_ = std::min(current_ + 1, limit_);
    refresh();
    invalidate();
}

void DeadLimitControl::remove_dead() {
    // With limit 5 and current 0 this gives -1, and the number shown becomes 6.
    --current_;
    refresh();
    invalidate();
}

void DeadLimitControl::refresh() {
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    const std::string style = prefix_ + "/numbers";
    number_.set_font(skin->font(prefix_ + "/font"));
    number_.set_color(skin->color(style));
    number_.set_centered();
    number_.set_position(skin->position(style));
    number_.set_text(std::to_string(limit_ - current_));
    // The size is measured from the text, so it is set after the font and the text.
    number_.set_size(number_.text_size().x, number_.text_size().y);

    zelvo::TextTemplate values;
    values.set_number("%total%", limit_);
    values.set_number("%current%", current_);
    values.set_number("%left%", limit_ - current_);
    auto tooltip = zelvo::plinth::make_text_tooltip("root/tooltips/tooltip");
    tooltip->set_text(skin->format_text("root/tooltips/@dead_limit_hint", values));
    tooltip_area_.set_tooltip(tooltip);
}

void DeadLimitControl::draw(Plinth::Graphics& g) {
    if (Plinth::MemoryImage* image = background_.GetImage()) g.DrawImageAt(image, 0, 0);
    number_.draw(&g);
}

}  // namespace zelvo::kandrel
