#include "platform/ddraw/present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/ddraw/ddraw.h"
#include "platform/ddraw/surface_presenter.h"
#include "platform/window/window.h"

namespace platform {

namespace {

struct Picture {
    WindowHandle window = 0;
    int width = 0, height = 0, pitch = 0;
    DDPIXELFORMAT format;
    std::vector<uint8_t> bits;
    IntRect changed;  // what differs from the picture shown before it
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
    uint64_t uploaded = 0;
    // By window handle, used by the presenting thread only. A window's own surface is drawn into
    // (the presenter notices a new window or surface itself); a window without one is shown
    // through a renderer, whose texture entry is made anew when the window or renderer changed
    // (textures die with their renderer, so a stale entry is never touched).
    std::map<WindowHandle, std::unique_ptr<SurfacePresenter>> surfaces;
    std::map<WindowHandle, WindowTexture> textures;
};

State& S() {
    static State* s = new State();
    return *s;
}

bool Capturing() { return !WindowSystemRunning() || CurrentWindowBackend() == WindowBackendKind::Headless; }

IntRect Whole(const DirectDrawSurface* primary) { return {0, 0, primary->Width(), primary->Height()}; }

IntRect Within(const IntRect& r, int width, int height) {
    return {std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, width), std::min(r.bottom, height)};
}

uint64_t PixelsIn(const IntRect& r) {
    return r.Width() > 0 && r.Height() > 0 ? uint64_t(r.Width()) * uint64_t(r.Height()) : 0;
}

IntRect Union(const IntRect& a, const IntRect& b) {
    if (a.Width() <= 0 || a.Height() <= 0) return b;
    if (b.Width() <= 0 || b.Height() <= 0) return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Into a picture that may already hold one of the same size: its storage is reused, so a
// presentation costs one copy and no fresh pages.
void Snapshot(Picture& p, DirectDrawSurface* primary, WindowHandle window) {
    p.window = window;
    p.width = primary->Width();
    p.height = primary->Height();
    p.pitch = primary->Pitch();
    p.format = primary->Format();
    p.bits.assign(primary->Bits(), primary->Bits() + size_t(p.pitch) * size_t(p.height));
}

uint32_t SdlFormatOf(const DDPIXELFORMAT& f) {
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0xF800) return SDL_PIXELFORMAT_RGB565;
    if (f.dwRGBBitCount == 16 && f.dwRBitMask == 0x7C00) return SDL_PIXELFORMAT_RGB555;
    if (f.dwRGBBitCount == 32 && f.dwRBitMask == 0xFF0000) return SDL_PIXELFORMAT_RGB888;
    if (f.dwRGBBitCount == 24 && f.dwRBitMask == 0xFF0000) return SDL_PIXELFORMAT_RGB24;
    return 0;
}

// What a presentation shows: pixels that live elsewhere (the primary itself, or a picture handed
// over by another thread), and the part of them that changed since the last one.
struct View {
    WindowHandle window = 0;
    const uint8_t* bits = nullptr;
    int width = 0, height = 0, pitch = 0;
    DDPIXELFORMAT format;
    IntRect changed;
};

View ViewOf(const Picture& p) {
    return {p.window, p.bits.data(), p.width, p.height, p.pitch, p.format, p.changed};
}

// The window's texture for the picture, made anew when the window, its renderer, the size or the
// format changed; a new texture holds nothing yet, so all of the picture goes up.
WindowTexture* TextureFor(const View& v, uint32_t format, SDL_Window* window, SDL_Renderer* renderer,
                          IntRect& upload) {
    WindowTexture& t = S().textures[v.window];
    const bool sameTarget = t.window == window && t.renderer == renderer;
    if (sameTarget && t.texture && t.width == v.width && t.height == v.height && t.format == format)
        return &t;
    if (sameTarget && t.texture) SDL_DestroyTexture(t.texture);
    t = WindowTexture{window,
                      renderer,
                      SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, v.width, v.height),
                      v.width,
                      v.height,
                      format};
    upload = {0, 0, v.width, v.height};
    return t.texture ? &t : nullptr;
}

// Only where the window has no surface of its own. The game draws every pixel itself, so the
// renderer only scales the finished picture and shows it. SDL's default renderer is GL, which on a
// machine without a GPU costs more processor time per frame than the software one and maps about
// 90 MiB of driver. A renderer named in the environment still wins: SDL ranks its environment
// above hints set here.
SDL_Renderer* CreatePresentingRenderer(SDL_Window* window) {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    return SDL_CreateRenderer(window, -1, 0);
}

// The software renderer converts a texture unlike its window at every draw, and scales one only
// in the window's own format quickly; a texture in the window's format is converted once, for the
// part that changed, as it goes up.
uint32_t TextureFormatFor(SDL_Renderer* renderer, SDL_Window* window, uint32_t pictureFormat) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_SOFTWARE))
        return pictureFormat;
    const uint32_t windowFormat = SDL_GetWindowPixelFormat(window);
    return windowFormat == SDL_PIXELFORMAT_UNKNOWN ? pictureFormat : windowFormat;
}

