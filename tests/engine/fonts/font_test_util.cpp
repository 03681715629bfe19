/*
 * Writes the files that font tests load: description text as given, and glyph sheets saved as PNG.
 */
#include "font_test_util.h"

#include <cstring>

#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace fonttest {

std::string WriteFile(const std::string& dir, const std::string& name, const std::string& text) {
    const std::string path = dir + "/" + name;
    kandrel::test::WriteFileBytes(path, text);
    return path;
}

std::string WritePng(const std::string& dir, const std::string& name, int width, int height,
                     const std::vector<uint32_t>& pixels) {
    ImageLib::Image image;
    image.width = width;
    image.height = height;
    image.bits.reset(new uint32_t[size_t(width) * height]);
    // The buffer is sized from width x height but the copy from the vector, so callers pass
    // exactly that many pixels.
    std::memcpy(image.bits.get(), pixels.data(), pixels.size() * 4);
    const std::string path = dir + "/" + name;
    ImageLib::SavePngFile(path, image);
    return path;
}

}  // namespace fonttest
