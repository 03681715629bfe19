#pragma once
#include <string>
#include <vector>

namespace zelvo::plinth {
class ResourceManager;
}

namespace zelvo::kandrel {

// What the game needs of its program folder before it opens a screen, each missing or damaged
// piece as one line a player can act on; none means the folder is complete. The files are
// checked first; the resource groups once the skin has read the resources file.
// The skin's and the texts' files of a language.
std::string skin_file_for(const std::string& language);
std::string texts_file_for(const std::string& language);

std::vector<std::string> check_content_files(const std::string& language);
std::vector<std::string> check_resource_groups(const plinth::ResourceManager& resources);
// Every image the levels of the levels file draw with: their flower and size sets and their
// fairies' looks.
std::vector<std::string> check_level_images(const plinth::ResourceManager& resources,
                                            const std::string& levels_file);

}  // namespace zelvo::kandrel
