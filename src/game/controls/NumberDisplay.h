#pragma once
#include <optional>
#include <string>

#include "framework/plinth/StringSpot.h"

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

// A HUD number with its hint: the value in decimal in the skin font, with the colour of the
// style path and centred on its x, and a text tooltip on the area whose text is the hint key's
// skin text with the placeholder set to the value. Rebuilt only when the value changes.
class NumberDisplay {
public:
    NumberDisplay(zelvo::plinth::Control& area, std::string font_id, std::string style_path,
                  std::string hint_key, std::string placeholder);

    void show(int value);
    // Whether the value is the one shown.
    bool shows(int value) const { return shown_ == value; }
    void draw(Plinth::Graphics& g) { text_.draw(&g); }
    const zelvo::plinth::StringSpot& text() const { return text_; }

private:
    zelvo::plinth::Control& area_;
    std::string font_id_;
    std::string style_path_;
    std::string hint_key_;
    std::string placeholder_;
    zelvo::plinth::StringSpot text_;
    // Nothing at first, so the first value is always built, whatever it is.
    std::optional<int> shown_;
};

}  // namespace zelvo::kandrel
