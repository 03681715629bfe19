#include "platform/window/letterbox_grid.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

// Any format without alpha does for the index strips: SDL's nearest stretch steps alike at every
// pixel size, and a format without alpha blits as a plain copy.
constexpr uint32_t kIndexFormat = SDL_PIXELFORMAT_RGB888;
constexpr int kIndexBits = 32;
constexpr size_t kIndexBytes = kIndexBits / 8;

uint32_t* IndexCell(SDL_Surface* strip, int i, bool vertical) {
    auto* at = static_cast<uint8_t*>(strip->pixels);
    return reinterpret_cast<uint32_t*>(vertical ? at + size_t(i) * size_t(strip->pitch)
                                                : at + size_t(i) * kIndexBytes);
}

// For each of `to` pixels, the one of `from` that SDL's scaled blit shows there: a one-pixel strip
// whose pixels hold their own index, scaled by SDL, tells it exactly.
std::vector<int> NearestTable(int from, int to, bool vertical) {
    std::vector<int> table(size_t(std::max(to, 0)));
    if (from <= 0 || to <= 0) return table;
    SDL_Surface* in =
        SDL_CreateRGBSurfaceWithFormat(0, vertical ? 1 : from, vertical ? from : 1, kIndexBits, kIndexFormat);
    SDL_Surface* out =
        SDL_CreateRGBSurfaceWithFormat(0, vertical ? 1 : to, vertical ? to : 1, kIndexBits, kIndexFormat);
    if (in && out) {
        for (int i = 0; i < from; ++i) *IndexCell(in, i, vertical) = uint32_t(i);
        SDL_BlitScaled(in, nullptr, out, nullptr);
        for (int i = 0; i < to; ++i) table[size_t(i)] = int(*IndexCell(out, i, vertical));
    }
    SDL_FreeSurface(in);
    SDL_FreeSurface(out);
    return table;
}

// One axis of a window position, counted from the box's near edge, in the picture.
int Through(const std::vector<int>& table, int at, int pictureSize, float scale) {
    const int drawn = int(table.size());
    if (at < 0) return int(std::floor(float(at) / scale));
    if (at >= drawn) return pictureSize + int(std::floor(float(at - drawn) / scale));
    return table[size_t(at)];
}

}  // namespace

LetterboxGrid::LetterboxGrid(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight)
    : windowWidth_(windowWidth),
      windowHeight_(windowHeight),
      pictureWidth_(pictureWidth),
      pictureHeight_(pictureHeight),
      box_(LetterboxFor(windowWidth, windowHeight, pictureWidth, pictureHeight)),
      columns_(NearestTable(pictureWidth, box_.width, false)),
      rows_(NearestTable(pictureHeight, box_.height, true)) {}

bool LetterboxGrid::Fits(int windowWidth, int windowHeight, int pictureWidth, int pictureHeight) const {
    return windowWidth == windowWidth_ && windowHeight == windowHeight_ && pictureWidth == pictureWidth_ &&
           pictureHeight == pictureHeight_;
}

IntPoint LetterboxGrid::ToPicture(IntPoint window) const {
    if (box_.Empty()) return window;
    return {Through(columns_, window.x - box_.x, pictureWidth_, box_.scale),
            Through(rows_, window.y - box_.y, pictureHeight_, box_.scale)};
}

}  // namespace platform
