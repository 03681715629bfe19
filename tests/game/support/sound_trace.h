/*
 * Hooks the game's sound observer for the object's lifetime, appending each reported key and a
 * space to one string that count() searches.
 */
#pragma once
// Every game sound played while it lives, as "key key ...".
#include <string>

#include "game/board/GameSound.h"

namespace kandrel::test {

struct SoundTrace {
    SoundTrace() {
        zelvo::kandrel::set_sound_observer([this](const std::string& key) { keys += key + " "; });
    }
    ~SoundTrace() { zelvo::kandrel::set_sound_observer(nullptr); }
    // The observer holds this object's address, and a copy's destructor would clear it early.
    SoundTrace(const SoundTrace&) = delete;
    SoundTrace& operator=(const SoundTrace&) = delete;

    int count(const std::string& key) const {
        int n = 0;
        for (size_t at = keys.find(key + " "); at != std::string::npos; at = keys.find(key + " ", at + 1))
            ++n;
        return n;
    }

    std::string keys;
};

}  // namespace kandrel::test
