/*
 * Collects what is missing from the game's content as lines of text, one for each fault.
 * check_content_files() looks at the files themselves, while the other two checks ask a
 * ResourceManager that already holds the resource list. Each check gathers its faults instead of
 * stopping at the first, and an empty result means it found none. start_game() calls them in that
 * order and throws when one returns a fault.
 */
#include "game/main/ContentCheck.h"

#include <set>

#include "framework/plinth/ResourceManager.h"
#include "game/app/DataPaths.h"
#include "game/board/CellSkin.h"
#include "game/levels/FairyLevel.h"
#include "game/levels/LevelsValidation.h"
#include "game/session/LevelDescriptions.h"
#include "zelvo/path.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kLanguageFile = "xml/language_id.xml";
constexpr const char* kResourcesFile = "xml/resource.xml";
// The loading screen's own pictures, and everything the game shows.
constexpr const char* kGroups[] = {"Loading", "Common"};
constexpr const char* kGames[] = {"root/adventure", "root/survival"};
constexpr const char* kFairyMode = "fairy";

// Tests only that the file exists; what it contains is not looked at here.
void require_file(const std::string& path, const std::string& what, std::vector<std::string>& faults) {
    if (!file_exists(path)) faults.push_back("Missing " + what + ": " + path);
}

// Walks the levels of both games and gathers image ids in a set, so an image shared by many levels
// is reported once. The levels file is parsed here, which is why start_game() has it validated by
// check_content_files() beforehand.
std::set<std::string> level_image_ids(const std::string& levels_file) {
    std::set<std::string> ids;
    for (const char* game : kGames) {
        const LevelDescriptions descriptions(game, levels_file);
        for (const auto& [name, location] : descriptions.locations()) {
            for (const LevelDescription& level : location.levels) {
                for (std::string& id : CellSkin::image_ids(level.flowers_set, level.skin_size_set))
                    ids.insert(std::move(id));
                // The fairy's images are needed only in levels of the fairy mode; other levels add
                // just their flower images.
                if (level.mode != kFairyMode) continue;
                for (std::string& id : FairyLevel::fairy_image_ids(level.fairy_type))
                    ids.insert(std::move(id));
            }
        }
    }
    return ids;
}

}  // namespace

// For "en" this gives "xml/en/skin_en.xml", and texts_file_for() gives "xml/en/en.xml".
// start_game() uses both functions for the check and for the skin's settings, so the files checked
// are the files loaded.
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
    // The validator returns bare faults, so each gets the file's path in front to make sense in
    // the player's list.
    for (const std::string& fault : validate_levels_file(levels_xml_path()))
        faults.push_back("Levels file " + levels_xml_path() + ": " + fault);
    return faults;
}

std::vector<std::string> check_resource_groups(const plinth::ResourceManager& resources) {
    std::vector<std::string> faults;
    // A group that counts no resources is reported as missing, since the game could draw nothing
    // from it.
    for (const char* group : kGroups)
        if (resources.CountGroupResources(group) == 0)
            faults.push_back(std::string("Missing resource group \"") + group + "\" in " + kResourcesFile);
    return faults;
}

std::vector<std::string> check_level_images(const plinth::ResourceManager& resources,
                                            const std::string& levels_file) {
    std::vector<std::string> faults;
    for (const std::string& id : level_image_ids(levels_file)) {
        // Looks up the id in the resource list only, so this does not show whether the picture can
        // be loaded.
        if (resources.Images().count(id) == 0)
            faults.push_back("Missing image \"" + id + "\" in " + kResourcesFile + " for the levels file");
    }
    return faults;
}

}  // namespace zelvo::kandrel
