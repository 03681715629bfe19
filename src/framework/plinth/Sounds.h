#pragma once
#include <string>

namespace zelvo::plinth {

// Sound effects by file name: the name without its extension is the engine's sound key, loaded on
// first use. A sound that cannot be loaded is remembered for the run (logged once, never tried
// again) and plays nothing. Returns an instance id, 0 when nothing plays.
int play_sound(const std::string& file_name, bool looping = false);
bool is_sound_playing(int id);
// Percent of full volume.
void set_sound_volume(int percent);
void set_music_volume(int percent);

// Music through the application's music interface. load_music takes the next music id whether
// the file loads or not (-1 without an application or music interface); `loaded`, when given,
// tells which.
int load_music(const std::string& file, bool* loaded = nullptr);
void play_music(int id, int offset, bool no_loop);
void stop_music(int id);
void unload_music(int id);
bool is_music_playing(int id);

// Forgets the playing instances and the sounds remembered as missing (the sound manager is
// about to go).
void reset_sounds();

}  // namespace zelvo::plinth
