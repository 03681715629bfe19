#include "game/screens/PushEffectSupport.h"

#include "engine/graphics/Color.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Rect.h"
#include "framework/plinth/App.h"

namespace zelvo::kandrel {

namespace {

constexpr float kSecondsPerMillisecond = 0.001f;
constexpr int kNormalDrawMode = 0;

}  // namespace

float effect_step(const plinth::App& app) {
    return static_cast<float>(app.frame_time()) * kSecondsPerMillisecond;
}

int effect_alpha(float value) { return static_cast<int>(value * 255.0f + 0.5f); }

void blit_faded(Plinth::Graphics& g, Plinth::Image* image, int x, int y, int alpha) {
    if (!image || !g.mDestImage) return;
    g.mDestImage->Blit(image, x, y, Plinth::Rect(0, 0, image->mWidth, image->mHeight),
                       Plinth::Color(255, 255, 255, alpha), kNormalDrawMode);
}

}  // namespace zelvo::kandrel
