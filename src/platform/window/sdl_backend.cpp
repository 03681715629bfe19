// The real window system: SDL2 windows, input, cursors, clipboard and message boxes.
#include <SDL.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>

#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/window/backend.h"
#include "platform/window/letterbox_grid.h"

namespace platform {

namespace {

// A display whose size SDL cannot tell.
constexpr int kFallbackWidth = 800, kFallbackHeight = 600;
// The main loop empties the queue a few times within one step; the display connection is read
// at most this often (each read costs a few system calls), while events SDL already holds are
// taken at once.
constexpr int64_t kDisplayReadIntervalNs = 1'000'000;

int VirtualKeyOf(const SDL_Keysym& sym) {
    const SDL_Keycode k = sym.sym;
    if (k >= 'a' && k <= 'z') return static_cast<int>(k - 'a' + 'A');
    if (k >= '0' && k <= '9') return static_cast<int>(k);
    switch (sym.scancode) {
        case SDL_SCANCODE_A ... SDL_SCANCODE_Z: return 'A' + (sym.scancode - SDL_SCANCODE_A);
        case SDL_SCANCODE_1 ... SDL_SCANCODE_9: return '1' + (sym.scancode - SDL_SCANCODE_1);
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
        case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE: return VK_BACK;
        case SDL_SCANCODE_TAB: return VK_TAB;
        case SDL_SCANCODE_SPACE: return VK_SPACE;
        case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
        case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
        case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
        case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
        case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
        case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
        case SDL_SCANCODE_GRAVE: return VK_OEM_3;
        case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
        case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH: return VK_OEM_2;
        case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
        case SDL_SCANCODE_F1 ... SDL_SCANCODE_F12: return VK_F1 + (sym.scancode - SDL_SCANCODE_F1);
        case SDL_SCANCODE_F13 ... SDL_SCANCODE_F24: return VK_F1 + 12 + (sym.scancode - SDL_SCANCODE_F13);
        case SDL_SCANCODE_PRINTSCREEN: return VK_SNAPSHOT;
        case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
        case SDL_SCANCODE_PAUSE: return VK_PAUSE;
        case SDL_SCANCODE_INSERT: return VK_INSERT;
        case SDL_SCANCODE_HOME: return VK_HOME;
        case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
        case SDL_SCANCODE_DELETE: return VK_DELETE;
        case SDL_SCANCODE_END: return VK_END;
        case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
        case SDL_SCANCODE_RIGHT: return VK_RIGHT;
        case SDL_SCANCODE_LEFT: return VK_LEFT;
        case SDL_SCANCODE_DOWN: return VK_DOWN;
        case SDL_SCANCODE_UP: return VK_UP;
        case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_KP_1 ... SDL_SCANCODE_KP_9:
            return VK_NUMPAD0 + 1 + (sym.scancode - SDL_SCANCODE_KP_1);
        case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
        case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
        case SDL_SCANCODE_APPLICATION: return VK_APPS;
        // One generic code for each modifier, left or right.
        case SDL_SCANCODE_LCTRL:
        case SDL_SCANCODE_RCTRL: return VK_CONTROL;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT: return VK_SHIFT;
        case SDL_SCANCODE_LALT:
        case SDL_SCANCODE_RALT: return VK_MENU;
        case SDL_SCANCODE_LGUI: return VK_LWIN;
        case SDL_SCANCODE_RGUI: return VK_RWIN;
        default: return 0;
    }
}

SDL_SystemCursor SdlCursorOf(int id) {
    switch (id) {
        case IDC_IBEAM: return SDL_SYSTEM_CURSOR_IBEAM;
        case IDC_WAIT: return SDL_SYSTEM_CURSOR_WAIT;
        case IDC_CROSS: return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case IDC_SIZENWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
        case IDC_SIZENESW: return SDL_SYSTEM_CURSOR_SIZENESW;
        case IDC_SIZEWE: return SDL_SYSTEM_CURSOR_SIZEWE;
        case IDC_SIZENS: return SDL_SYSTEM_CURSOR_SIZENS;
        case IDC_SIZEALL: return SDL_SYSTEM_CURSOR_SIZEALL;
        case IDC_NO: return SDL_SYSTEM_CURSOR_NO;
        case IDC_HAND: return SDL_SYSTEM_CURSOR_HAND;
        default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

class SdlBackend : public WindowBackend {
public:
    bool Start() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        SDL_StartTextInput();
        // Boxes shown by the system now appear as real message boxes.
        SetMessageBoxHandler([this](const MessageBoxRequest& r) { return ShowMessageBox(r); });
        return true;
    }

    void Stop() override {
        SetMessageBoxHandler(nullptr);
        {
            std::lock_guard<std::mutex> lock(shownLock_);
            shown_.clear();
            over_ = {};
        }
        for (auto& [h, w] : windows_) SDL_DestroyWindow(w);
        windows_.clear();
        byId_.clear();
        SDL_EnableScreenSaver();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }

    bool CreateNativeWindow(WindowHandle window, const NativeWindowSpec& spec) override {
        Uint32 flags = spec.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
        if (spec.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        if (!spec.decorated) flags |= SDL_WINDOW_BORDERLESS;
        if (spec.topmost && !spec.fullScreen) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
        // Full screen starts at the display's own size: without a window manager (or with one that
        // ignores the request) nobody resizes the window later, yet SDL would take the display's size
        // for its drawable and crop the picture.
        SDL_Rect at{spec.client.left, spec.client.top, spec.client.Width(), spec.client.Height()};
        if (spec.fullScreen) at = DisplayBoundsAt(at.x, at.y);
        SDL_Window* w = SDL_CreateWindow(spec.title.c_str(), at.x, at.y, at.w, at.h, flags);
        if (!w) return false;
        windows_[window] = w;
        byId_[SDL_GetWindowID(w)] = window;
        return true;
    }

    void DestroyNativeWindow(WindowHandle window) override {
        auto it = windows_.find(window);
        if (it == windows_.end()) return;
        {
            // Before the window goes: the cursor thread asks where it stands while the pointer is over it.
            std::lock_guard<std::mutex> lock(shownLock_);
            shown_.erase(window);
            if (over_.window == window) over_ = {};
        }
        byId_.erase(SDL_GetWindowID(it->second));
        SDL_DestroyWindow(it->second);
        windows_.erase(it);
    }

    void SetNativeTitle(WindowHandle window, const std::string& utf8) override {
        if (SDL_Window* w = Get(window)) SDL_SetWindowTitle(w, utf8.c_str());
    }

    void SetNativeIcon(WindowHandle window, int width, int height,
                       const std::vector<uint32_t>& argb) override {
        SDL_Window* w = Get(window);
        if (!w) return;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return;
        for (int y = 0; y < height; ++y)
            SDL_memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch,
                       argb.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
        SDL_SetWindowIcon(w, s);
        SDL_FreeSurface(s);
    }

    void ShowNative(WindowHandle window, int command) override {
        SDL_Window* w = Get(window);
        if (!w) return;
        if (command == SW_HIDE) {
            SDL_HideWindow(w);
        } else if (command == SW_SHOWMINIMIZED || command == SW_MINIMIZE) {
            SDL_MinimizeWindow(w);
        } else if (command == SW_SHOWNOACTIVATE) {
            // Leaves the focus where it is (a browser the program just opened keeps it).
            SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "1");
            SDL_ShowWindow(w);
            SDL_SetHint(SDL_HINT_WINDOW_NO_ACTIVATION_WHEN_SHOWN, "0");
        } else {
            SDL_ShowWindow(w);
            if (SDL_GetWindowFlags(w) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(w);
        }
    }

    void MoveNative(WindowHandle window, const IntRect& client) override {
        SDL_Window* w = Get(window);
        if (!w) return;
        SDL_SetWindowPosition(w, client.left, client.top);
        SDL_SetWindowSize(w, client.Width(), client.Height());
    }

    void RaiseNative(WindowHandle window) override {
        if (SDL_Window* w = Get(window)) SDL_RaiseWindow(w);
    }

    void* NativeObject(WindowHandle window) override { return Get(window); }

    void SetPictureSize(WindowHandle window, int width, int height) override {
        std::lock_guard<std::mutex> lock(shownLock_);
        Shown& s = shown_[window];
        s.width = width;
        s.height = height;
    }

    uint64_t ExposureCount(WindowHandle window) override {
        std::lock_guard<std::mutex> lock(shownLock_);
        auto it = shown_.find(window);
        return it == shown_.end() ? 0 : it->second.exposures;
    }

    bool ReadDue() override {
        const int64_t now = PerformanceCounter();
        const int64_t since = now - lastRead_.load();
        if (since >= 0 && since < kDisplayReadIntervalNs && !SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT))
            return false;
        lastRead_ = now;
        return true;
    }

    void PumpEvents(std::vector<NativeEvent>& out) override {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) Convert(ev, out);
    }

    // Over a window that letterboxes its picture, the position is where it points in the picture,
    // counted from the window's origin: the same place the pointer messages give. While the pointer
    // is over one of the windows it is the place of the window's own last motion: SDL on X11 renews
    // its global state only on raw motion, which input sent through XTEST (remote desktops, input
    // tools) never makes.
    bool PointerScreenPos(IntPoint& out) override {
        {
            std::lock_guard<std::mutex> lock(shownLock_);
            if (over_.window) {
                int wx = 0, wy = 0;
                SDL_GetWindowPosition(over_.native, &wx, &wy);
                out = {wx + over_.at.x, wy + over_.at.y};
                return true;
            }
        }
        SDL_GetGlobalMouseState(&out.x, &out.y);
        SDL_Window* over = SDL_GetMouseFocus();
        if (!over) return true;
        int wx = 0, wy = 0;
        SDL_GetWindowPosition(over, &wx, &wy);
        int x = out.x - wx, y = out.y - wy;
        ToPicture(Of(SDL_GetWindowID(over)), over, x, y);
        out = {wx + x, wy + y};
        return true;
    }

    // The window's own motion and its leaving tell it; SDL's focus tells it for a window shown
    // under the pointer whose first motion waits in the queue. The global place cannot: on X11 it
    // stays where it was when the pointer moves through XTEST.
    bool PointerIsOver(WindowHandle window) override {
        {
            std::lock_guard<std::mutex> lock(shownLock_);
            if (over_.window == window) return true;
        }
        SDL_Window* native = Get(window);
        return native && SDL_GetMouseFocus() == native;
    }

    void CapturePointer(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }

    IntRect ScreenBounds() override {
        SDL_Rect r{0, 0, kFallbackWidth, kFallbackHeight};
        SDL_GetDisplayBounds(0, &r);
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    }

    IntRect WorkArea() override {
        SDL_Rect r{0, 0, kFallbackWidth, kFallbackHeight};
        if (SDL_GetDisplayUsableBounds(0, &r) != 0) SDL_GetDisplayBounds(0, &r);
        return {r.x, r.y, r.x + r.w, r.y + r.h};
    }

    void* MakeSystemCursor(int id) override { return SDL_CreateSystemCursor(SdlCursorOf(id)); }

    void* MakeBitmapCursor(int hotX, int hotY, int width, int height,
                           const std::vector<uint32_t>& argb) override {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        for (int y = 0; y < height; ++y)
            SDL_memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch,
                       argb.data() + static_cast<size_t>(y) * width, static_cast<size_t>(width) * 4);
        SDL_Cursor* c = SDL_CreateColorCursor(s, hotX, hotY);
        SDL_FreeSurface(s);
        return c;
    }

