#pragma once
#include <memory>

#include "engine/graphics/Rect.h"
#include "framework/plinth/Point.h"
#include "framework/plinth/PushScreenEffect.h"

namespace Plinth {
class MemoryImage;
}

namespace zelvo::plinth {
class App;
}

namespace zelvo::kandrel {

// Zooms into the adventure map toward the chosen location, then fades the game screen in over
// the zoom.
class AdventureStartLevelPushScreenEffect : public plinth::PushScreenEffect {
public:
    AdventureStartLevelPushScreenEffect(plinth::BasicScreen* screen, plinth::App& app);
    ~AdventureStartLevelPushScreenEffect() override;

    void start() override;
    bool update() override;
    void draw(Plinth::Graphics& g) override;

    // The map picture (not owned).
    void set_image(Plinth::MemoryImage* image) { image_ = image; }
    Plinth::MemoryImage* image() const { return image_; }
    // The target in the map picture's coordinates.
    void set_point(plinth::Point point) { point_ = point; }
    // The map picture's point shown at the window's top-left.
    void set_offset(plinth::Point offset) { offset_ = offset; }
    void set_scale(float scale) { scale_ = scale; }

    float zoom_progress() const { return zoom_; }
    float fade_progress() const { return fade_; }
    // The part of the map picture shown at the current zoom, kept inside the picture.
    Plinth::Rect source_rect() const;

private:
    plinth::App& app_;
    float dt_;
    float zoom_ = 0;
    float fade_ = 0;
    plinth::Point point_;
    plinth::Point offset_;
    float scale_ = 1.5f;
    std::unique_ptr<Plinth::MemoryImage> snapshot_;
    Plinth::MemoryImage* image_ = nullptr;
};

}  // namespace zelvo::kandrel
