/*
 * Keeps one path string, built on the first call and shared.
 */
#include "game/levels/LevelsFile.h"

namespace zelvo::kandrel {

const std::string& levels_xml_path() {
    static const std::string path = "xml/levels.xml";
    return path;
}

}  // namespace zelvo::kandrel
