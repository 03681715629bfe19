// A smooth stretch covers all of its rectangle with the picture: its last column and row show the
// picture's last column and row, and a picture of one opaque colour stays that colour throughout,
// stretched up, down, or one way up and the other down. On memory images, on 16- and 32-bit
// surfaces and on 16- and 32-bit 3-D displays; each target's own 1:1 stretch of the picture gives
// the words to expect there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/DDImage.h"
#include "engine/graphics/DDInterface.h"
#include "engine/graphics/ImageHost.h"
#include "engine/graphics/MemoryImage.h"
#include "test_display.h"

using namespace Plinth;

namespace {

constexpr int kSize = 160;
// The picture: 28 x 24 like a frame's middle, neither a power of two, so that a 3-D display
// keeps it in a larger texture.
constexpr int kPictureWidth = 28, kPictureHeight = 24;
constexpr uint32_t kBody = 0xFFE6D2A0, kLastColumn = 0xFF3080C0, kLastRow = 0xFF70A030, kCorner = 0xFF802060;
constexpr uint32_t kFill = 0xFF101820;

enum class Target { kMemory, kSurface, k3D };

struct Case {
    const char* name;
    Target target;
    int bits;
};

// Images live with the display under test; a 3-D display keeps textures of them.
class Host : public ImageHost {
public:
    DDInterface* display = nullptr;
    void RegisterImage(MemoryImage*) override {}
    void UnregisterImage(MemoryImage* image) override {
        if (display && display->mIs3D) display->ForgetImageTextures(image);
    }
    void DropImageFromDisplay(MemoryImage* image) override { UnregisterImage(image); }
    bool Is3DActive() override { return display && display->mIs3D; }
    NativeDisplay* GetDisplay() override { return display; }
    bool ReadBackTextures(MemoryImage*) override { return false; }
    void SetSharedImagesNeedCleanUp() override {}
};

class StretchEdgesTest : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        previous = ImageHost::Current();
        ImageHost::SetCurrent(&host);
        const Case& c = GetParam();
        if (c.target == Target::kMemory) {
            memory = std::make_unique<MemoryImage>(nullptr);
            memory->Allocate(kSize, kSize);
            std::fill(memory->GetPixels(), memory->GetPixels() + kSize * kSize, kFill);
            memory->NotePixelsChanged();
            return;
        }
        platform::DesktopSettings desktop = platform::DesktopOfDepth(c.bits);
        if (c.target == Target::k3D) {
            desktop.width = desktop.height = kSize;
            platform::SetDesktopSettings(desktop);
            display = std::make_unique<DDInterface>(nullptr);
            display->mWidth = display->mHeight = kSize;
            display->mIs3D = true;
            host.display = display.get();
            ASSERT_EQ(display->Open(0, true), DDInterface::RESULT_OK) << display->mLastError;
            display->ScreenImage()->FillRect(Rect(0, 0, kSize, kSize), Color(0x10, 0x18, 0x20), 0);
            return;
        }
        display = kandrel::test::OpenTestDisplay(desktop, kSize);
        ASSERT_NE(display, nullptr);
        host.display = display.get();
        surface = std::make_unique<DDImage>(display.get());
        const std::vector<uint32_t> fill(size_t(kSize) * kSize, kFill);
        surface->SetPixels(fill.data(), kSize, kSize, true);
        ASSERT_TRUE(surface->EnsureSurface());
        surface->FreeSoftwareCopies();
    }
    void TearDown() override {
        pictures.clear();
        surface.reset();
        display.reset();
        ImageHost::SetCurrent(previous);
        kandrel::test::ForgetTestDisplay();
    }

    Image* Dest() {
        if (memory) return memory.get();
        if (surface) return surface.get();
        return display->ScreenImage();
    }
    uint32_t At(int x, int y) {
        if (memory) return memory->GetPixels()[y * kSize + x];
        if (surface) return surface->PeekSurface()->PixelAt(x, y);
        return display->mDrawSurface->PixelAt(x, y);
    }
    // The picture, its last column and row in colours of their own unless `plain`.
    MemoryImage* Picture(bool plain) {
        std::vector<uint32_t> pixels(size_t(kPictureWidth) * kPictureHeight, kBody);
        if (!plain)
            for (int y = 0; y < kPictureHeight; ++y)
                for (int x = 0; x < kPictureWidth; ++x) {
                    const bool right = x == kPictureWidth - 1, bottom = y == kPictureHeight - 1;
                    if (right || bottom)
                        pixels[size_t(y) * kPictureWidth + x] = right && bottom ? kCorner
                                                                : right         ? kLastColumn
                                                                                : kLastRow;
                }
        pictures.push_back(std::make_unique<MemoryImage>(&host));
        pictures.back()->SetPixels(pixels.data(), kPictureWidth, kPictureHeight, true);
        return pictures.back().get();
    }
    void Stretch(MemoryImage* picture, const Rect& to) {
        Dest()->BlitStretched(picture, to, Rect(0, 0, kPictureWidth, kPictureHeight),
                              Rect(0, 0, kSize, kSize), Color::White, 0, false);
    }

    Host host;
    ImageHost* previous = nullptr;
    std::unique_ptr<DDInterface> display;
    std::unique_ptr<MemoryImage> memory;
    std::unique_ptr<DDImage> surface;
    std::vector<std::unique_ptr<MemoryImage>> pictures;
};

