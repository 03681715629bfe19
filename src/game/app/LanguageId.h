#pragma once
#include <string>

namespace zelvo::kandrel {

// The language code from "xml/language_id.xml" ("language/@lang"), read once it gives one.
const std::string& language_id();
// The next language_id() reads the file again.
void forget_language_id();
// Reads the file; a file that cannot be read or names no language (or not a plain name) gives "en", logged, so the
// game never runs without texts and layout.
std::string read_language_id(const std::string& file);

}  // namespace zelvo::kandrel
