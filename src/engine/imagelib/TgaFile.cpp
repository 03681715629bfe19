#include "engine/imagelib/ByteSource.h"
#include "engine/imagelib/ImageLib.h"

namespace ImageLib {

// Only uncompressed 32-bit pictures stored top-down with 8 attribute bits are read.
std::unique_ptr<Image> ReadTgaFile(const std::string& path) {
    ByteSource in;
    if (!in.Open(path)) return nullptr;
    uint8_t h[18];
    if (in.Read(h, sizeof h) != sizeof h) return nullptr;
    const size_t width = h[12] | (h[13] << 8);
    const size_t height = h[14] | (h[15] << 8);
    const uint8_t bitsPerPixel = h[16];
    const uint8_t descriptor = h[17];
    if (bitsPerPixel != 32 || descriptor != 0x28) return nullptr;
    std::unique_ptr<Image> image = NewImage(width, height);
    if (!image) return nullptr;
    // Stored as blue, green, red, alpha: the in-memory order of our pixels. A short file leaves
    // the missing pixels transparent black.
    in.Read(image->bits.get(), image->PixelCount() * sizeof(uint32_t));
    return image;
}

}  // namespace ImageLib
