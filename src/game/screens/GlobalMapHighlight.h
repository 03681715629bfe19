#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/Control.h"
#include "game/screens/GlobalMapScreen.h"

namespace zelvo::kandrel {

class LocationControl;

// Sparkles rising from every open location of the map. It lies over the whole window, so its
// sparkles are placed in window coordinates and follow their locations as the view moves.
class GlobalMapScreen::DrawHighlightLocationsControl : public plinth::Control {
public:
    static constexpr size_t kSparklesPerLocation = 10;
    static constexpr int kLooks = 4;

    // One sparkle: thrown upward from its location's centre and pulled back down.
    struct HighlightSparkle {
        LocationControl* location = nullptr;
        std::shared_ptr<plinth::AnimationSpot> spot;
        float velocity_x = 0;
        float velocity_y = 0;
        float elapsed = 0;
    };
    using Sparkles = std::vector<HighlightSparkle>;

    DrawHighlightLocationsControl() = default;
    ~DrawHighlightLocationsControl() override;

    void add_location(LocationControl* location);
    void clear() { locations_.clear(); }
    void update(float dt);
    void draw(Plinth::Graphics& g) override;

    // The sparkles of a registered location; null for any other control.
    const Sparkles* sparkles(const LocationControl* location) const;

private:
    // Null when the skin has no picture for the chosen look.
    static std::shared_ptr<plinth::AnimationSpot> new_spot();
    static void advance(HighlightSparkle& sparkle, float dt);
    // Where the sparkle's frame may be drawn, turned or not, is painted again.
    void invalidate_spot(const plinth::AnimationSpot& spot);

    // In the order the locations were registered, so that the shared generator is drawn from in
    // the same order on every run.
    std::vector<std::pair<LocationControl*, Sparkles>> locations_;
};

}  // namespace zelvo::kandrel
