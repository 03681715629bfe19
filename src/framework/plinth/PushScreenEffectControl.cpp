/*
 * Forwards drawing to the current effect and notes that a frame was drawn; without an effect the
 * flag stays as it was.
 */
#include "framework/plinth/PushScreenEffectControl.h"

#include "framework/plinth/PushScreenEffect.h"

namespace zelvo::plinth {

void PushScreenEffectControl::draw(Plinth::Graphics& g) {
    if (!effect_) return;
    drawn_ = true;
    effect_->draw(g);
}

}  // namespace zelvo::plinth