    void FreeCursor(void* cursor) override {
        if (cursor) SDL_FreeCursor(static_cast<SDL_Cursor*>(cursor));
    }

    void ShowCursor(void* cursor) override {
        if (!cursor) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        SDL_SetCursor(static_cast<SDL_Cursor*>(cursor));
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool SetClipboard(const std::string& utf8) override { return SDL_SetClipboardText(utf8.c_str()) == 0; }

    std::string GetClipboard() override {
        char* text = SDL_GetClipboardText();
        std::string result = text ? text : "";
        SDL_free(text);
        return result;
    }

    int ShowMessageBox(const MessageBoxRequest& request) override {
        struct B {
            int id;
            const char* text;
        };
        std::vector<B> buttons;
        switch (request.style & MB_TYPEMASK) {
            case MB_OKCANCEL: buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}; break;
            case MB_ABORTRETRYIGNORE:
                buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
                break;
            case MB_YESNOCANCEL: buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}}; break;
            case MB_YESNO: buttons = {{IDYES, "Yes"}, {IDNO, "No"}}; break;
            case MB_RETRYCANCEL: buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}}; break;
            default: buttons = {{IDOK, "OK"}}; break;
        }
        const int fallback = DefaultMessageBoxAnswer(request.style);
        std::vector<SDL_MessageBoxButtonData> data;
        for (const B& b : buttons) {
            Uint32 flags = 0;
            if (b.id == fallback) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
            if (b.id == IDCANCEL || (b.id == IDNO && buttons.size() == 2))
                flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
            data.push_back({flags, b.id, b.text});
        }
        Uint32 kind = SDL_MESSAGEBOX_INFORMATION;
        const unsigned icon = request.style & 0xF0;
        if (icon == MB_ICONERROR)
            kind = SDL_MESSAGEBOX_ERROR;
        else if (icon == MB_ICONWARNING)
            kind = SDL_MESSAGEBOX_WARNING;
        const std::string title = Cp1251ToUtf8(request.caption);
        const std::string text = Cp1251ToUtf8(request.text);
        // Through the window model, which reads the windows under its lock: a box may come from any thread.
        auto* parent = static_cast<SDL_Window*>(NativeWindowObject(request.owner));
        SDL_MessageBoxData box{
            kind, parent, title.c_str(), text.c_str(), static_cast<int>(data.size()), data.data(), nullptr};
        int answer = fallback;
        if (SDL_ShowMessageBox(&box, &answer) != 0 || answer < 0) {
            // No way to show it (no display): answered as if its default button were taken.
            SDL_Log("%s: %s", title.c_str(), text.c_str());
            return fallback;
        }
        return answer;
    }

    void InhibitScreenSaver(bool inhibit) override {
        if (inhibit)
            SDL_DisableScreenSaver();
        else
            SDL_EnableScreenSaver();
    }

