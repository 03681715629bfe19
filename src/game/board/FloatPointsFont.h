#pragma once

namespace Plinth {
class Font;
}

namespace zelvo::kandrel {

// The font of the board's floating score texts, "root/float_points/font" of the current skin;
// a skin without it raises the resource manager's exception.
class FloatPointsFont {
public:
    FloatPointsFont();
    Plinth::Font* font() const { return font_; }

private:
    Plinth::Font* font_;
};

}  // namespace zelvo::kandrel
