#pragma once

namespace zelvo::kandrel {

// The player's options and the debug switches, kept in the configuration store. The setters
// write the store only: nothing changes on screen or in the sound until the options are
// applied to the engine.
int option_music_volume();
int option_sound_volume();
bool option_full_screen();
bool option_acceleration();
bool option_custom_cursor();
void set_option_music_volume(int percent);
void set_option_sound_volume(int percent);
void set_option_full_screen(bool full_screen);
void set_option_acceleration(bool acceleration);
void set_option_custom_cursor(bool custom_cursor);

bool cheats_enabled();
// Read once, when the configuration's defaults are applied at start-up.
bool show_load_progress();
bool survival_always_enabled();

}  // namespace zelvo::kandrel
