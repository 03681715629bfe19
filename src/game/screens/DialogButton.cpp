#include "game/screens/DialogButton.h"

#include "framework/plinth/StringPushButton.h"
#include "game/screens/ScreenPlacement.h"

namespace zelvo::kandrel {

namespace {
constexpr const char* kButtonStyle = "root/button/normal";
}

std::unique_ptr<plinth::StringPushButton> make_dialog_button(plinth::Control& parent,
                                                             const std::string& skin_path,
                                                             const std::string& label_key,
                                                             std::function<void()> on_click) {
    auto button = std::make_unique<plinth::StringPushButton>(parent, skin_path, kButtonStyle, label_key);
    centre_on_skin_x(*button);
    button->set_on_click(std::move(on_click));
    return button;
}

}  // namespace zelvo::kandrel
