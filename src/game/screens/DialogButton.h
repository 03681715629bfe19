#pragma once
#include <functional>
#include <memory>
#include <string>

namespace zelvo::plinth {
class Control;
class StringPushButton;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

// A text button of the game's dialogs in the style "root/button/normal", labelled by the key's
// "@label". The skin position gives the button's centre x, so labels of any width stay centred.
std::unique_ptr<plinth::StringPushButton> make_dialog_button(plinth::Control& parent,
                                                             const std::string& skin_path,
                                                             const std::string& label_key,
                                                             std::function<void()> on_click);

}  // namespace zelvo::kandrel
