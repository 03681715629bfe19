#pragma once
#include <memory>

#include "framework/plinth/PushScreenEffect.h"

namespace Plinth {
class MemoryImage;
}

namespace zelvo::plinth {
class App;
}

namespace zelvo::kandrel {

// Darkens the picture to the screen's dim level and fades a modal screen in over it.
class FaderPushScreenEffect : public plinth::PushScreenEffect {
public:
    FaderPushScreenEffect(plinth::BasicScreen* screen, plinth::App& app, float seconds);
    ~FaderPushScreenEffect() override;

    void start() override;
    // The step that reaches the end already ends the effect.
    bool update() override;
    void draw(Plinth::Graphics& g) override;

    float progress() const { return progress_; }

private:
    plinth::App& app_;
    float dt_;
    float rate_;
    float progress_ = 0;
    std::unique_ptr<Plinth::MemoryImage> snapshot_;
};

}  // namespace zelvo::kandrel
