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
    if (image) {
        // Every pixel the decoder claims is there is read once.
        uint32_t sum = 0;
        for (size_t i = 0; i < image->PixelCount(); ++i) sum += image->bits[i];
        volatile uint32_t sink = sum;
        (void)sink;
    }
    return 0;
}
