// The picture decoders. The first byte picks the format (its value modulo 4: TGA, JPEG, PNG,
// GIF); the rest is the file.
#include "engine/imagelib/ImageLib.h"
#include "fuzz/fuzz_target.h"

KANDREL_FUZZ_TARGET(image) {
    if (size < 1) return 0;
    static const char* const kExtensions[] = {".tga", ".jpg", ".png", ".gif"};
    const int format = data[0] % 4;
    const std::string path = kandrel::fuzz::WriteInputFile(data + 1, size - 1, kExtensions[format]);
    std::unique_ptr<ImageLib::Image> image;
    switch (format) {
        case 0: image = ImageLib::ReadTgaFile(path); break;
        case 1: image = ImageLib::ReadJpegFile(path); break;
        case 2: image = ImageLib::ReadPngFile(path); break;
        default: image = ImageLib::ReadGifFile(path); break;
    }
    if (image && image->PixelCount() > 0) {
        // The corners of the claimed size are read: a smaller buffer is caught there, and
        // large images stay cheap to check.
        volatile uint32_t sink = image->Row(0)[0] ^ image->Row(image->height - 1)[image->width - 1];
        (void)sink;
    }
    return 0;
}
