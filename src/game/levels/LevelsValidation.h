#pragma once
#include <string>
#include <vector>

namespace zelvo::plinth::xml {
class Document;
}

namespace zelvo::kandrel {

// Checks a whole levels file against what the game relies on: its boards and puzzle pictures,
// the value ranges of every level, the story's fixed locations and levels, and the prices,
// probabilities, puzzle points, survival time and lives. Each fault is one line; none means
// the file is sound.
std::vector<std::string> validate_levels(const zelvo::plinth::xml::Document& document);
// A file that cannot be read is one fault.
std::vector<std::string> validate_levels_file(const std::string& path);

}  // namespace zelvo::kandrel
