#pragma once

namespace Plinth {
class Graphics;
}

namespace zelvo::plinth {

// One logo of the fader's sequence, drawn with an alpha of 0 to 1.
class LogoFaderObject {
public:
    virtual ~LogoFaderObject() = default;
    virtual void draw(Plinth::Graphics* g, float alpha) = 0;
};

}  // namespace zelvo::plinth