private:
    SDL_Window* Get(WindowHandle window) {
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : it->second;
    }

    WindowHandle Of(Uint32 id) {
        auto it = byId_.find(id);
        return it == byId_.end() ? 0 : it->second;
    }

    static SDL_Rect DisplayBoundsAt(int x, int y) {
        const SDL_Point point{x, y};
        SDL_Rect bounds{0, 0, 0, 0};
        for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i)
            if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) return bounds;
        if (SDL_GetDisplayBounds(0, &bounds) != 0) bounds = SDL_Rect{x, y, kFallbackWidth, kFallbackHeight};
        return bounds;
    }

    // Pointer positions in the window's own pixels become positions in the picture it shows,
    // through the placement the display draws it with. A window the display shows through a
    // renderer (when it has no surface of its own) letterboxes by the renderer's logical size, and
    // there SDL maps motion and buttons itself.
    void ToPicture(WindowHandle handle, SDL_Window* window, int& x, int& y) {
        if (!window) return;
        if (SDL_GetRenderer(window)) {
            RendererToPicture(window, x, y);
            return;
        }
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        std::lock_guard<std::mutex> lock(shownLock_);
        Shown& picture = shown_[handle];
        // The presenter's grid for these sizes: the pointer lands on the pixel drawn under it.
        if (!picture.grid.Fits(w, h, picture.width, picture.height))
            picture.grid = LetterboxGrid(w, h, picture.width, picture.height);
        const IntPoint p = picture.grid.ToPicture({x, y});
        x = p.x;
        y = p.y;
    }

    void PointerToPicture(WindowHandle handle, int& x, int& y) {
        SDL_Window* window = Get(handle);
        if (window && !SDL_GetRenderer(window)) ToPicture(handle, window, x, y);
    }

    static void RendererToPicture(SDL_Window* window, int& x, int& y) {
        SDL_Renderer* renderer = SDL_GetRenderer(window);
        int w = 0, h = 0;
        SDL_RenderGetLogicalSize(renderer, &w, &h);
        if (w == 0 || h == 0) return;
        float lx = 0, ly = 0;
        SDL_RenderWindowToLogical(renderer, x, y, &lx, &ly);
        x = int(std::floor(lx));
        y = int(std::floor(ly));
    }

    void CountExposure(WindowHandle window, Uint8 event) {
        if (event != SDL_WINDOWEVENT_EXPOSED && event != SDL_WINDOWEVENT_SHOWN &&
            event != SDL_WINDOWEVENT_RESTORED && event != SDL_WINDOWEVENT_SIZE_CHANGED)
            return;
        std::lock_guard<std::mutex> lock(shownLock_);
        ++shown_[window].exposures;
    }

    WindowHandle AnyWindow() { return byId_.empty() ? 0 : byId_.begin()->second; }

    // A motion at a place of the window's own pixels and of its picture: over the window while it
    // lies inside it; a motion outside (the pointer held by a drag) leaves the window.
    void NoteMotion(WindowHandle window, IntPoint inWindow, IntPoint inPicture) {
        SDL_Window* native = Get(window);
        int w = 0, h = 0;
        SDL_GetWindowSize(native, &w, &h);
        const bool inside = inWindow.x >= 0 && inWindow.y >= 0 && inWindow.x < w && inWindow.y < h;
        std::lock_guard<std::mutex> lock(shownLock_);
        if (inside)
            over_ = {window, native, inPicture};
        else if (over_.window == window)
            over_ = {};
    }

    void NotePointerLeft(WindowHandle window) {
        std::lock_guard<std::mutex> lock(shownLock_);
        if (over_.window == window) over_ = {};
    }

    // The place of the window's last motion in its picture, while the pointer is over it.
    bool PointerOver(WindowHandle window, int& x, int& y) {
        std::lock_guard<std::mutex> lock(shownLock_);
        if (over_.window != window) return false;
        x = over_.at.x;
        y = over_.at.y;
        return true;
    }

    void Convert(const SDL_Event& ev, std::vector<NativeEvent>& out) {
        NativeEvent e;
        using K = NativeEvent::Kind;
        switch (ev.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                e.kind = ev.type == SDL_KEYDOWN ? K::KeyDown : K::KeyUp;
                e.window = Of(ev.key.windowID);
                e.key = VirtualKeyOf(ev.key.keysym);
                e.repeat = ev.key.repeat != 0;
                if (!e.window || !e.key) return;
                break;
            case SDL_TEXTINPUT:
                e.kind = K::Text;
                e.window = Of(ev.text.windowID);
                e.text = ev.text.text;
                if (!e.window) return;
                break;
            case SDL_MOUSEMOTION:
                if (ev.motion.which == SDL_TOUCH_MOUSEID) return;
                e.kind = K::PointerMove;
                e.window = Of(ev.motion.windowID);
                e.x = ev.motion.x;
                e.y = ev.motion.y;
                if (!e.window) return;
                PointerToPicture(e.window, e.x, e.y);
                NoteMotion(e.window, {ev.motion.x, ev.motion.y}, {e.x, e.y});
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                e.kind = ev.type == SDL_MOUSEBUTTONDOWN ? K::ButtonDown : K::ButtonUp;
                e.window = Of(ev.button.windowID);
                if (ev.button.button == SDL_BUTTON_LEFT)
                    e.button = 0;
                else if (ev.button.button == SDL_BUTTON_RIGHT)
                    e.button = 1;
                else if (ev.button.button == SDL_BUTTON_MIDDLE)
                    e.button = 2;
                else
                    return;
                e.clicks = ev.button.clicks;
                e.x = ev.button.x;
                e.y = ev.button.y;
                if (!e.window) return;
                PointerToPicture(e.window, e.x, e.y);
                break;
            case SDL_MOUSEWHEEL: {
                e.kind = K::Wheel;
                e.window = Of(ev.wheel.windowID);
                e.wheel = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
                if (!e.window || e.wheel == 0) return;
                if (PointerOver(e.window, e.x, e.y)) break;
                int gx = 0, gy = 0, wx = 0, wy = 0;
                SDL_GetGlobalMouseState(&gx, &gy);
                SDL_GetWindowPosition(windows_[e.window], &wx, &wy);
                e.x = gx - wx;
                e.y = gy - wy;
                ToPicture(e.window, windows_[e.window], e.x, e.y);
                break;
            }
            case SDL_WINDOWEVENT:
                e.window = Of(ev.window.windowID);
                if (!e.window) return;
                CountExposure(e.window, ev.window.event);
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_LEAVE:
                        e.kind = K::PointerLeft;
                        NotePointerLeft(e.window);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED: e.kind = K::FocusGained; break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: e.kind = K::FocusLost; break;
                    case SDL_WINDOWEVENT_CLOSE: e.kind = K::CloseRequest; break;
                    case SDL_WINDOWEVENT_MINIMIZED: e.kind = K::Minimized; break;
                    case SDL_WINDOWEVENT_RESTORED: e.kind = K::Restored; break;
                    // A new size letterboxes the picture anew: it is shown again at once.
                    case SDL_WINDOWEVENT_SIZE_CHANGED:
                    case SDL_WINDOWEVENT_EXPOSED: e.kind = K::Exposed; break;
                    case SDL_WINDOWEVENT_MOVED:
                        e.kind = K::Moved;
                        e.x = ev.window.data1;
                        e.y = ev.window.data2;
                        break;
                    default: return;
                }
                break;
            case SDL_QUIT:
                // A signal or the last window closing: the same as closing the window.
                e.kind = K::CloseRequest;
                e.window = AnyWindow();
                if (!e.window) return;
                break;
            case SDL_APP_TERMINATING: e.kind = K::EndSession; break;
            default: return;
        }
        out.push_back(e);
    }

    std::map<WindowHandle, SDL_Window*> windows_;
    std::map<Uint32, WindowHandle> byId_;
    // What the display shows in each window; set by the presenting thread, read by the pumping one.
    struct Shown {
        int width = 0, height = 0;  // the picture's size
        uint64_t exposures = 0;
        LetterboxGrid grid;  // for the window's size when the pointer last moved
    };
    // The window the pointer is over, as its own motion tells; the pumping thread writes it, the
    // cursor thread reads it.
    struct Over {
        WindowHandle window = 0;  // none
        SDL_Window* native = nullptr;
        IntPoint at;  // in the window's picture pixels
    };
    std::mutex shownLock_;  // guards shown_ and over_
    std::map<WindowHandle, Shown> shown_;
    Over over_;
    std::atomic<int64_t> lastRead_{std::numeric_limits<int64_t>::min() / 2};  // the clock's nanoseconds
};

}  // namespace

WindowBackend* NewSdlBackend() { return new SdlBackend; }

}  // namespace platform
