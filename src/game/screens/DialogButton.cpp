/*
 * Builds a text button in the dialogs' common style, shifts it so that its skin x becomes its
 * centre, and hands ownership to the caller with the click handler attached.
 */
#include "game/screens/DialogButton.h"

#include "framework/plinth/StringPushButton.h"

namespace zelvo::kandrel {

namespace {
constexpr const char* kButtonStyle = "root/button/normal";
}

std::unique_ptr<plinth::StringPushButton> make_dialog_button(plinth::Control& parent,
                                                             const std::string& skin_path,
                                                             const std::string& label_key,
                                                             std::function<void()> on_click) {
    auto button = std::make_unique<plinth::StringPushButton>(parent, skin_path, kButtonStyle, label_key);
    const plinth::Point at = button->position();
    // The width is halved as an integer: a button 121 wide with skin x 400 starts at 340.
    button->set_position({at.x - button->size().x / 2, at.y});
    button->set_on_click(std::move(on_click));
    return button;
}

}  // namespace zelvo::kandrel
