#include "game/app/DataPaths.h"

#include "engine/util/Paths.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::kandrel {

const std::string& play_list_path() {
    static const std::string path = "data/music/play_list.txt";
    return path;
}

const std::string& data_folder() {
    static const std::string path = "xml";
    return path;
}

const std::string& levels_xml_path() {
    static const std::string path = data_folder() + "/levels.xml";
    return path;
}

std::string default_scores_path() {
    const std::string& language = plinth::language();
    return data_folder() + "/" + language + "/default_scores_" + language + ".xml";
}

const std::string& profiles_folder() {
    static const std::string path = Plinth::GetSharedAppDataFolder() + "profiles";
    return path;
}

const std::string& users_id_path() {
    static const std::string path = profiles_folder() + "/users.id";
    return path;
}

const std::string& last_logged_user_path() {
    static const std::string path = profiles_folder() + "/last_logged_user.dat";
    return path;
}

std::string high_scores_path(const std::string& table) { return profiles_folder() + "/" + table + ".hs"; }

}  // namespace zelvo::kandrel
