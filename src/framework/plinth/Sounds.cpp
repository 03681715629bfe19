/*
 * Plays sound effects and music through the application's sound and music interfaces, handing out
 * integer ids instead of engine pointers. Each effect gets an instance kept in a map under its id
 * until a later play_sound finds it finished, or reset_sounds drops it. Music ids are simply
 * counted and passed to the engine. When there is no application or no interface, calls do nothing
 * and return 0, -1 or false.
 */
#include "framework/plinth/Sounds.h"

#include <climits>
#include <map>
#include <set>

#include "engine/app/PlinthAppBase.h"
#include "engine/audio/DSoundManager.h"
#include "engine/audio/MusicInterface.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/path.h"

namespace zelvo::plinth {

namespace {

// Turns percent into the engine's fraction: 50 becomes 0.5. Values are not limited to 0 to 100
// here.
constexpr double kSoundsPercent = 0.01;

struct SoundState {
    std::map<int, Plinth::SoundInstance*> playing;
    // Keys that failed to load once, so each is searched for and logged a single time until
    // reset_sounds.
    std::set<std::string> missing;
    int next_instance = 1;
    int next_music = 0;
};

SoundState& state() {
    static SoundState s;
    return s;
}

Plinth::SoundManager* sound_manager() {
    Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    return app ? app->GetSoundManager() : nullptr;
}

Plinth::MusicInterface* music() {
    Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    return app ? app->GetMusicInterface() : nullptr;
}

void release_finished() {
    auto& playing = state().playing;
    for (auto it = playing.begin(); it != playing.end();) {
        if (it->second->IsSounding()) {
            ++it;
        } else {
            // The instance is handed back to the engine before its entry goes. erase returns the
            // next entry, which keeps the loop valid.
            it->second->Discard();
            it = playing.erase(it);
        }
    }
}

// The folder and base name: "sounds/a.ogg" -> "sounds\a".
std::string sound_key(std::string name) {
    // Slashes are unified first, so both spellings of a path give one key. The extension is
    // dropped, so "a.ogg" and "a.wav" share a key, and also an entry in missing.
    for (char& c : name)
        if (c == '/') c = '\\';
    const SplitPath parts = split_path(name);
    return parts.directory.empty() ? parts.base : parts.directory + "\\" + parts.base;
}

// Ids run on through the negative numbers after the largest and never give 0.
int take_instance_id() {
    int& next = state().next_instance;
    const int id = next;
    next = next == INT_MAX ? INT_MIN : next + 1;
    if (next == 0) next = 1;
    return id;
}

}  // namespace

int play_sound(const std::string& file_name, bool looping) {
    Plinth::SoundManager* sounds = sound_manager();
    if (!sounds) return 0;
    // The only regular clean-up of finished sounds: it happens when the next one is played, not
    // when a sound ends.
    release_finished();
    const std::string key = sound_key(file_name);
    if (state().missing.count(key)) return 0;
    const int sound = sounds->FindOrLoadSound(key);
    if (sound < 0) {
        state().missing.insert(key);
        log_write_string(error_log(), "Cannot load sound " + key);
        return 0;
    }
    Plinth::SoundInstance* instance = sounds->CreateInstance(sound);
    // Having no instance to give is not recorded as missing, so the next call tries again. No id
    // is used up either.
    if (!instance) return 0;
    const int id = take_instance_id();
    instance->Start(looping, false);
    state().playing[id] = instance;
    return id;
}

bool is_sound_playing(int id) {
    auto it = state().playing.find(id);
    // Unknown ids, 0 included, give false, as does a finished sound still waiting in the map.
    return it != state().playing.end() && it->second->IsSounding();
}

void set_sound_volume(int percent) {
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current())
        app->ChangeEffectsVolume(percent * kSoundsPercent);
}

void set_music_volume(int percent) {
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current())
        app->ChangeMusicVolume(percent * kSoundsPercent);
}

int load_music(const std::string& file, bool* loaded) {
    if (loaded) *loaded = false;
    Plinth::MusicInterface* m = music();
    if (!m) return -1;
    // The id is used up and returned even when the track fails to open, so only the loaded flag
    // tells success. Ids start at 0, which is valid here, unlike for sounds.
    const int id = state().next_music++;
    const bool ok = m->OpenTrack(id, file);
    if (loaded) *loaded = ok;
    return id;
}

void play_music(int id, int offset, bool no_loop) {
    if (Plinth::MusicInterface* m = music()) m->StartTrack(id, offset, no_loop);
}

void stop_music(int id) {
    if (Plinth::MusicInterface* m = music()) m->Halt(id);
}

void unload_music(int id) {
    if (Plinth::MusicInterface* m = music()) m->Release(id);
}

bool is_music_playing(int id) {
    Plinth::MusicInterface* m = music();
    return m && m->IsPlaying(id);
}

void reset_sounds() {
    // Every instance is discarded before the map forgets it, whether it is still sounding or not.
    // The id counters are left alone, so an old id does not soon come to mean a new sound.
    for (auto& [id, instance] : state().playing) instance->Discard();
    state().playing.clear();
    state().missing.clear();
}

}  // namespace zelvo::plinth
