#pragma once
// A display on a headless desktop, made current for display copies for the length of a test, and
// the layout of its surface words for the pixel forms.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageHost.h"
#include "surface_reference.h"
#include "test_display.h"

// The blends the surface tables run: plain, tinted, translucent tint, additive, tinted additive.
struct SurfaceBlend {
    int mode;
    Plinth::Color tint;
};
inline const SurfaceBlend kSurfaceBlends[] = {{0, Plinth::Color::White},
                                              {0, Plinth::Color(255, 128, 64, 255)},
                                              {0, Plinth::Color(200, 255, 90, 180)},
                                              {1, Plinth::Color::White},
                                              {1, Plinth::Color(255, 100, 30, 200)}};

template <class Param>
class SurfaceFixture : public ::testing::TestWithParam<Param> {
protected:
    void Open(platform::DesktopSettings desktop) {
        previous = Plinth::ImageHost::Current();
        Plinth::ImageHost::SetCurrent(&host);
        display = kandrel::test::OpenTestDisplay(desktop, 64);
        ASSERT_NE(display, nullptr);
        host.display = display.get();
        layout = {{display->mRedMask, display->mGreenMask, display->mBlueMask}, desktop.bits == 16};
    }
    // A w x h surface image holding `fill`, its software copies dropped so that draws go to the
    // surface.
    std::unique_ptr<Plinth::DDImage> Surface(const std::vector<uint32_t>& fill, int w, int h) {
        auto image = std::make_unique<Plinth::DDImage>(display.get());
        image->SetPixels(fill.data(), w, h, true);
        EXPECT_TRUE(image->EnsureSurface());
        image->FreeSoftwareCopies();
        return image;
    }
    // The surface's words, row by row.
    static std::vector<uint32_t> Words(Plinth::DDImage& image) {
        std::vector<uint32_t> words(size_t(image.mWidth) * size_t(image.mHeight));
        for (int j = 0; j < image.mHeight; ++j)
            for (int i = 0; i < image.mWidth; ++i)
                words[size_t(j * image.mWidth + i)] = image.PeekSurface()->PixelAt(i, j);
        return words;
    }
    // Reports the first few pixels where the surface differs from `want`.
    static void ExpectWords(Plinth::DDImage& image, const std::vector<uint32_t>& want,
                            const std::string& what) {
        const std::vector<uint32_t> got = Words(image);
        int wrong = 0;
        for (size_t k = 0; k < got.size() && wrong < 3; ++k)
            if (got[k] != want[k]) {
                ++wrong;
                ADD_FAILURE() << what << " at " << k % size_t(image.mWidth) << "," << k / size_t(image.mWidth)
                              << std::hex << ": got " << got[k] << " want " << want[k];
            }
    }

    void TearDown() override {
        display.reset();
        Plinth::ImageHost::SetCurrent(previous);
        kandrel::test::ForgetTestDisplay();
    }

    kandrel::test::DisplayHost host;
    Plinth::ImageHost* previous = nullptr;
    std::unique_ptr<Plinth::DDInterface> display;
    surfaceref::Layout layout{};
};
