#include "game/controls/OneShotSpot.h"

namespace zelvo::kandrel {

std::shared_ptr<zelvo::plinth::AnimationSpot> start_one_shot_spot(const std::string& skin_key) {
    auto spot = std::make_shared<zelvo::plinth::AnimationSpot>();
    zelvo::plinth::setup_animation_spot(*spot, skin_key);
    // This must come after the setup, which may apply the skin's loop setting, and before playback
    // starts.
    spot->set_loop(false);
    spot->play();
    return spot;
}

}  // namespace zelvo::kandrel
