#include "platform/ddraw/surface_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr int kMaxPixelBytes = 4;
// Pixels picked a round at a time: the loads of a round do not wait on each other's stores.
constexpr int kRound = 4;

// The first window column (or row) that shows picture column (or row) `source` or a later one.
int FirstShowing(const std::vector<int>& table, int source) {
    return int(std::lower_bound(table.begin(), table.end(), source) - table.begin());
}

template <int kBytes>
void PickOne(uint8_t* to, const uint8_t* from, int column) {
    std::memcpy(to, from + size_t(column) * kBytes, kBytes);
}

template <int kBytes>
void Pick(uint8_t* to, const uint8_t* from, const int* columns, int count) {
    int i = 0;
    for (; i + kRound <= count; i += kRound, to += kRound * kBytes) {
        uint8_t round[kRound * kBytes];
        for (int k = 0; k < kRound; ++k) PickOne<kBytes>(round + k * kBytes, from, columns[i + k]);
        std::memcpy(to, round, sizeof(round));
    }
    for (; i < count; ++i, to += kBytes) PickOne<kBytes>(to, from, columns[i]);
}

// A 32-bit pixel as one access: a copy of its bytes is a range to ThreadSanitizer, which checks
// ranges cell by cell, many times slower than a word.
using Word = uint32_t __attribute__((may_alias));

bool WordAligned(const void* at, size_t pitch) {
    return reinterpret_cast<uintptr_t>(at) % alignof(Word) == 0 && pitch % alignof(Word) == 0;
}

// Pick<4> for rows that start aligned for words.
void PickWords(uint8_t* to, const uint8_t* from, const int* columns, int count) {
    auto* out = reinterpret_cast<Word*>(to);
    const auto* in = reinterpret_cast<const Word*>(from);
    int i = 0;
    for (; i + kRound <= count; i += kRound) {
        uint32_t round[kRound];
        for (int k = 0; k < kRound; ++k) round[k] = in[columns[i + k]];
        for (int k = 0; k < kRound; ++k) out[i + k] = round[k];
    }
    for (; i < count; ++i) out[i] = in[columns[i]];
}

}  // namespace

bool SurfacePresenter::Show(SDL_Window* window, WindowHandle handle, const PictureView& picture,
                            IntRect& drawn) {
    drawn = {};
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface || SDL_ISPIXELFORMAT_INDEXED(surface->format->format) ||
        surface->format->BytesPerPixel > kMaxPixelBytes)
        return false;
    const uint32_t id = SDL_GetWindowID(window);
    const uint64_t exposures = WindowExposureCount(handle);
    const bool whole = !StillValid(id, surface, picture, exposures);
    if (whole) {
        Layout(id, surface, picture, exposures);
        SetWindowPictureSize(handle, picture.width, picture.height);
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    }
    const IntRect area = whole ? IntRect{0, 0, picture.width, picture.height} : picture.changed;
    if (!whole && (area.Width() <= 0 || area.Height() <= 0)) return true;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        valid_ = false;
        return true;
    }
    const IntRect shown = Draw(surface, picture, area);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    drawn = area;
    const SDL_Rect rect{shown.left, shown.top, shown.Width(), shown.Height()};
    if (whole)
        valid_ = SDL_UpdateWindowSurface(window) == 0;
    else if (rect.w > 0 && rect.h > 0)
        valid_ = SDL_UpdateWindowSurfaceRects(window, &rect, 1) == 0;
    return true;
}

bool SurfacePresenter::StillValid(uint32_t windowId, const SDL_Surface* surface, const PictureView& picture,
                                  uint64_t exposures) const {
    return valid_ && windowId == windowId_ && surface == surface_ && surface->w == surfaceWidth_ &&
           surface->h == surfaceHeight_ && surface->format->format == surfaceFormat_ &&
           picture.width == pictureWidth_ && picture.height == pictureHeight_ &&
           picture.format == pictureFormat_ && exposures == exposures_;
}

