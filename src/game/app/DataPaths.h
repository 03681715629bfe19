#pragma once
#include <string>

namespace zelvo::kandrel {

// The program's own files (xml/, data/, config/) lie beside the executable and are named
// relative to it: the engine's start-up makes the executable's folder the working folder. The
// player's files lie in the shared application-data folder. Composed paths are made at their
// first use and kept for the run.

const std::string& play_list_path();
// The program's "xml" folder.
const std::string& data_folder();
const std::string& levels_xml_path();
// The language is the one given to the skin settings.
std::string default_scores_path();
const std::string& profiles_folder();
const std::string& users_id_path();
const std::string& last_logged_user_path();
std::string high_scores_path(const std::string& table);
// The composed paths are made again at their next use (from the application-data folder as it is
// then).
void forget_data_paths();

}  // namespace zelvo::kandrel
