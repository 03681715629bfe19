/*
 * Keeps a fixed number of animated sparkles going over each registered location. A step first tops
 * up every location's set, then moves each sparkle and has its old and new place repainted, and
 * last drops those whose animation has ended, so their replacements come with the next step. The
 * locations are raw pointers owned by the map screen: once it destroys those controls, the list
 * must be cleared before update runs again.
 */
#include "game/screens/GlobalMapHighlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "engine/widgets/Widget.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/controls/LocationControl.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kLookKey = "root/highlight_location/t";
constexpr float kGlobalMapHighlightSpeed = 100.0f;
// Pulls the sparkles back down, in pixels per second squared.
constexpr float kGravity = 25.0f;
// After this many seconds a sparkle stands still and plays out its animation.
constexpr float kFlightSeconds = 1.0f;

}  // namespace

GlobalMapScreen::DrawHighlightLocationsControl::~DrawHighlightLocationsControl() = default;

// The set starts empty and is filled by the next update. Registering a control twice would give it
// two sets, of which sparkles() finds the first.
void GlobalMapScreen::DrawHighlightLocationsControl::add_location(LocationControl* location) {
    locations_.emplace_back(location, Sparkles());
}

const GlobalMapScreen::DrawHighlightLocationsControl::Sparkles*
GlobalMapScreen::DrawHighlightLocationsControl::sparkles(const LocationControl* location) const {
    const auto it = std::find_if(locations_.begin(), locations_.end(),
                                 [location](const auto& entry) { return entry.first == location; });
    return it == locations_.end() ? nullptr : &it->second;
}

// The look is a number from 0 to 3 appended to the key, so a draw of 6 picks the picture ending in
// t2.
std::shared_ptr<plinth::AnimationSpot> GlobalMapScreen::DrawHighlightLocationsControl::new_spot() {
    const std::string key = kLookKey + std::to_string(platform::CRand() % kLooks);
    // The sparkles are decoration: a skin without their pictures shows the map without them.
    if (!plinth::skin()->find_image(key).GetImage()) return nullptr;
    auto spot = std::make_shared<plinth::AnimationSpot>();
    plinth::setup_animation_spot(*spot, key);
    spot->play();
    return spot;
}

void GlobalMapScreen::DrawHighlightLocationsControl::update(float dt) {
    for (auto& [location, sparkles] : locations_) {
        while (sparkles.size() < kSparklesPerLocation) {
            // Upward, turned by up to a quarter turn either way.
            const float angle = static_cast<float>(platform::CRand()) * (std::numbers::pi_v<float> / 2) /
                                    platform::kCRandMax -
                                std::numbers::pi_v<float> / 4;
            std::shared_ptr<plinth::AnimationSpot> spot = new_spot();
            // Leaving the loop matters: without a picture the set would never reach its full size.
            // The location gets another try on the next step.
            if (!spot) break;
            // Window y grows downward, so upward is negative. An angle of 0 gives a velocity of
            // (0, -100), an eighth of a turn about (71, -71).
            sparkles.push_back({location, std::move(spot), kGlobalMapHighlightSpeed * std::sin(angle),
                                -kGlobalMapHighlightSpeed * std::cos(angle), 0});
        }
    }
    for (auto& [location, sparkles] : locations_) {
        location->invalidate();
        // The sparkles fly beyond their locations: where each was and where it is are painted again.
        for (HighlightSparkle& sparkle : sparkles) {
            invalidate_spot(*sparkle.spot);
            advance(sparkle, dt);
            invalidate_spot(*sparkle.spot);
        }
        std::erase_if(sparkles, [](const HighlightSparkle& sparkle) { return !sparkle.spot->is_playing(); });
    }
}

void GlobalMapScreen::DrawHighlightLocationsControl::invalidate_spot(const plinth::AnimationSpot& spot) {
    const plinth::AnimationSpot::FloatPoint at = spot.float_position();
    const plinth::Point frame = spot.frame_size();
    // A turned frame reaches beyond its upright box, never by more than half its longer side.
    const int margin = std::max(frame.x, frame.y) / 2 + 1;
    // A 20 by 10 frame at (100, 50) has a margin of 11 and repaints 42 by 32 pixels from (89, 39).
    // Rounding down keeps the left and top edges covered at negative positions too.
    widget().InvalidateArea(Plinth::Rect(static_cast<int>(std::floor(at.x)) - margin,
                                         static_cast<int>(std::floor(at.y)) - margin, frame.x + 2 * margin,
                                         frame.y + 2 * margin));
}

void GlobalMapScreen::DrawHighlightLocationsControl::advance(HighlightSparkle& sparkle, float dt) {
    // The animation must advance even after the flight is over, as a sparkle is removed only when
    // it stops playing.
    sparkle.spot->update(dt);
    if (sparkle.elapsed >= kFlightSeconds) return;
    sparkle.elapsed = std::min(sparkle.elapsed + dt, kFlightSeconds);
    sparkle.velocity_y += kGravity * dt;
    const plinth::Point at = sparkle.location->position();
    const plinth::Point size = sparkle.location->size();
    const plinth::Point frame = sparkle.spot->frame_size();
    // The place is worked out afresh from the location's present centre, not added to the last
    // one, so a flying sparkle moves along when the map scrolls.
    const float x =
        static_cast<float>(at.x) + static_cast<float>(size.x) / 2 + sparkle.velocity_x * sparkle.elapsed;
    const float y =
        static_cast<float>(at.y) + static_cast<float>(size.y) / 2 + sparkle.velocity_y * sparkle.elapsed;
    // The spot is placed by its upper left corner, so half the frame is taken off to centre it.
    sparkle.spot->set_position(x - static_cast<float>(frame.x) / 2, y - static_cast<float>(frame.y) / 2);
}

void GlobalMapScreen::DrawHighlightLocationsControl::draw(Plinth::Graphics& g) {
    for (const auto& entry : locations_)
        for (const HighlightSparkle& sparkle : entry.second) sparkle.spot->draw(&g);
}

}  // namespace zelvo::kandrel
