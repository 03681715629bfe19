#include "game/app/Options.h"

#include "framework/plinth/ConfigValue.h"

namespace zelvo::kandrel {

namespace {

using plinth::config;
using plinth::ConfigValue;
using plinth::ConfigValueReadOnly;

// Registered with the store at static initialisation, so start-up writes the defaults the
// configuration file lacks. The keys and defaults are the configuration file's format.
ConfigValue<int> music_volume("options/@music_volume", 50);
ConfigValue<int> sound_volume("options/@sound_volume", 100);
ConfigValue<bool> full_screen("options/@full_screen", true);
ConfigValue<bool> acceleration("options/@acceleration", true);
ConfigValue<bool> custom_cursor("options/@custom_cursor", false);
ConfigValueReadOnly<bool> load_progress("debug/@show_load_progress", true);
ConfigValue<bool> cheats("debug/@cheats_enable", false);
ConfigValue<bool> survival_always("debug/@survival_always_enabled", false);

// A damaged value costs one log line and reads as its default.
int read(const ConfigValue<int>& value) { return config().read_int(value.key(), value.default_value()); }
bool read(const ConfigValue<bool>& value) { return config().read_bool(value.key(), value.default_value()); }

}  // namespace

int option_music_volume() { return read(music_volume); }
int option_sound_volume() { return read(sound_volume); }
bool option_full_screen() { return read(full_screen); }
bool option_acceleration() { return read(acceleration); }
bool option_custom_cursor() { return read(custom_cursor); }
void set_option_music_volume(int percent) { config().set_int(music_volume.key(), percent); }
void set_option_sound_volume(int percent) { config().set_int(sound_volume.key(), percent); }
void set_option_full_screen(bool on) { config().set_bool(full_screen.key(), on); }
void set_option_acceleration(bool on) { config().set_bool(acceleration.key(), on); }
void set_option_custom_cursor(bool on) { config().set_bool(custom_cursor.key(), on); }

bool cheats_enabled() { return read(cheats); }
bool show_load_progress() { return load_progress.value(); }
bool survival_always_enabled() { return read(survival_always); }

}  // namespace zelvo::kandrel
