/*
 * Reads the golden through ImageLib and fails the running test on a missing file, a different size
 * or a differing pixel; a golden just written is read back and compared too.
 */
#pragma once
// Compares pixels with a small golden PNG under tests/data/golden; KANDREL_WRITE_GOLDENS=1
// writes the golden from the pixels first, for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/imagelib/ImageLib.h"
#include "support/test_env.h"

namespace kandrel::test {

// Pixels are taken row by row and must number at least width * height. A failed ASSERT leaves only
// this function, so the calling test runs on.
inline void ExpectLikeGolden(const std::vector<uint32_t>& pixels, int width, int height,
                             const std::string& name) {
    const std::string path = DataDir() + "/golden/" + name;
    if (std::getenv("KANDREL_WRITE_GOLDENS")) {
        ImageLib::Image image;
        image.width = width;
        image.height = height;
        image.bits = std::make_unique<uint32_t[]>(pixels.size());
        std::memcpy(image.bits.get(), pixels.data(), pixels.size() * sizeof(uint32_t));
        ASSERT_TRUE(ImageLib::SavePngFile(path, image));
    }
    const std::unique_ptr<ImageLib::Image> golden = ImageLib::ReadPngFile(path);
    ASSERT_NE(golden, nullptr) << path;
    ASSERT_EQ(golden->width, width);
    ASSERT_EQ(golden->height, height);
    int differences = 0;
    for (int i = 0; i < width * height; ++i) {
        // The counter moves only on a mismatch: all are counted, but just the first five are
        // printed.
        if (golden->bits[static_cast<size_t>(i)] != pixels[static_cast<size_t>(i)] && differences++ < 5) {
            ADD_FAILURE() << "pixel (" << i % width << ", " << i / width << "): " << std::hex << pixels[i]
                          << " where the golden has " << golden->bits[static_cast<size_t>(i)];
        }
    }
    EXPECT_EQ(differences, 0);
}

}  // namespace kandrel::test
