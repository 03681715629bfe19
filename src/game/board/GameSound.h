#pragma once
#include <functional>
#include <string>

namespace zelvo::kandrel {

// The game's sounds are named by keys such as "/board/rotate", below the sound folder.
inline constexpr const char* kSoundFolder = "data/sounds";

// Plays the sound of a key once, not looping.
void play_game_sound(const std::string& key);

// Also told every key played (null stops it); tests follow the sounds through it.
using SoundObserver = std::function<void(const std::string& key)>;
void set_sound_observer(SoundObserver observer);

}  // namespace zelvo::kandrel
