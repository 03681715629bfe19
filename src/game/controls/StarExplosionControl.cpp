/*
 * Throws stars from a point in random directions and moves each along a straight line while its
 * animation plays. explode() fixes a star's full offset and its pace, and each update() advances
 * the fraction of that offset covered, from 0 to 1. A star that has arrived stays put until its
 * animation stops, and is then removed.
 */
#include "game/controls/StarExplosionControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/App.h"
#include "game/controls/OneShotSpot.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {

// As a float, so that dividing the random integer by it gives a fraction rather than 0.
constexpr float kRandMax = static_cast<float>(platform::kCRandMax);
constexpr float kTwoPi = 6.28318530718f;

}  // namespace

StarExplosionControl::StarExplosionControl(zelvo::plinth::Control& parent, const std::string& key_prefix,
                                           int variants)
    : Control(parent, ""), key_prefix_(key_prefix), variants_(variants) {
    set_position({0, 0});
    set_size(zelvo::plinth::current_screen_size());
}

StarExplosionControl::~StarExplosionControl() = default;

void StarExplosionControl::explode(zelvo::plinth::Point centre, int count, float speed, float spread,
                                   float radius) {
    for (int i = 0; i < count; ++i) {
        ExplosionParticle particle;
        particle.centre = centre;
        const float r = static_cast<float>(platform::CRand()) / kRandMax;
        // The fraction of the path covered per unit of dt, so the radius must not be 0. With speed
        // 200, radius 100 and spread 0.5 it runs from 1.5 to 2.5.
        particle.rate = speed / radius * (spread * r + 1.0f - spread / 2.0f);
        const float angle = static_cast<float>(platform::CRand()) * kTwoPi / kRandMax;
        // (0, -radius) turned by the angle.
        particle.vx = radius * std::sin(angle);
        particle.vy = -radius * std::cos(angle);
        // No variants means only the first key, not a division by zero.
        const int variant = variants_ > 0 ? platform::CRand() % variants_ : 0;
        particle.spot = start_one_shot_spot(key_prefix_ + std::to_string(variant));
        particles_.push_back(std::move(particle));
    }
}

// The offset is scaled by the fraction covered, and half the frame is taken off to centre the
// picture. With centre 100, offset 50, fraction 0.5 and a frame 20 wide, x is 115.
void StarExplosionControl::place(ExplosionParticle& particle) {
    const zelvo::plinth::Point frame = particle.spot->frame_size();
    particle.spot->set_position(particle.centre.x + particle.vx * particle.elapsed - frame.x / 2.0f,
                                particle.centre.y + particle.vy * particle.elapsed - frame.y / 2.0f);
}

bool StarExplosionControl::update(float dt) {
    if (particles_.empty()) return false;
    invalidate();
    for (ExplosionParticle& particle : particles_) {
        particle.spot->update(dt);
        // The animation is stepped before this test, so a star that has arrived still plays to its
        // end.
        if (!particle.spot->is_playing() || particle.elapsed >= 1.0f) continue;
        particle.elapsed = std::min(1.0f, particle.elapsed + dt * particle.rate);
        place(particle);
    }
    // Removed after the loop, since erasing inside it would invalidate the iteration. The call
    // that removes the last star still returns true; the next one returns false.
    std::erase_if(particles_, [](const ExplosionParticle& p) { return !p.spot->is_playing(); });
    return true;
}

// Adds back the half frame that place() took off.
std::vector<std::pair<float, float>> StarExplosionControl::star_centres() const {
    std::vector<std::pair<float, float>> centres;
    for (const ExplosionParticle& particle : particles_) {
        const auto at = particle.spot->float_position();
        const zelvo::plinth::Point frame = particle.spot->frame_size();
        centres.emplace_back(at.x + frame.x / 2.0f, at.y + frame.y / 2.0f);
    }
    return centres;
}

void StarExplosionControl::draw(Plinth::Graphics& g) {
    for (ExplosionParticle& particle : particles_) particle.spot->draw(&g);
}

}  // namespace zelvo::kandrel
