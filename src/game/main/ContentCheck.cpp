#include "game/main/ContentCheck.h"

#include "framework/plinth/ResourceManager.h"
#include "game/app/DataPaths.h"
#include "game/levels/LevelsValidation.h"
#include "zelvo/path.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kLanguageFile = "xml/language_id.xml";
constexpr const char* kResourcesFile = "xml/resource.xml";
// The loading screen's own pictures, and everything the game shows.
constexpr const char* kGroups[] = {"Loading", "Common"};

void require_file(const std::string& path, const std::string& what, std::vector<std::string>& faults) {
    if (!file_exists(path)) faults.push_back("Missing " + what + ": " + path);
}

}  // namespace

std::string skin_file_for(const std::string& language) {
    return "xml/" + language + "/skin_" + language + ".xml";
}

std::string texts_file_for(const std::string& language) {
    return "xml/" + language + "/" + language + ".xml";
}

std::vector<std::string> check_content_files(const std::string& language) {
    std::vector<std::string> faults;
    require_file(kLanguageFile, "language file", faults);
    require_file(skin_file_for(language), "skin file", faults);
    require_file(texts_file_for(language), "texts file", faults);
    require_file(kResourcesFile, "resources file", faults);
    for (const std::string& fault : validate_levels_file(levels_xml_path()))
        faults.push_back("Levels file " + levels_xml_path() + ": " + fault);
    return faults;
}

std::vector<std::string> check_resource_groups(const plinth::ResourceManager& resources) {
    std::vector<std::string> faults;
    for (const char* group : kGroups)
        if (resources.CountGroupResources(group) == 0)
            faults.push_back(std::string("Missing resource group \"") + group + "\" in " + kResourcesFile);
    return faults;
}

}  // namespace zelvo::kandrel
