#pragma once
#include <string>

#include "framework/plinth/BasicStatic.h"
#include "framework/plinth/TextSpot.h"

namespace zelvo::plinth {

// Word-wrapped text through a text spot at the control's origin.
class StaticText : public BasicStatic {
public:
    StaticText() = default;
    // Text, "<path>/font" (none when missing) and colour from the skin, wrapped at the control's
    // width; the control keeps its skin size.
    StaticText(Control& parent, const std::string& skin_path);

    void set_text(const std::string& text) { spot_.set_text(text); }
    void set_font(Plinth::Font* font) { spot_.set_font(font); }
    void set_color(const Plinth::Color& color) { spot_.set_color(color); }
    // Wraps at the current width; the control takes the text's size.
    void fit_to_text();
    TextSpot& spot() { return spot_; }

    void draw(Plinth::Graphics& g) override { spot_.draw(&g); }
    void on_resizing(Point& size) override { spot_.set_size(size.x, size.y); }

private:
    TextSpot spot_;
};

}  // namespace zelvo::plinth
