#include "game/app/DataPaths.h"

#include "engine/util/Paths.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/KeptForTheRun.h"
#include "platform/system/file.h"

namespace zelvo::kandrel {

namespace {

struct ComposedPaths {
    KeptForTheRun<std::string> levels_xml;
    KeptForTheRun<std::string> profiles;
    KeptForTheRun<std::string> users_id;
    KeptForTheRun<std::string> last_logged_user;
};

ComposedPaths& composed() {
    static ComposedPaths paths;
    return paths;
}

}  // namespace

const std::string& play_list_path() {
    static const std::string path = "data/music/play_list.txt";
    return path;
}

const std::string& data_folder() {
    static const std::string path = "xml";
    return path;
}

const std::string& levels_xml_path() {
    return composed().levels_xml.get([] { return data_folder() + "/levels.xml"; });
}

std::string default_scores_path() {
    const std::string& language = plinth::language();
    return data_folder() + "/" + language + "/default_scores_" + language + ".xml";
}

const std::string& profiles_folder() {
    // Named as the file system names it, whatever separators the application-data folder comes
    // with: every player file's path is made from it, and the log shows them as they are found.
    return composed().profiles.get(
        [] { return platform::NativePath(Plinth::GetSharedAppDataFolder() + "profiles"); });
}

const std::string& users_id_path() {
    return composed().users_id.get([] { return profiles_folder() + "/users.id"; });
}

const std::string& last_logged_user_path() {
    return composed().last_logged_user.get([] { return profiles_folder() + "/last_logged_user.dat"; });
}

std::string high_scores_path(const std::string& table) { return profiles_folder() + "/" + table + ".hs"; }

void forget_data_paths() { composed() = {}; }

}  // namespace zelvo::kandrel
