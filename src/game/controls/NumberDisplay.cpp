/*
 * Turns an integer into a positioned text and a matching tooltip, both taken from the skin. show()
 * does the work and remembers the value, so calling it on every draw is cheap while the number
 * stays the same.
 */
#include "game/controls/NumberDisplay.h"

#include <utility>

#include "framework/plinth/Control.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextTooltip.h"
#include "zelvo/text_template.h"

namespace zelvo::kandrel {

NumberDisplay::NumberDisplay(zelvo::plinth::Control& area, std::string font_id, std::string style_path,
                             std::string hint_key, std::string placeholder)
    : area_(area),
      font_id_(std::move(font_id)),
      style_path_(std::move(style_path)),
      hint_key_(std::move(hint_key)),
      placeholder_(std::move(placeholder)) {}

void NumberDisplay::show(int value) {
    if (shown_ == value) return;
    shown_ = value;
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    text_.set_font(skin->font(font_id_));
    text_.set_color(skin->color(style_path_));
    text_.set_text(std::to_string(value));
    // The size has to follow the font and the text, because the centring below uses it: x 200 and
    // a width of 60 give a left edge of 170.
    text_.set_size(text_.text_size().x, text_.text_size().y);
    const zelvo::plinth::Point at = skin->position(style_path_);
    text_.set_position({at.x - text_.size().x / 2, at.y});

    zelvo::TextTemplate values;
    values.set_number(placeholder_, value);
    auto tooltip = zelvo::plinth::make_text_tooltip("root/tooltips/tooltip");
    tooltip->set_text(skin->format_text(hint_key_, values));
    // The tooltip belongs to the area, which is held by reference and must outlive this object.
    area_.set_tooltip(tooltip);
}

}  // namespace zelvo::kandrel
