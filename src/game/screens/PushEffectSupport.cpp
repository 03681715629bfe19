/*
 * Converts the app's frame time from milliseconds to seconds, and fractions to alphas.
 */
#include "game/screens/PushEffectSupport.h"

#include "framework/plinth/App.h"

namespace zelvo::kandrel {

namespace {

constexpr float kPushEffectSupportSecondsPerMillisecond = 0.001f;

}  // namespace

float effect_step(const plinth::App& app) {
    return static_cast<float>(app.frame_time()) * kPushEffectSupportSecondsPerMillisecond;
}

// Adding 0.5 rounds to the nearest step: 0.5 gives 128, 1 gives 255. Nothing is clamped, so
// callers keep the value within 0 to 1.
int effect_alpha(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

}  // namespace zelvo::kandrel