void Upload(SDL_Texture* texture, uint32_t textureFormat, const View& v, uint32_t pictureFormat,
            const IntRect& area) {
    const SDL_Rect r{area.left, area.top, area.Width(), area.Height()};
    const size_t bytes = v.format.dwRGBBitCount / 8;
    const uint8_t* from = v.bits + size_t(r.y) * size_t(v.pitch) + size_t(r.x) * bytes;
    if (textureFormat == pictureFormat) {
        SDL_UpdateTexture(texture, &r, from, v.pitch);
        return;
    }
    void* to = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture, &r, &to, &pitch) != 0) return;
    SDL_ConvertPixels(r.w, r.h, pictureFormat, from, v.pitch, textureFormat, to, pitch);
    SDL_UnlockTexture(texture);
}

void CountUploaded(const IntRect& area) {
    if (const uint64_t pixels = PixelsIn(area)) {
        std::lock_guard<std::mutex> lock(S().lock);
        S().uploaded += pixels;
    }
}

// Only the changed part is uploaded; the texture keeps the rest from before.
void ShowThroughRenderer(SDL_Window* window, const View& v, uint32_t format) {
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (!renderer) renderer = CreatePresentingRenderer(window);
    if (!renderer) return;
    IntRect upload = v.changed;
    const uint32_t textureFormat = TextureFormatFor(renderer, window, format);
    WindowTexture* t = TextureFor(v, textureFormat, window, renderer, upload);
    if (!t) return;
    upload = Within(upload, v.width, v.height);
    CountUploaded(upload);
    if (PixelsIn(upload)) Upload(t->texture, textureFormat, v, format, upload);
    // Whatever size the window really has (a full screen, or one a window manager imposed), the
    // picture fills as much of it as its proportions allow, centred; SDL maps the pointer back.
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(renderer, &logicalW, &logicalH);
    if (logicalW != v.width || logicalH != v.height) SDL_RenderSetLogicalSize(renderer, v.width, v.height);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, t->texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
}

// Draws into the window's own surface unless it has none (or a renderer already shows it).
bool ShowInSurface(SDL_Window* window, const View& v, uint32_t format) {
    if (SDL_GetRenderer(window)) return false;
    std::unique_ptr<SurfacePresenter>& presenter = S().surfaces[v.window];
    if (!presenter) {
        // Before the window's surface is first asked for: a plain framebuffer, no GL probed for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        presenter = std::make_unique<SurfacePresenter>();
    }
    const PictureView picture{v.bits,  v.width, v.height,
                              v.pitch, format,  Within(v.changed, v.width, v.height)};
    IntRect drawn;
    if (!presenter->Show(window, v.window, picture, drawn)) return false;
    CountUploaded(drawn);
    return true;
}

// Called with the state unlocked, on the presenting thread.
void Show(const View& v) {
    auto* window = static_cast<SDL_Window*>(NativeWindowObject(v.window));
    const uint32_t format = SdlFormatOf(v.format);
    if (!window || !format) return;
    if (ShowInSurface(window, v, format)) return;
    ShowThroughRenderer(window, v, format);
}

void Counted() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    ++s.serial;
}

}  // namespace

void SetPresentingThread() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.presenter = std::this_thread::get_id();
}

void PresentSurface(DirectDrawSurface* primary, WindowHandle window, const IntRect* changed) {
    if (!primary) return;
    State& s = S();
    const IntRect area = changed ? *changed : Whole(primary);
    std::unique_lock<std::mutex> lock(s.lock);
    if (std::this_thread::get_id() != s.presenter) {
        // Another thread's picture waits for the presenting thread, as a copy: the primary may
        // change before it is taken up.
        const IntRect before = s.pending ? s.pendingPicture.changed : IntRect{};
        Snapshot(s.pendingPicture, primary, window);
        s.pendingPicture.changed = Union(before, area);
        s.pending = true;
        return;
    }
    // The primary holds everything a waiting picture had, and more.
    const IntRect waiting = s.pending ? s.pendingPicture.changed : IntRect{};
    s.pending = false;
    if (Capturing()) {
        Snapshot(s.last, primary, window);
        s.captured = true;
        ++s.serial;
        s.uploaded += PixelsIn(Within(Union(waiting, area), primary->Width(), primary->Height()));
        return;
    }
    lock.unlock();
    Show(View{window, primary->Bits(), primary->Width(), primary->Height(), primary->Pitch(),
              primary->Format(), Union(waiting, area)});
    Counted();
}

void PresentPending() {
    State& s = S();
    Picture p;
    {
        std::lock_guard<std::mutex> lock(s.lock);
        if (!s.pending || std::this_thread::get_id() != s.presenter) return;
        s.pending = false;
        if (Capturing()) {
            std::swap(s.last, s.pendingPicture);
            s.captured = true;
            ++s.serial;
            s.uploaded += PixelsIn(Within(s.last.changed, s.last.width, s.last.height));
            return;
        }
        p = std::move(s.pendingPicture);
    }
    Show(ViewOf(p));
    Counted();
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

uint64_t UploadedPixelCount() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    return s.uploaded;
}

void ForgetPresentedFrames() {
    State& s = S();
    std::lock_guard<std::mutex> lock(s.lock);
    s.captured = false;
    s.last = Picture();
    s.pending = false;
}

}  // namespace platform
