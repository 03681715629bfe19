#pragma once
#include <memory>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/LoadingScreen.h"
#include "framework/plinth/StringSpot.h"

namespace zelvo::kandrel {

class GameSession;

// The loading screen of the start-up: loads the group "Common" a few milliseconds per game step
// while a progress bar and a caption fade in on black; then the main menu takes its place.
class LS : public plinth::LoadingScreen {
public:
    static constexpr const char* kGroup = "Common";

    explicit LS(GameSession& session);

    void on_deactivated() override;
    // The screen is deleted here, once its layer has left.
    void on_popped() override;
    void on_calculate() override;
    void draw(Plinth::Graphics& g) override;

    float alpha() const { return alpha_; }
    const plinth::AnimationSpot& bar() const { return bar_; }

private:
    void on_loaded();

    GameSession* session_;
    float dt_;
    float progress_ = 0;
    float alpha_ = 0;
    bool drawn_ = false;
    // The bar and caption are drawn here while they fade in; made once, cleared every frame.
    std::unique_ptr<Plinth::MemoryImage> layer_;
    plinth::AnimationSpot bar_;
    plinth::StringSpot text_;
};

}  // namespace zelvo::kandrel
