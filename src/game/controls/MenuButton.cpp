/*
 * Wraps a skinned push button in a control that adds a tooltip and an optional picture behind it.
 * The constructor does all the setup, and afterwards only the label is changed through this class.
 * Callers that need the button itself reach it through button(), while this control keeps
 * ownership.
 */
#include "game/controls/MenuButton.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StringPushButton.h"
#include "framework/plinth/TextTooltip.h"

namespace zelvo::kandrel {

MenuButton::MenuButton(zelvo::plinth::Control& parent, const std::string& skin_prefix)
    : Control(parent, skin_prefix),
      button_(std::make_unique<zelvo::plinth::StringPushButton>(*this, skin_prefix + "/menu",
                                                                "root/button/normal", "root/buttons/menu")),
      // The back picture is optional.
      back_(zelvo::plinth::skin()->find_image(skin_prefix + "/menu_back")) {
    button_->set_hand_cursor(true);
    auto tooltip = zelvo::plinth::make_text_tooltip("root/tooltips/tooltip");
    tooltip->set_text(zelvo::plinth::skin()->text("root/tooltips/@game_menu_button"));
    button_->set_tooltip(tooltip);
    // The skin gives the button's centre.
    const zelvo::plinth::Point at = button_->position();
    // Only x is shifted, by half the width: a centre of 400 and a width of 120 put the left edge
    // at 340.
    button_->set_position({at.x - button_->size().x / 2, at.y});
}

MenuButton::~MenuButton() = default;

void MenuButton::set_label(const std::string& text) { button_->set_label(text); }

void MenuButton::draw(Plinth::Graphics& g) {
    // With no back picture the handle yields null and nothing is drawn here.
    if (Plinth::MemoryImage* image = back_.GetImage()) g.DrawImageAt(image, 0, 0);
}

}  // namespace zelvo::kandrel
