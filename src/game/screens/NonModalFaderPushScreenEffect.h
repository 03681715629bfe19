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

// Cross-fades from the picture of the screens below to a new full screen.
class NonModalFaderPushScreenEffect : public plinth::PushScreenEffect {
public:
    NonModalFaderPushScreenEffect(plinth::BasicScreen* screen, plinth::App& app, float seconds);
    ~NonModalFaderPushScreenEffect() override;

    void start() override;
    // One more frame is drawn at full strength before the effect ends.
    bool update() override;
    void draw(Plinth::Graphics& g) override;

    float progress() const { return progress_; }

private:
    plinth::App& app_;
    float rate_;
    float dt_;
    float progress_ = 0;
    std::unique_ptr<Plinth::MemoryImage> snapshot_;
    std::unique_ptr<Plinth::MemoryImage> previous_;
};

}  // namespace zelvo::kandrel
