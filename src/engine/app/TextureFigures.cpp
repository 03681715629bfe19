/*
 * Copies the byte count and format bit from an image's texture set, or returns the defaults
 * without one.
 */
#include "engine/app/TextureFigures.h"

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/TextureSet.h"

namespace Plinth {

TextureFigures TextureFiguresOf(const MemoryImage& image) {
  TextureFigures f;
  if (!image.mTextureSet) return f;
  f.present = true;
  f.bytes = image.mTextureSet->mTextureBytes;
  f.format = image.mTextureSet->mFormat;
  return f;
}

}  // namespace Plinth
