// Preloaded into the game by bench_player: counts the frames the game presents and the processor
// time its presenting calls take, into a small file the benchmark reads while the game runs. A
// frame is a push of the window's own surface (whole or in rectangles) or a renderer's present.
// Only SDL's calls can be caught: where the game scales the picture into the window's surface
// itself, that scaling is not in the presenting time, which then covers SDL's part (the conversion
// and the push to the window system); the main thread's time per frame covers all of it.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include "../present_counts.h"

namespace {

PresentCounts* Counts() {
    static PresentCounts* counts = [] {
        const char* path = std::getenv(kPresentCountsVariable);
        if (!path) return static_cast<PresentCounts*>(nullptr);
        const int fd = open(path, O_RDWR);
        if (fd < 0) return static_cast<PresentCounts*>(nullptr);
        void* at = mmap(nullptr, sizeof(PresentCounts), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        close(fd);
        return at == MAP_FAILED ? nullptr : static_cast<PresentCounts*>(at);
    }();
    return counts;
}

int64_t ThreadNanoseconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// Adds the thread time a call took to the presenting total.
struct Timed {
    int64_t start = ThreadNanoseconds();
    ~Timed() {
        if (PresentCounts* c = Counts())
            __atomic_add_fetch(&c->present_ns, ThreadNanoseconds() - start, __ATOMIC_RELAXED);
    }
};

void AddUploaded(int64_t pixels) {
    if (PresentCounts* c = Counts()) __atomic_add_fetch(&c->uploaded_pixels, pixels, __ATOMIC_RELAXED);
}

void CountFrame() {
    if (PresentCounts* c = Counts()) __atomic_add_fetch(&c->frames, 1, __ATOMIC_RELAXED);
}

// The pixels handed to a texture: all of it without a rectangle.
void CountUploaded(SDL_Texture* texture, const SDL_Rect* rect) {
    if (!Counts()) return;
    int w = 0, h = 0;
    if (rect) {
        w = rect->w;
        h = rect->h;
    } else {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    AddUploaded(int64_t(w) * h);
}

}  // namespace

extern "C" {

int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    static auto next = Next<int (*)(SDL_Texture*, const SDL_Rect*, const void*, int)>("SDL_UpdateTexture");
    Timed timed;
    CountUploaded(texture, rect);
    return next(texture, rect, pixels, pitch);
}

// A picture converted on its way up is written into the locked texture.
int SDL_LockTexture(SDL_Texture* texture, const SDL_Rect* rect, void** pixels, int* pitch) {
    static auto next = Next<int (*)(SDL_Texture*, const SDL_Rect*, void**, int*)>("SDL_LockTexture");
    Timed timed;
    CountUploaded(texture, rect);
    return next(texture, rect, pixels, pitch);
}

int SDL_ConvertPixels(int width, int height, Uint32 from, const void* source, int sourcePitch, Uint32 to,
                      void* target, int targetPitch) {
    static auto next =
        Next<int (*)(int, int, Uint32, const void*, int, Uint32, void*, int)>("SDL_ConvertPixels");
    Timed timed;
    return next(width, height, from, source, sourcePitch, to, target, targetPitch);
}

int SDL_RenderCopy(SDL_Renderer* renderer, SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    static auto next =
        Next<int (*)(SDL_Renderer*, SDL_Texture*, const SDL_Rect*, const SDL_Rect*)>("SDL_RenderCopy");
    Timed timed;
    return next(renderer, texture, src, dst);
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto next = Next<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
    {
        Timed timed;
        next(renderer);
    }
    CountFrame();
}

// A whole window pushed: its pixels count as uploaded.
int SDL_UpdateWindowSurface(SDL_Window* window) {
    static auto next = Next<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
    int result = 0;
    {
        Timed timed;
        result = next(window);
    }
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    AddUploaded(int64_t(w) * h);
    CountFrame();
    return result;
}

// Parts of a window pushed: the window pixels in the rectangles count as uploaded.
int SDL_UpdateWindowSurfaceRects(SDL_Window* window, const SDL_Rect* rects, int count) {
    static auto next = Next<int (*)(SDL_Window*, const SDL_Rect*, int)>("SDL_UpdateWindowSurfaceRects");
    int result = 0;
    {
        Timed timed;
        result = next(window, rects, count);
    }
    int64_t pixels = 0;
    for (int i = 0; i < count; ++i) pixels += int64_t(rects[i].w) * rects[i].h;
    AddUploaded(pixels);
    CountFrame();
    return result;
}
}
