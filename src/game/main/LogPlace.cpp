/*
 * Works out where the game's log belongs and directs the default log stream there, leaving the
 * stream as it was when there is no usable folder.
 */
#include "game/main/LogPlace.h"

#include <algorithm>

#include "engine/util/Paths.h"
#include "zelvo/log_stream.h"
#include "zelvo/path.h"

namespace zelvo::kandrel {

std::string game_log_path() {
    const std::string folder = Plinth::GetSharedAppDataFolder();
    if (folder.empty()) return {};
    // The name is appended directly, so the folder has to end with its own separator.
    std::string path = folder + log_file_name();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void place_game_log() {
    const std::string path = game_log_path();
    if (path.empty() || !make_directories(path)) return;
    // Truncating means the log holds only the current run.
    default_log_stream().buffer()->set_file(path, open_out | open_trunc);
}

}  // namespace zelvo::kandrel
