#include "platform/window/letterbox.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/window/letterbox_grid.h"

namespace {

using namespace platform;

constexpr int kPictureWidth = 800, kPictureHeight = 600;
// A picture pixel's column in the low bits of a colour and its row above them.
constexpr int kRowShift = 12;
constexpr uint32_t kCoordMask = (1u << kRowShift) - 1;

// The bits of an RGB888 pixel.
constexpr uint32_t kCoded = 0xFFFFFF;

uint32_t Coded(IntPoint p) { return uint32_t(p.y) << kRowShift | uint32_t(p.x); }

// Where a picture lands: scaled to fill the narrower direction, the other size cut to whole
// pixels (losing one where single precision rounds it down), the bars halved.
TEST(Letterbox, ThePictureFillsWhatItsProportionsAllowCentred) {
    struct Case {
        int windowWidth, windowHeight, pictureWidth, pictureHeight;
        Letterbox box;
    };
    const Case cases[] = {
        {160, 120, 160, 120, {0, 0, 160, 120, 1.0f}},
        {1280, 1024, 800, 600, {0, 32, 1280, 960, 1.6f}},          // bars above and below
        {1920, 1080, 800, 600, {240, 0, 1440, 1080, 1.8f}},        // bars left and right
        {400, 200, 160, 120, {67, 0, 266, 200, 200.0f / 120.0f}},  // the odd pixel to the far bar
        {63, 40, 800, 600, {5, 0, 53, 39, 40.0f / 600.0f}},        // a row lost to rounding
        {1024, 768, 800, 600, {0, 0, 1024, 768, 1.28f}},           // the same proportions
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.windowWidth << " x " << c.windowHeight);
        EXPECT_EQ(LetterboxFor(c.windowWidth, c.windowHeight, c.pictureWidth, c.pictureHeight), c.box);
    }
    EXPECT_TRUE(LetterboxFor(0, 0, 800, 600).Empty());
    EXPECT_TRUE(LetterboxFor(800, 600, 0, 0).Empty());
}

// A picture whose pixels hold their own column and row, scaled into its box by SDL's blit, which
// is what the window shows there.
std::vector<uint32_t> ShownInBox(const Letterbox& box, int pictureWidth, int pictureHeight) {
    SDL_Surface* picture =
        SDL_CreateRGBSurfaceWithFormat(0, pictureWidth, pictureHeight, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Surface* shown = SDL_CreateRGBSurfaceWithFormat(0, box.width, box.height, 32, SDL_PIXELFORMAT_RGB888);
    std::vector<uint32_t> pixels;
    if (picture && shown) {
        for (int y = 0; y < pictureHeight; ++y)
            for (int x = 0; x < pictureWidth; ++x)
                static_cast<uint32_t*>(picture->pixels)[y * picture->pitch / 4 + x] = Coded({x, y});
        EXPECT_EQ(SDL_BlitScaled(picture, nullptr, shown, nullptr), 0);
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x)
                pixels.push_back(static_cast<uint32_t*>(shown->pixels)[y * shown->pitch / 4 + x] & kCoded);
    }
    SDL_FreeSurface(picture);
    SDL_FreeSurface(shown);
    return pixels;
}

// Every window pixel of the box lands on the picture pixel the window shows there, at sizes whose
// scale puts SDL's centre-sampled columns and rows off the floor of the division.
TEST(Letterbox, EveryWindowPixelMapsToThePicturePixelShownThere) {
    for (const IntPoint window : {IntPoint{1280, 1024}, IntPoint{1366, 768}, IntPoint{801, 601}}) {
        SCOPED_TRACE(testing::Message() << window.x << " x " << window.y);
        const LetterboxGrid grid(window.x, window.y, kPictureWidth, kPictureHeight);
        const Letterbox& box = grid.box();
        const std::vector<uint32_t> shown = ShownInBox(box, kPictureWidth, kPictureHeight);
        ASSERT_EQ(shown.size(), size_t(box.width) * size_t(box.height));
        int wrong = 0;
        for (int y = 0; y < box.height; ++y)
            for (int x = 0; x < box.width; ++x) {
                const uint32_t landed = Coded(grid.ToPicture({box.x + x, box.y + y}));
                const uint32_t there = shown[size_t(y) * size_t(box.width) + size_t(x)];
                if (landed != there && wrong++ == 0)
                    ADD_FAILURE() << "at " << box.x + x << ", " << box.y + y << ": lands on "
                                  << (landed & kCoordMask) << ", " << (landed >> kRowShift) << ", shows "
                                  << (there & kCoordMask) << ", " << (there >> kRowShift);
            }
        EXPECT_EQ(wrong, 0);
    }
}

// In the bars the pointer lies beyond the picture's edges, one picture pixel a scaled pixel; with no
// picture it stays in the window's own pixels.
TEST(Letterbox, InTheBarsThePointerLiesBeyondThePicture) {
    const LetterboxGrid tall(1280, 1024, kPictureWidth, kPictureHeight);  // bars above and below
    const LetterboxGrid wide(1920, 1080, kPictureWidth, kPictureHeight);  // bars left and right
    struct Case {
        const LetterboxGrid& grid;
        IntPoint window, picture;
    };
    const Case cases[] = {
        {tall, {0, 32}, {0, 0}},     {tall, {1279, 991}, {799, 599}},  {tall, {0, 31}, {0, -1}},
        {tall, {0, 0}, {0, -20}},    {tall, {0, 992}, {0, 600}},       {tall, {1279, 1023}, {799, 619}},
        {wide, {239, 0}, {-1, 0}},   {wide, {1680, 1079}, {800, 599}}, {wide, {0, 0}, {-134, 0}},
        {wide, {1919, 0}, {932, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.grid.ToPicture(c.window), c.picture) << c.window.x << ", " << c.window.y;
    EXPECT_EQ(LetterboxGrid().ToPicture({5, 7}), (IntPoint{5, 7}));
    EXPECT_EQ(LetterboxGrid(1280, 1024, 0, 0).ToPicture({5, 7}), (IntPoint{5, 7}));
}

}  // namespace
