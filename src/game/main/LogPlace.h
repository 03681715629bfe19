#pragma once
#include <string>

namespace zelvo::kandrel {

// The game's log lies in the player's data folder beside the profiles: an installed program's
// folder is not writable. Empty when that folder is not known.
std::string game_log_path();

// Points the process's log at game_log_path() before anything is logged. When the folder cannot
// be made the log keeps its own search (another writable folder, else no log): the game runs on
// either way.
void place_game_log();

}  // namespace zelvo::kandrel
