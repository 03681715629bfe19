#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/plinth/Control.h"

namespace zelvo::plinth {
class AnimationSpot;
}

namespace zelvo::kandrel {

// Bursts of animated stars thrown out of points; the level kinds' end effects. Each star flies
// out to the burst's radius and stays there until its animation ends.
class StarExplosionControl : public zelvo::plinth::Control {
public:
    // Window-sized at the origin; the stars' keys are the prefix and a variant 0..variants-1.
    StarExplosionControl(zelvo::plinth::Control& parent, const std::string& key_prefix, int variants);
    ~StarExplosionControl() override;

    // Each star's pace is speed scaled by 1 - spread/2 + spread * r for a random r in [0, 1].
    void explode(zelvo::plinth::Point centre, int count, float speed, float spread, float radius);
    // False when no star is left.
    bool update(float dt);
    bool is_empty() const { return particles_.empty(); }
    // The stars' frame centres; read by tests.
    std::vector<std::pair<float, float>> star_centres() const;

    void draw(Plinth::Graphics& g) override;

private:
    struct ExplosionParticle {
        std::shared_ptr<zelvo::plinth::AnimationSpot> spot;
        zelvo::plinth::Point centre;
        float vx = 0;
        float vy = 0;
        float elapsed = 0;
        float rate = 0;
    };
    static void place(ExplosionParticle& particle);

    std::string key_prefix_;
    int variants_;
    std::vector<ExplosionParticle> particles_;
};

}  // namespace zelvo::kandrel
