#pragma once
#include <string>

namespace platform {

// The executable's full path (/proc/self/exe) and its folder (no trailing separator).
std::string ProgramPath();
std::string ProgramFolder();
// $TMPDIR or /tmp, ending with "/".
std::string TempFolder();
// Per-user application data: $XDG_CONFIG_HOME, else ~/.config (no trailing separator).
std::string UserAppDataFolder();
// Shared application data: $XDG_DATA_HOME, else ~/.local/share (no trailing separator).
std::string SharedAppDataFolder();
// $XDG_RUNTIME_DIR, else the temporary folder (no trailing separator).
std::string RuntimeFolder();
std::string CurrentFolder();
bool SetCurrentFolder(const std::string& path);

}  // namespace platform
