#pragma once
// Small fixtures for the font tests: description files and glyph sheets in a temporary folder.
#include <cstdint>
#include <string>
#include <vector>

namespace fonttest {

// Writes text to dir/name and gives the path.
std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text);
// A PNG of width x height pixels, pixel(x, y) = pixels[y * width + x] (0xAARRGGBB).
std::string WritePng(const std::string& dir, const std::string& name, int width, int height,
                     const std::vector<uint32_t>& pixels);

}  // namespace fonttest
