// Preloaded into the game by bench_player: counts the frames the game presents and the processor
// time its presenting calls take, into a small file the benchmark reads while the game runs.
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

// The pixels handed to a texture: all of it without a rectangle.
void CountUploaded(SDL_Texture* texture, const SDL_Rect* rect) {
    PresentCounts* c = Counts();
    if (!c) return;
    int w = 0, h = 0;
    if (rect) {
        w = rect->w;
        h = rect->h;
    } else {
        SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
    }
    __atomic_add_fetch(&c->uploaded_pixels, int64_t(w) * h, __ATOMIC_RELAXED);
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
    if (PresentCounts* c = Counts()) __atomic_add_fetch(&c->frames, 1, __ATOMIC_RELAXED);
}
}
