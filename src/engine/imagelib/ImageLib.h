#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

// A decoded picture: rows from the top, each pixel 0xAARRGGBB (in memory: blue, green, red, alpha).
class Image {
public:
    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    uint32_t* Row(int y) { return bits.get() + static_cast<size_t>(y) * static_cast<size_t>(width); }
    const uint32_t* Row(int y) const {
        return bits.get() + static_cast<size_t>(y) * static_cast<size_t>(width);
    }
    size_t PixelCount() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }

    int32_t width = 0;
    int32_t height = 0;
    // width x height pixels and kSpareWords more, so that a holder that marks the end of its
    // pixels can keep this buffer rather than copy it.
    std::unique_ptr<uint32_t[]> bits;
    static constexpr size_t kSpareWords = 1;
};

// Files are outside input: larger claims are refused before anything is allocated.
constexpr size_t kMaxImageSide = 16384;
constexpr size_t kMaxImagePixels = size_t{1} << 26;

// False for an empty size, and (logged) for one beyond the limits.
bool ImageSizeAllowed(size_t width, size_t height);
// A zero-filled image of the given size (spare words included), or null when the size is empty or too large.
std::unique_ptr<Image> NewImage(size_t width, size_t height);
// The same with its pixels unset, for a decoder that writes every one before the image is returned.
std::unique_ptr<Image> NewImageToFill(size_t width, size_t height);

// Colour of the pixels of an image that exists only as an alpha file (RGB; white by default).
inline std::atomic<uint32_t> AlphaFileColor{0xFFFFFFu};

// Reads path (any of .tga .jpg .png .gif, or no extension to try them in that order) and, when
// asked, merges the alpha file "_name" (or "name_") beside it.
std::unique_ptr<Image> LoadImageFile(const std::string& path, bool lookForAlpha);
// The same with the colour of an alpha-only image given, for readers on other threads.
std::unique_ptr<Image> LoadImageFile(const std::string& path, bool lookForAlpha, uint32_t alphaColor);

std::unique_ptr<Image> ReadTgaFile(const std::string& path);
std::unique_ptr<Image> ReadJpegFile(const std::string& path);
std::unique_ptr<Image> ReadPngFile(const std::string& path);
std::unique_ptr<Image> ReadGifFile(const std::string& path);

// How a saved PNG stores its rows: each under the filter libpng picks for it, or all unfiltered,
// which reads back in about half the time and packs flat, drawn art about as small.
enum class PngRows { Filtered, Unfiltered };
bool SavePngFile(const std::string& path, const Image& image, PngRows rows = PngRows::Filtered);
bool SaveJpegFile(const std::string& path, const Image& image);

}  // namespace ImageLib