void SurfacePresenter::Layout(uint32_t windowId, SDL_Surface* surface, const PictureView& picture,
                              uint64_t exposures) {
    windowId_ = windowId;
    surface_ = surface;
    surfaceWidth_ = surface->w;
    surfaceHeight_ = surface->h;
    surfaceFormat_ = surface->format->format;
    bytes_ = surface->format->BytesPerPixel;
    pictureWidth_ = picture.width;
    pictureHeight_ = picture.height;
    pictureFormat_ = picture.format;
    exposures_ = exposures;
    grid_ = LetterboxGrid(surface->w, surface->h, picture.width, picture.height);
    valid_ = true;
}

IntRect SurfacePresenter::Draw(SDL_Surface* surface, const PictureView& picture, const IntRect& area) {
    const std::vector<int>& columns = grid_.columns();
    const std::vector<int>& rows = grid_.rows();
    const Letterbox& box = grid_.box();
    const int x0 = FirstShowing(columns, area.left), x1 = FirstShowing(columns, area.right);
    const int y0 = FirstShowing(rows, area.top), y1 = FirstShowing(rows, area.bottom);
    if (x0 >= x1 || y0 >= y1) return {};
    // The area in the window's format: the picture itself when the formats agree.
    const uint8_t* from = picture.bits + size_t(area.top) * size_t(picture.pitch) +
                          size_t(area.left) * size_t(SDL_BYTESPERPIXEL(picture.format));
    size_t pitch = size_t(picture.pitch);
    if (picture.format != surfaceFormat_) {
        pitch = size_t(area.Width()) * size_t(bytes_);
        scratch_.resize(pitch * size_t(area.Height()));
        SDL_ConvertPixels(area.Width(), area.Height(), picture.format, from, picture.pitch, surfaceFormat_,
                          scratch_.data(), int(pitch));
        from = scratch_.data();
    }
    // Columns relative to the area, so a row of it is indexed from its first pixel.
    picks_.resize(size_t(x1 - x0));
    for (int x = x0; x < x1; ++x) picks_[size_t(x - x0)] = columns[size_t(x)] - area.left;
    // Unscaled columns: each drawn column is the next one of the area, so a row is one copy.
    unscaled_ = true;
    for (size_t i = 0; i < picks_.size() && unscaled_; ++i) unscaled_ = picks_[i] == int(i);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    words_ = bytes_ == 4 && WordAligned(from, pitch) && WordAligned(pixels, size_t(surface->pitch));
    const size_t rowBytes = size_t(x1 - x0) * size_t(bytes_);
    for (int y = y0; y < y1; ++y) {
        uint8_t* to =
            pixels + size_t(box.y + y) * size_t(surface->pitch) + size_t(box.x + x0) * size_t(bytes_);
        // A row that shows the same picture row as the one above is a copy of it.
        if (y > y0 && rows[size_t(y)] == rows[size_t(y - 1)])
            std::memcpy(to, to - surface->pitch, rowBytes);
        else
            ScaleRow(to, from + size_t(rows[size_t(y)] - area.top) * pitch);
    }
    return {box.x + x0, box.y + y0, box.x + x1, box.y + y1};
}

void SurfacePresenter::ScaleRow(uint8_t* to, const uint8_t* from) const {
    const int count = int(picks_.size());
    if (unscaled_) {
        std::memcpy(to, from, size_t(count) * size_t(bytes_));
        return;
    }
    switch (bytes_) {
        case 4:
            if (words_)
                PickWords(to, from, picks_.data(), count);
            else
                Pick<4>(to, from, picks_.data(), count);
            break;
        case 3: Pick<3>(to, from, picks_.data(), count); break;
        case 2: Pick<2>(to, from, picks_.data(), count); break;
        default: Pick<1>(to, from, picks_.data(), count); break;
    }
}

}  // namespace platform
