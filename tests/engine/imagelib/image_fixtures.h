#pragma once
// Builders of small image files for the reader tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ImageLib {
class Image;
}

namespace imagetest {

// Writes bytes to a new temporary file of that name and gives its path.
std::string WriteTempFile(const std::string& name, const std::string& bytes);
std::vector<uint32_t> PixelsOf(const ImageLib::Image& image);

// --- PNG through libpng, rows given exactly as stored (packed, 16-bit big-endian) ---
struct PngSpec {
    int width = 0;
    int height = 0;
    int colorType = 0;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;
    std::vector<uint8_t> palette;  // r, g, b per entry
    std::vector<uint8_t> paletteAlpha;
    bool colorKey = false;  // tRNS for grey/RGB: the colour below is transparent
    uint16_t keyRed = 0, keyGreen = 0, keyBlue = 0, keyGrey = 0;
};
std::string EncodePng(const PngSpec& spec);
// Packs indexes or grey levels of `bits` each, first pixel in the high bits.
std::vector<uint8_t> PackBits(const std::vector<int>& values, int bits);

// --- JPEG through libjpeg ---
// components: 1 grey, 3 RGB, 4 CMYK; samples row after row.
std::string EncodeJpeg(int width, int height, int components, const std::vector<uint8_t>& samples,
                       bool progressive = false);

// --- GIF ---
using Codes = std::vector<std::pair<int, int>>;  // code, width in bits
// Standard GIF LZW with width growth and a clear code when the dictionary is full; with
// deferredClear the encoder stops adding entries instead of clearing.
Codes LzwEncode(const std::vector<uint8_t>& indexes, int minCodeSize, bool deferredClear = false);
// Packs codes least significant bit first into data sub-blocks, ending with a zero count.
std::string PackCodes(const Codes& codes);

struct GifSpec {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> globalTable;  // r, g, b per entry; size a power of two >= 2, or empty
    std::vector<uint8_t> localTable;
    int transparent = -1;  // graphic control extension when >= 0
    bool interlaced = false;
    int minCodeSize = 8;
    std::string data;      // the packed image data (PackCodes)
    bool comment = false;  // a comment and an application extension before the image
};
std::string BuildGif(const GifSpec& spec);
// The stored row order of an interlaced picture of the given height.
std::vector<int> InterlacedRows(int height);

// --- TGA: 18-byte header and raw pixel bytes ---
std::string BuildTga(int width, int height, int bitsPerPixel, int descriptor, const std::string& pixels);

// Little-endian pixel bytes of 0xAARRGGBB values.
std::string PixelBytes(const std::vector<uint32_t>& pixels);

}  // namespace imagetest
