#pragma once
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Control.h"

namespace zelvo::plinth {
class StringPushButton;
}

namespace zelvo::kandrel {

// The game screen's button that opens the game menu, over a back picture.
class MenuButton : public zelvo::plinth::Control {
public:
    MenuButton(zelvo::plinth::Control& parent, const std::string& skin_prefix);
    ~MenuButton() override;

    void set_label(const std::string& text);
    zelvo::plinth::StringPushButton& button() const { return *button_; }

    void draw(Plinth::Graphics& g) override;

private:
    std::unique_ptr<zelvo::plinth::StringPushButton> button_;
    Plinth::SharedImageHandle back_;
};

}  // namespace zelvo::kandrel
