#pragma once
// What an image's textures take, for the debug statistics. The renderer's headers cannot sit
// beside the display's in one file, so these figures are read in a file of their own.
#include <cstdint>

namespace Plinth {

class MemoryImage;

struct TextureFigures {
  bool present = false;  // the image has a texture set
  int bytes = 0;
  uint32_t format = 0;  // a format bit, 0 when the textures could not be made
};

TextureFigures TextureFiguresOf(const MemoryImage& image);
// "A8R8G8B8", "A4R4G4B4", "R5G6B5" or "Palette8" for the format bits; "" for others.
const char* TextureFormatName(uint32_t format);

}  // namespace Plinth
