#include "platform/ddraw/present.h"

#include <SDL.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "platform/ddraw/ddraw.h"
#include "platform/window/window.h"

namespace platform {

namespace {

struct Picture {
    WindowHandle window = 0;
    int width = 0, height = 0, pitch = 0;
    DDPIXELFORMAT format;
    std::vector<uint8_t> bits;
    bool fullScreen = false;
};

struct WindowTexture {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    uint32_t format = 0;
};

struct State {
    std::mutex lock;
    std::thread::id presenter;
    bool pending = false;
    Picture pendingPicture;
    bool captured = false;
    Picture last;
    uint64_t serial = 0;
    // By window handle; an entry whose window or renderer changed is made anew (textures die with
    // their renderer, so a stale entry is never touched).
    std::map<WindowHandle, WindowTexture> textures;
};

State& S() {
    static State* s = new State();
    return *s;
}

bool Capturing() { return !WindowSystemRunning() || CurrentWindowBackend() == WindowBackendKind::Headless; }

// Into a picture that may already hold one of the same size: its storage is reused, so a
// presentation costs one copy and no fresh pages.
void Snapshot(Picture& p, DirectDrawSurface* primary, WindowHandle window, bool fullScreen) {
    p.window = window;
    p.width = primary->Width();
    p.height = primary->Height();
    p.pitch = primary->Pitch();
    p.format = primary->Format();
    p.bits.assign(primary->Bits(), primary->Bits() + size_t(p.pitch) * size_t(p.height));
    p.fullScreen = fullScreen;
}

uint32_t SdlFormatOf(const DDPIXELFORMAT& f) {
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800) return SDL_PIXELFORMAT_RGB565;
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0x7C00) return SDL_PIXELFORMAT_RGB555;
    if (f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000) return SDL_PIXELFORMAT_RGB888;
    if (f.dwRGBBitCount == 24 && f.dwRBitMask == 0xFF0000) return SDL_PIXELFORMAT_RGB24;
    return 0;
}

// Called with the state unlocked, on the presenting thread.
void Show(const Picture& p) {
    if (Capturing()) return;
    auto* window = static_cast<SDL_Window*>(NativeWindowObject(p.window));
    const uint32_t format = SdlFormatOf(p.format);
    if (!window || !format) return;
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) return;
    WindowTexture& t = S().textures[p.window];
    const bool sameTarget = t.window == window && t.renderer == renderer;
    if (!sameTarget || t.width != p.width || t.height != p.height || t.format != format) {
        if (sameTarget && t.texture) SDL_DestroyTexture(t.texture);
        t = WindowTexture{window,
                          renderer,
                          SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, p.width, p.height),
                          p.width,
                          p.height,
                          format};
        if (!t.texture) return;
    }
    // Full screen: the desktop-sized window shows the picture scaled to fit.
    SDL_RenderSetLogicalSize(renderer, p.fullScreen ? p.width : 0, p.fullScreen ? p.height : 0);
    SDL_UpdateTexture(t.texture, nullptr, p.bits.data(), p.pitch);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, t.texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

void Record(Picture&& p) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    ++s.serial;
    if (Capturing()) {
        s.last = std::move(p);
        s.captured = true;
    }
}

}  // namespace

void SetPresentingThread() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.presenter = std::this_thread::get_id();
}

void PresentSurface(DirectDrawSurface* primary, WindowHandle window, bool fullScreen) {
    if (!primary) return;
    State& s = S();
    if (Capturing()) {
        std::lock_guard<std::mutex> lock(s.lock);
        if (std::this_thread::get_id() != s.presenter) {
            Snapshot(s.pendingPicture, primary, window, fullScreen);
            s.pending = true;
            return;
        }
        s.pending = false;
        Snapshot(s.last, primary, window, fullScreen);
        s.captured = true;
        ++s.serial;
        return;
    }
    Picture p;
    Snapshot(p, primary, window, fullScreen);
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (std::this_thread::get_id() != s.presenter) {
            s.pendingPicture = std::move(p);
            s.pending = true;
            return;
        }
        s.pending = false;
    }
    Show(p);
    Record(std::move(p));
}

void PresentPending() {
    State& s = S();
    Picture p;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.pending || std::this_thread::get_id() != s.presenter) return;
        p = std::move(s.pendingPicture);
        s.pending = false;
    }
    Show(p);
    Record(std::move(p));
}

bool LastPresentedFrame(PresentedFrame& out) {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    if (!s.captured) return false;
    const Picture& p = s.last;
    out.window = p.window;
    out.width = p.width;
    out.height = p.height;
    out.serial = s.serial;
    out.argb.assign(size_t(p.width) * size_t(p.height), 0);
    const uint32_t masks[3] = {p.format.dwRBitMask, p.format.dwGBitMask, p.format.dwBBitMask};
    int shift[3], bits[3];
    for (int c = 0; c < 3; ++c) {
        shift[c] = masks[c] ? __builtin_ctz(masks[c]) : 0;
        bits[c] = masks[c] ? 32 - __builtin_clz(masks[c]) - shift[c] : 0;
    }
    const int bytes = int(p.format.dwRGBBitCount / 8);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const uint8_t* at = p.bits.data() + size_t(y) * size_t(p.pitch) + size_t(x) * size_t(bytes);
            uint32_t w = 0;
            std::memcpy(&w, at, size_t(bytes));
            uint32_t argb = 0xFF000000;
            for (int c = 0; c < 3; ++c) {
                const uint32_t v = ((w & masks[c]) >> shift[c]) << (8 - bits[c]);
                argb |= (v & 0xFF) << (16 - 8 * c);
            }
            out.argb[size_t(y) * size_t(p.width) + size_t(x)] = argb;
        }
    }
    return true;
}

uint64_t PresentedFrameCount() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.serial;
}

void ForgetPresentedFrames() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.captured = false;
    s.last = Picture();
    s.pending = false;
}

}  // namespace platform