// Up both ways, down both ways, and up one way while down the other, by uneven factors.
const Rect kSizes[] = {Rect(30, 0, 61, 53), Rect(100, 0, 13, 11), Rect(0, 60, 61, 11), Rect(70, 60, 13, 53)};
// Stretched down, a cell's shares of the source pixels are each rounded down: a few levels of
// the ground may come through, where a column or row left undrawn shows the ground itself. On a
// 16-bit target that may move a channel by one of its steps.
constexpr int kShrinkLevels = 8;
constexpr int kSixteenBitStep = 8;

// A target's word as 8-bit red, green and blue.
uint32_t Rgb(uint32_t word, bool sixteen) {
    if (!sixteen) return word & 0xFFFFFF;
    return (((word >> 11) & 0x1F) << 19) | (((word >> 5) & 0x3F) << 10) | ((word & 0x1F) << 3);
}

bool Near(uint32_t a, uint32_t b, int levels) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > levels || -d > levels) return false;
    }
    return true;
}

TEST_P(StretchEdgesTest, APictureOfOneColourCoversItsRectangleInThatColour) {
    MemoryImage* picture = Picture(true);
    Stretch(picture, Rect(0, 0, kPictureWidth, kPictureHeight));
    const uint32_t want = At(5, 5), ground = At(kSize - 1, kSize - 1);
    for (const Rect& to : kSizes) {
        Stretch(picture, to);
        const bool up = to.mWidth >= kPictureWidth && to.mHeight >= kPictureHeight;
        const bool sixteen = GetParam().target != Target::kMemory && GetParam().bits == 16;
        const int levels = up ? 0 : sixteen ? kSixteenBitStep : kShrinkLevels;
        int wrong = 0;
        for (int y = to.mY; y < to.mY + to.mHeight; ++y)
            for (int x = to.mX; x < to.mX + to.mWidth && wrong < 3; ++x)
                if (!Near(Rgb(At(x, y), sixteen), Rgb(want, sixteen), levels)) {
                    ++wrong;
                    ADD_FAILURE() << to.mWidth << " x " << to.mHeight << " at " << x - to.mX << ", "
                                  << y - to.mY << std::hex << ": got " << At(x, y) << " want " << want;
                }
        // Nothing beyond the rectangle.
        EXPECT_EQ(At(to.mX + to.mWidth, to.mY), ground);
        EXPECT_EQ(At(to.mX, to.mY + to.mHeight), ground);
    }
}

TEST_P(StretchEdgesTest, StretchedUpTheEdgesShowThePicturesEdges) {
    MemoryImage* picture = Picture(false);
    Stretch(picture, Rect(0, 0, kPictureWidth, kPictureHeight));
    const uint32_t body = At(1, 1), column = At(kPictureWidth - 1, 1), row = At(1, kPictureHeight - 1);
    const uint32_t corner = At(kPictureWidth - 1, kPictureHeight - 1);
    const Rect to = kSizes[0];
    Stretch(picture, to);
    const int right = to.mX + to.mWidth - 1, bottom = to.mY + to.mHeight - 1;
    EXPECT_EQ(At(to.mX, to.mY), body);
    EXPECT_EQ(At(right, bottom), corner);
    // The upper half of the edge columns and the left half of the edge rows, where the picture's
    // corner has no share.
    for (int y = to.mY; y < to.mY + to.mHeight / 2; ++y) {
        EXPECT_EQ(At(right, y), column) << "row " << y - to.mY;
        EXPECT_EQ(At(to.mX, y), body) << "row " << y - to.mY;
    }
    for (int x = to.mX; x < to.mX + to.mWidth / 2; ++x) {
        EXPECT_EQ(At(x, bottom), row) << "column " << x - to.mX;
        EXPECT_EQ(At(x, to.mY), body) << "column " << x - to.mX;
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, StretchEdgesTest,
                         ::testing::Values(Case{"Memory", Target::kMemory, 32},
                                           Case{"Surface16", Target::kSurface, 16},
                                           Case{"Surface32", Target::kSurface, 32},
                                           Case{"Display3D16", Target::k3D, 16},
                                           Case{"Display3D32", Target::k3D, 32}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
