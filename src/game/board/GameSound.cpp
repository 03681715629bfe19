/*
 * Passes each key to an optional observer before playing it.
 */
#include "game/board/GameSound.h"

#include "framework/plinth/Sounds.h"

namespace zelvo::kandrel {

namespace {
SoundObserver& observer() {
    static SoundObserver o;
    return o;
}
}  // namespace

void play_game_sound(const std::string& key) {
    if (observer()) observer()(key);
    // The key brings its own leading slash: "/board/rotate" gives "data/sounds/board/rotate".
    zelvo::plinth::play_sound(std::string(kSoundFolder) + key);
}

void set_sound_observer(SoundObserver observer_) { observer() = std::move(observer_); }

}  // namespace zelvo::kandrel
