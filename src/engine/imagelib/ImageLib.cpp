/*
 * Allocates images within fixed size limits and loads picture files by name. LoadImageFile splits
 * the path, tries the matching readers until one succeeds, then, if asked, calls itself for a
 * companion file whose blue channel supplies the alpha. That inner call passes false for
 * lookForAlpha, which keeps the recursion one level deep.
 */
#include <algorithm>
#include <cctype>
#include <string>

#include "engine/imagelib/ImageLib.h"
#include "platform/system/debug.h"
#include "platform/system/memory.h"

namespace ImageLib {

Image::~Image() = default;

bool ImageSizeAllowed(size_t width, size_t height) {
    if (width == 0 || height == 0) return false;
    // The sides are tested before the product, so the multiplication cannot overflow: two sides of
    // 16384 give 2^28.
    if (width <= kMaxImageSide && height <= kMaxImageSide && width * height <= kMaxImagePixels) return true;
    platform::DebugOutput("Image of " + std::to_string(width) + " x " + std::to_string(height) +
                          " pixels refused: larger than the limit\n");
    return false;
}

namespace {

std::unique_ptr<Image> NewImageOf(size_t width, size_t height, bool zeroed) {
    if (!ImageSizeAllowed(width, height)) return nullptr;
    auto image = std::make_unique<Image>();
    const size_t words = width * height + Image::kSpareWords;
    // The nothrow form turns a failed pixel allocation into a null result instead of an exception.
    image->bits.reset(zeroed ? new (std::nothrow) uint32_t[words]() : new (std::nothrow) uint32_t[words]);
    if (!image->bits) return nullptr;
    if (!zeroed) platform::PrefaultForWriting(image->bits.get(), words * sizeof(uint32_t));
    image->width = static_cast<int32_t>(width);
    image->height = static_cast<int32_t>(height);
    return image;
}

}  // namespace

std::unique_ptr<Image> NewImage(size_t width, size_t height) { return NewImageOf(width, height, true); }

std::unique_ptr<Image> NewImageToFill(size_t width, size_t height) {
    return NewImageOf(width, height, false);
}

namespace {

bool SameExtension(const std::string& a, const char* b) {
    return a.size() == std::char_traits<char>::length(b) &&
           std::equal(a.begin(), a.end(), b, [](char x, char y) {
               // tolower is undefined for negative values other than EOF, hence the casts to
               // unsigned char.
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

size_t LastSeparator(const std::string& path) {
    const size_t back = path.rfind('\\');
    const size_t slash = path.rfind('/');
    if (back == std::string::npos) return slash;
    if (slash == std::string::npos) return back;
    return std::max(back, slash);
}

}  // namespace

std::unique_ptr<Image> LoadImageFile(const std::string& path, bool lookForAlpha) {
    // The shared colour is read once here, so a change by another thread cannot affect a load
    // under way.
    return LoadImageFile(path, lookForAlpha, AlphaFileColor.load());
}

std::unique_ptr<Image> LoadImageFile(const std::string& path, bool lookForAlpha, uint32_t alphaColor) {
    const size_t sep = LastSeparator(path);
    const size_t dot = path.rfind('.');
    std::string ext;
    std::string base = path;
    // A dot counts only after the last separator: "a.b/pic" has no extension, so each reader is
    // tried with its own suffix.
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
        ext = path.substr(dot);
        base = path.substr(0, dot);
    }

    using Reader = std::unique_ptr<Image> (*)(const std::string&);
    static const std::pair<const char*, Reader> readers[] = {
        {".tga", ReadTgaFile}, {".jpg", ReadJpegFile}, {".png", ReadPngFile}, {".gif", ReadGifFile}};
    std::unique_ptr<Image> image;
    for (const auto& [extension, read] : readers) {
        if (!ext.empty() && !SameExtension(ext, extension)) continue;
        image = read(base + extension);
        if (image) break;
    }
    if (!lookForAlpha) return image;

    const size_t nameStart = sep == std::string::npos ? 0 : sep + 1;
    // For "art/ball" this asks for "art/_ball", and the next attempt is "art/ball_".
    std::unique_ptr<Image> alpha =
        LoadImageFile(path.substr(0, nameStart) + "_" + path.substr(nameStart), false, alphaColor);
    if (!alpha) alpha = LoadImageFile(path + "_", false, alphaColor);
    if (!alpha) return image;

    if (image) {
        // An alpha file of another size is ignored and the picture is returned unchanged.
        if (image->width == alpha->width && image->height == alpha->height) {
            uint32_t* dst = image->bits.get();
            const uint32_t* src = alpha->bits.get();
            for (size_t i = 0, n = image->PixelCount(); i < n; ++i)
                dst[i] = (dst[i] & 0x00FFFFFFu) | (src[i] << 24);
        }
        return image;
    }
    uint32_t* p = alpha->bits.get();
    // The blue byte moves up to become alpha: 0xFF808080 with white gives 0x80FFFFFF. alphaColor
    // must have a zero top byte, or it would disturb that alpha.
    for (size_t i = 0, n = alpha->PixelCount(); i < n; ++i) p[i] = (p[i] << 24) | alphaColor;
    return alpha;
}

}  // namespace ImageLib
