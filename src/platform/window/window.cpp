#include "platform/window/window.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/window/backend.h"

namespace platform {

namespace {

struct WindowRecord {
    std::string className;
    uint32_t classStyle = 0;
    WindowProcFn procedure = nullptr;
    void* userData = nullptr;
    std::string title;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    IntRect outer;
    int show = SW_HIDE;
    bool native = false;
    bool paintPending = false;
    uint32_t tracking = 0;
    uint32_t hoverMs = kDefaultHoverMs;
    uint32_t lastMoveTick = 0;
    IntPoint lastPointer;
    bool pointerInside = false;
};

struct TimerRecord {
    WindowHandle window;
    uint32_t id;
    uint32_t period;
    uint32_t due;
};

struct CursorRecord {
    void* native = nullptr;
    int systemId = 0;
};

struct HookRecord {
    int id;
    PumpHook hook;
    void* context;
};

struct State {
    std::recursive_mutex lock;
    std::unique_ptr<WindowBackend> backend;
    WindowBackendKind kind = WindowBackendKind::Headless;
    std::map<std::string, WindowClassInfo> classes;
    std::map<WindowHandle, WindowRecord> windows;
    WindowHandle nextWindow = 1;
    std::deque<Message> queue;
    std::vector<TimerRecord> timers;
    WindowHandle capture = 0;
    WindowHandle focus = 0;
    uint32_t buttons = 0;  // MK_ flags of the buttons that are down
    bool shift = false, ctrl = false, alt = false;
    IntPoint pointer;
    std::map<std::string, uint32_t> registeredMessages;
    uint32_t nextRegistered = 0xC000;
    std::map<CursorHandle, CursorRecord> cursors;
    std::map<int, CursorHandle> systemCursors;
    CursorHandle nextCursor = 1;
    CursorHandle currentCursor = 0;
    bool cursorEverSet = false;
    std::vector<HookRecord> hooks;
    int nextHook = 1;
    bool inhibited = false;
};

State& S() {
    static State* s = new State;  // outlives static destructors that may still post
    return *s;
}

WindowRecord* Find(WindowHandle w) {
    auto it = S().windows.find(w);
    return it == S().windows.end() ? nullptr : &it->second;
}

int FrameOf(uint32_t style) {
    if (style & WS_DLGFRAME) return 3;
    if (style & WS_BORDER) return 1;
    return 0;
}
int CaptionOf(uint32_t style) { return (style & WS_CAPTION) == WS_CAPTION ? 20 : 0; }

IntRect ClientScreenRect(const WindowRecord& r) {
    const int f = FrameOf(r.style);
    const int c = CaptionOf(r.style);
    return {r.outer.left + f, r.outer.top + f + c, r.outer.right - f, r.outer.bottom - f};
}

WindowBackend* Backend() {
    if (!S().backend) {
        const char* env = std::getenv("KANDREL_WINDOW_BACKEND");
        const bool headless = env && std::string(env) == "headless";
        StartWindowSystem(headless ? WindowBackendKind::Headless : WindowBackendKind::Sdl);
    }
    return S().backend.get();
}

NativeWindowSpec SpecOf(const WindowRecord& r) {
    NativeWindowSpec spec;
    spec.title = Cp1251ToUtf8(r.title);
    spec.client = ClientScreenRect(r);
    spec.visible = r.show != SW_HIDE;
    spec.fullScreen = (r.exStyle & WS_EX_TOPMOST) && !(r.style & WS_CAPTION);
    spec.topmost = (r.exStyle & WS_EX_TOPMOST) != 0;
    spec.decorated = (r.style & WS_CAPTION) == WS_CAPTION;
    return spec;
}

void PostLocked(WindowHandle w, uint32_t message, uint32_t wParam, int32_t lParam) {
    S().queue.push_back(Message{w, message, wParam, lParam, TickCount()});
}

uint32_t KeyStateFlags() {
    const State& s = S();
    uint32_t flags = s.buttons;
    if (s.shift) flags |= MK_SHIFT;
    if (s.ctrl) flags |= MK_CONTROL;
    return flags;
}

WindowHandle KeyTarget(WindowHandle fallback) {
    if (S().focus && Find(S().focus)) return S().focus;
    return fallback;
}

void SetModifier(int key, bool down) {
    State& s = S();
    if (key == VK_SHIFT) s.shift = down;
    if (key == VK_CONTROL) s.ctrl = down;
    if (key == VK_MENU) s.alt = down;
}

// The character a key gives without the text path: the control characters.
int ControlCharacter(int key, bool ctrl) {
    if (ctrl) return (key >= 'A' && key <= 'Z') ? key - 'A' + 1 : -1;
    switch (key) {
        case VK_BACK: return 8;
        case VK_TAB: return 9;
        case VK_RETURN: return 13;
        case VK_ESCAPE: return 27;
        default: return -1;
    }
}

void PointerLeftLocked(WindowHandle w) {
    WindowRecord* r = Find(w);
    if (!r) return;
    const bool wasInside = r->pointerInside;
    r->pointerInside = false;
    if (wasInside && (r->tracking & TME_LEAVE)) {
        r->tracking = 0;
        PostLocked(w, WM_MOUSELEAVE, 0, 0);
    }
}

void PointerMoveLocked(WindowHandle w, int x, int y) {
    State& s = S();
    WindowRecord* source = Find(w);
    if (!source) return;
    const IntRect client = ClientScreenRect(*source);
    const IntPoint screen{client.left + x, client.top + y};
    s.pointer = screen;
    const WindowHandle target = s.capture && Find(s.capture) ? s.capture : w;
    WindowRecord* r = Find(target);
    const IntRect tc = ClientScreenRect(*r);
    const IntPoint pt{screen.x - tc.left, screen.y - tc.top};
    const bool inside = pt.x >= 0 && pt.y >= 0 && pt.x < tc.Width() && pt.y < tc.Height();
    if (!inside) PointerLeftLocked(target);
    if (!inside && !s.capture) return;
    if (inside) r->pointerInside = true;
    r->lastPointer = pt;
    r->lastMoveTick = TickCount();
    const int32_t lParam = MakeLParam(pt.x, pt.y);
    if (!s.queue.empty() && s.queue.back().message == WM_MOUSEMOVE && s.queue.back().window == target) {
        // Moves coalesce: only the latest position of a run of moves is kept.
        s.queue.back().lParam = lParam;
        s.queue.back().wParam = KeyStateFlags();
        s.queue.back().time = TickCount();
        return;
    }
    PostLocked(target, WM_MOUSEMOVE, KeyStateFlags(), lParam);
}

uint32_t ButtonFlag(int button) { return button == 1 ? MK_RBUTTON : button == 2 ? MK_MBUTTON : MK_LBUTTON; }

void TranslateLocked(const NativeEvent& e) {
    State& s = S();
    using K = NativeEvent::Kind;
    switch (e.kind) {
        case K::KeyDown: {
            if (e.key <= 0 || e.key > 0xFE) return;
            SetModifier(e.key, true);
            const bool sys = (s.alt && !s.ctrl) || e.key == VK_F10;
            int32_t lParam = 1;
            if (s.alt) lParam |= kKeyAltDownBit;
            if (e.repeat) lParam |= kKeyRepeatBit;
            const WindowHandle target = KeyTarget(e.window);
            PostLocked(target, sys ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<uint32_t>(e.key), lParam);
            if (s.alt && !s.ctrl) {
                if ((e.key >= 'A' && e.key <= 'Z') || (e.key >= '0' && e.key <= '9')) {
                    const int ch = (e.key >= 'A' && e.key <= 'Z' && !s.shift) ? e.key + 32 : e.key;
                    PostLocked(target, WM_SYSCHAR, static_cast<uint32_t>(ch), lParam);
                }
            } else {
                const int ch = ControlCharacter(e.key, s.ctrl && !s.alt);
                if (ch > 0) PostLocked(target, WM_CHAR, static_cast<uint32_t>(ch), lParam);
            }
            return;
        }
        case K::KeyUp: {
            if (e.key <= 0 || e.key > 0xFE) return;
            const bool sys = (s.alt && !s.ctrl) || e.key == VK_F10;
            int32_t lParam = 1 | kKeyRepeatBit | kKeyReleasedBit;
            if (s.alt && e.key != VK_MENU) lParam |= kKeyAltDownBit;
            SetModifier(e.key, false);
            PostLocked(KeyTarget(e.window), sys ? WM_SYSKEYUP : WM_KEYUP, static_cast<uint32_t>(e.key),
                       lParam);
            return;
        }
        case K::Text: {
            // Alt and Ctrl combinations produce their characters from the key itself.
            if (s.alt != s.ctrl) return;
            const std::string bytes = Utf8ToCp1251(e.text);
            const WindowHandle target = KeyTarget(e.window);
            for (unsigned char b : bytes) {
                if (b < 32 || b == 127) continue;
                PostLocked(target, WM_CHAR, b, 1);
            }
            return;
        }
        case K::PointerMove: PointerMoveLocked(e.window, e.x, e.y); return;
        case K::ButtonDown:
        case K::ButtonUp: {
            WindowRecord* source = Find(e.window);
            if (!source) return;
            if (!(source->lastPointer == IntPoint{e.x, e.y})) PointerMoveLocked(e.window, e.x, e.y);
            const WindowHandle target = s.capture && Find(s.capture) ? s.capture : e.window;
            WindowRecord* r = Find(target);
            const IntRect sc = ClientScreenRect(*source);
            const IntRect tc = ClientScreenRect(*r);
            const int x = sc.left + e.x - tc.left;
            const int y = sc.top + e.y - tc.top;
            const int base = e.button == 1 ? WM_RBUTTONDOWN : e.button == 2 ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
            uint32_t message;
            if (e.kind == K::ButtonDown) {
                s.buttons |= ButtonFlag(e.button);
                // The system counts clicks; every second one is a double click, as the user sees it.
                const bool dbl = e.clicks >= 2 && e.clicks % 2 == 0 && (r->classStyle & CS_DBLCLKS);
                message = static_cast<uint32_t>(base + (dbl ? 2 : 0));
            } else {
                s.buttons &= ~ButtonFlag(e.button);
                message = static_cast<uint32_t>(base + 1);
            }
            PostLocked(target, message, KeyStateFlags(), MakeLParam(x, y));
            return;
        }
        case K::Wheel: {
            WindowRecord* source = Find(e.window);
            if (!source) return;
            const IntRect sc = ClientScreenRect(*source);
            const WindowHandle target = KeyTarget(e.window);
            PostLocked(target, WM_MOUSEWHEEL,
                       MakeWParam(static_cast<int>(KeyStateFlags()), e.wheel * kWheelDeltaPerNotch),
                       MakeLParam(sc.left + e.x, sc.top + e.y));
            return;
        }
        case K::PointerLeft:
            if (!s.capture) PointerLeftLocked(e.window);
            return;
        case K::FocusGained:
            s.focus = e.window;
            s.shift = s.ctrl = s.alt = false;
            PostLocked(e.window, WM_ACTIVATEAPP, 1, 0);
            return;
        case K::FocusLost:
            if (s.capture) {
                s.capture = 0;
                Backend()->CapturePointer(false);
            }
            s.shift = s.ctrl = s.alt = false;
            s.buttons = 0;
            PostLocked(e.window, WM_ACTIVATEAPP, 0, 0);
            return;
        case K::CloseRequest: PostLocked(e.window, WM_SYSCOMMAND, SC_CLOSE, 0); return;
        case K::Minimized: {
            WindowRecord* r = Find(e.window);
            if (!r || r->show == SW_SHOWMINIMIZED) return;
            r->show = SW_SHOWMINIMIZED;
            PostLocked(e.window, WM_SIZE, SIZE_MINIMIZED, 0);
            return;
        }
        case K::Restored: {
            WindowRecord* r = Find(e.window);
            if (!r || r->show != SW_SHOWMINIMIZED) return;
            r->show = SW_SHOWNORMAL;
            const IntRect c = ClientScreenRect(*r);
            PostLocked(e.window, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
            r->paintPending = true;
            return;
        }
        case K::Moved: {
            WindowRecord* r = Find(e.window);
            if (!r) return;
            const IntRect c = ClientScreenRect(*r);
            const int dx = e.x - c.left, dy = e.y - c.top;
            if (dx == 0 && dy == 0) return;
            r->outer = {r->outer.left + dx, r->outer.top + dy, r->outer.right + dx, r->outer.bottom + dy};
            PostLocked(e.window, WM_MOVE, 0, MakeLParam(e.x, e.y));
            return;
        }
        case K::Exposed: {
            if (WindowRecord* r = Find(e.window)) r->paintPending = true;
            return;
        }
        case K::EndSession:
            for (auto& [h, r] : s.windows) PostLocked(h, WM_ENDSESSION, 1, 0);
            return;
    }
}

void Pump() {
    std::vector<HookRecord> hooks;
    {
        std::lock_guard<std::recursive_mutex> lock(S().lock);
        hooks = S().hooks;
    }
    for (const HookRecord& h : hooks) h.hook(h.context);
    WindowBackend* backend = Backend();
    if (!backend) return;
    std::vector<NativeEvent> events;
    backend->PumpEvents(events);
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    for (const NativeEvent& e : events) TranslateLocked(e);
}

}  // namespace

bool StartWindowSystem(WindowBackendKind kind) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (s.backend) {
        if (s.kind == kind) return true;
        StopWindowSystem();
    }
    std::unique_ptr<WindowBackend> backend(kind == WindowBackendKind::Sdl ? NewSdlBackend()
                                                                          : NewHeadlessBackend());
    if (!backend || !backend->Start()) return false;
    s.backend = std::move(backend);
    s.kind = kind;
    return true;
}

void StopWindowSystem() {
    State& s = S();
    std::vector<WindowHandle> handles;
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        for (auto& [h, r] : s.windows) handles.push_back(h);
    }
    for (WindowHandle h : handles) DestroyAppWindow(h);
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (s.backend) {
        for (auto& [h, c] : s.cursors)
            if (c.native) s.backend->FreeCursor(c.native);
        s.backend->Stop();
        s.backend.reset();
    }
    s.cursors.clear();
    s.systemCursors.clear();
    s.currentCursor = 0;
    s.cursorEverSet = false;
    s.queue.clear();
    s.timers.clear();
    s.classes.clear();
    s.capture = s.focus = 0;
    s.buttons = 0;
    s.shift = s.ctrl = s.alt = false;
    s.inhibited = false;
}

bool WindowSystemRunning() { return S().backend != nullptr; }
WindowBackendKind CurrentWindowBackend() { return S().kind; }

bool RegisterWindowClass(const WindowClassInfo& info) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (info.name.empty() || !info.procedure || S().classes.count(info.name)) return false;
    S().classes[info.name] = info;
    return true;
}

bool UnregisterWindowClass(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    return S().classes.erase(name) > 0;
}

WindowHandle CreateAppWindow(const std::string& className, const std::string& title, uint32_t style,
                             uint32_t exStyle, int x, int y, int width, int height) {
    WindowBackend* backend = Backend();
    WindowHandle handle;
    {
        std::lock_guard<std::recursive_mutex> lock(S().lock);
        auto cls = S().classes.find(className);
        if (cls == S().classes.end() || !backend) return 0;
        handle = S().nextWindow++;
        if (S().nextWindow == HWND_BROADCAST) S().nextWindow++;
        WindowRecord r;
        r.className = className;
        r.classStyle = cls->second.style;
        r.procedure = cls->second.procedure;
        r.title = title;
        r.style = style;
        r.exStyle = exStyle;
        r.outer = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        r.show = (style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
        const IntRect client = ClientScreenRect(r);
        r.native = client.Width() > 0 && client.Height() > 0;
        if (r.native && !backend->CreateNativeWindow(handle, SpecOf(r))) return 0;
        r.paintPending = r.show != SW_HIDE;
        S().windows[handle] = r;
    }
    SendWindowMessage(handle, WM_CREATE, 0, 0);
    return handle;
}

bool DestroyAppWindow(WindowHandle window) {
    if (!Find(window)) return false;
    SendWindowMessage(window, WM_DESTROY, 0, 0);
    State& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    WindowRecord* r = Find(window);
    if (!r) return true;
    if (r->native && s.backend) s.backend->DestroyNativeWindow(window);
    s.windows.erase(window);
    std::erase_if(s.timers, [&](const TimerRecord& t) { return t.window == window; });
    std::erase_if(s.queue, [&](const Message& m) { return m.window == window; });
    if (s.capture == window) {
        s.capture = 0;
        if (s.backend) s.backend->CapturePointer(false);
    }
    if (s.focus == window) s.focus = 0;
    return true;
}

bool IsAppWindow(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    return Find(window) != nullptr;
}

void SetWindowUserData(WindowHandle window, void* data) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (WindowRecord* r = Find(window)) r->userData = data;
}

void* GetWindowUserData(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    return r ? r->userData : nullptr;
}

WindowProcFn SetWindowProcedure(WindowHandle window, WindowProcFn procedure) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r || !procedure) return nullptr;
    WindowProcFn old = r->procedure;
    r->procedure = procedure;
    return old;
}

WindowProcFn GetWindowProcedure(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    return r ? r->procedure : nullptr;
}

MessageResult CallWindowProcedure(WindowProcFn procedure, WindowHandle window, uint32_t message,
                                  uint32_t wParam, int32_t lParam) {
    if (!procedure) return DefWindowProcedure(window, message, wParam, lParam);
    return procedure(window, message, wParam, lParam);
}

MessageResult DefWindowProcedure(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
    switch (message) {
        case WM_SYSKEYDOWN:
            if (wParam == VK_F4 && (lParam & kKeyAltDownBit))
                SendWindowMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam & 0xFFF0u) {
                case SC_CLOSE: SendWindowMessage(window, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: ShowAppWindow(window, SW_MINIMIZE); break;
                case SC_RESTORE: ShowAppWindow(window, SW_RESTORE); break;
                default: break;
            }
            return 0;
        case WM_CLOSE: return 0;
        case WM_PAINT: {
            std::lock_guard<std::recursive_mutex> lock(S().lock);
            if (WindowRecord* r = Find(window)) r->paintPending = false;
            return 0;
        }
        case WM_SETCURSOR: SetCursor(LoadSystemCursor(IDC_ARROW)); return 1;
        case WM_ERASEBKGND: return 1;
        default: return 0;
    }
}

MessageResult SendWindowMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
    WindowProcFn procedure = GetWindowProcedure(window);
    if (!procedure) return 0;
    return procedure(window, message, wParam, lParam);
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (window == HWND_BROADCAST) {
        for (auto& [h, r] : S().windows) PostLocked(h, message, wParam, lParam);
        return true;
    }
    if (!Find(window)) return false;
    PostLocked(window, message, wParam, lParam);
    return true;
}

bool PeekWindowMessage(Message& out) {
    Pump();
    State& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (!s.queue.empty()) {
        out = s.queue.front();
        s.queue.pop_front();
        return true;
    }
    const uint32_t now = TickCount();
    for (auto& [h, r] : s.windows) {
        if (r.paintPending && r.show != SW_HIDE) {
            r.paintPending = false;
            out = Message{h, WM_PAINT, 0, 0, now};
            return true;
        }
    }
    for (TimerRecord& t : s.timers) {
        if (static_cast<int32_t>(now - t.due) >= 0) {
            t.due = now + t.period;
            out = Message{t.window, WM_TIMER, t.id, 0, now};
            return true;
        }
    }
    for (auto& [h, r] : s.windows) {
        if ((r.tracking & TME_HOVER) && r.pointerInside && now - r.lastMoveTick >= r.hoverMs) {
            r.tracking &= ~TME_HOVER;
            out =
                Message{h, WM_MOUSEHOVER, KeyStateFlags(), MakeLParam(r.lastPointer.x, r.lastPointer.y), now};
            return true;
        }
    }
    return false;
}

void TranslateWindowMessage(const Message&) {}

MessageResult DispatchWindowMessage(const Message& message) {
    return SendWindowMessage(message.window, message.message, message.wParam, message.lParam);
}

uint32_t RegisterWindowMessageName(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (name.empty()) return 0;
    auto it = S().registeredMessages.find(name);
    if (it != S().registeredMessages.end()) return it->second;
    if (S().nextRegistered > 0xFFFF) return 0;
    const uint32_t id = S().nextRegistered++;
    S().registeredMessages[name] = id;
    return id;
}

bool ShowAppWindow(WindowHandle window, int command) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return false;
    const bool wasVisible = r->show != SW_HIDE;
    const int before = r->show;
    switch (command) {
        case SW_HIDE: r->show = SW_HIDE; break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED: r->show = SW_SHOWMINIMIZED; break;
        default: r->show = SW_SHOWNORMAL; break;
    }
    // The backend hears SW_SHOW, SW_SHOWNOACTIVATE, SW_SHOWMINIMIZED or SW_HIDE.
    int native = r->show == SW_SHOWNORMAL ? SW_SHOW : r->show;
    if (command == SW_SHOWNOACTIVATE) native = SW_SHOWNOACTIVATE;
    if (r->native && backend) backend->ShowNative(window, native);
    const IntRect c = ClientScreenRect(*r);
    if (r->show == SW_SHOWMINIMIZED && before != SW_SHOWMINIMIZED) {
        PostLocked(window, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (before == SW_SHOWMINIMIZED && r->show == SW_SHOWNORMAL) {
        PostLocked(window, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
    }
    if (r->show != SW_HIDE && before != r->show) r->paintPending = true;
    return wasVisible;
}

int GetWindowShowState(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    return r ? r->show : SW_HIDE;
}

bool IsAppWindowVisible(WindowHandle window) { return GetWindowShowState(window) != SW_HIDE; }

bool MoveAppWindow(WindowHandle window, int x, int y, int width, int height, bool repaint) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return false;
    const IntRect before = ClientScreenRect(*r);
    r->outer = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    const IntRect c = ClientScreenRect(*r);
    if (r->native && backend) backend->MoveNative(window, c);
    if (c.left != before.left || c.top != before.top)
        PostLocked(window, WM_MOVE, 0, MakeLParam(c.left, c.top));
    if (c.Width() != before.Width() || c.Height() != before.Height())
        PostLocked(window, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
    if (repaint) r->paintPending = true;
    return true;
}

IntRect GetAppWindowRect(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    return r ? r->outer : IntRect{};
}

IntRect GetAppClientRect(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return {};
    const IntRect c = ClientScreenRect(*r);
    return {0, 0, c.Width(), c.Height()};
}

IntPoint ClientToScreen(WindowHandle window, IntPoint point) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return point;
    const IntRect c = ClientScreenRect(*r);
    return {point.x + c.left, point.y + c.top};
}

IntPoint ScreenToClient(WindowHandle window, IntPoint point) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return point;
    const IntRect c = ClientScreenRect(*r);
    return {point.x - c.left, point.y - c.top};
}

WindowPlacement GetAppWindowPlacement(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return {};
    return {r->show, r->outer};
}

void SetAppWindowTitle(WindowHandle window, const std::string& title) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return;
    r->title = title;
    if (r->native && backend) backend->SetNativeTitle(window, Cp1251ToUtf8(title));
}

std::string GetAppWindowTitle(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    return r ? r->title : std::string();
}

bool SetForegroundAppWindow(WindowHandle window) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return false;
    if (r->native && backend) backend->RaiseNative(window);
    S().focus = window;
    return true;
}

void SetKeyboardFocus(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (Find(window)) S().focus = window;
}

WindowHandle GetKeyboardFocus() { return S().focus; }

IntRect AdjustOuterRect(IntRect client, uint32_t style, bool menu) {
    const int f = FrameOf(style);
    const int c = CaptionOf(style) + (menu ? 20 : 0);
    return {client.left - f, client.top - f - c, client.right + f, client.bottom + f};
}

IntRect GetWorkArea() {
    WindowBackend* backend = Backend();
    return backend ? backend->WorkArea() : IntRect{0, 0, 800, 600};
}

int GetSystemMetric(int index) {
    WindowBackend* backend = Backend();
    const IntRect screen = backend ? backend->ScreenBounds() : IntRect{0, 0, 800, 600};
    const IntRect work = backend ? backend->WorkArea() : screen;
    switch (index) {
        case SM_CXSCREEN: return screen.Width();
        case SM_CYSCREEN: return screen.Height();
        // The client area of a maximised captioned window.
        case SM_CXFULLSCREEN: return work.Width();
        case SM_CYFULLSCREEN: return work.Height() - CaptionOf(WS_CAPTION);
        default: return 0;
    }
}

bool SetWindowTimer(WindowHandle window, uint32_t id, uint32_t periodMs) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (!Find(window)) return false;
    const uint32_t period = std::max<uint32_t>(periodMs, 1);
    const uint32_t due = TickCount() + period;
    for (TimerRecord& t : S().timers) {
        if (t.window == window && t.id == id) {
            t.period = period;
            t.due = due;
            return true;
        }
    }
    S().timers.push_back({window, id, period, due});
    return true;
}

bool KillWindowTimer(WindowHandle window, uint32_t id) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    const size_t n =
        std::erase_if(S().timers, [&](const TimerRecord& t) { return t.window == window && t.id == id; });
    std::erase_if(S().queue, [&](const Message& m) {
        return m.window == window && m.message == WM_TIMER && m.wParam == id;
    });
    return n > 0;
}

WindowHandle SetCapture(WindowHandle window) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    const WindowHandle old = S().capture;
    if (!Find(window)) return old;
    S().capture = window;
    if (backend) backend->CapturePointer(true);
    return old;
}

void ReleaseCapture() {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (!S().capture) return;
    S().capture = 0;
    if (backend) backend->CapturePointer(false);
}

WindowHandle GetCapture() { return S().capture; }

bool TrackMouse(WindowHandle window, uint32_t flags, uint32_t hoverMs) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (!r) return false;
    const uint32_t wanted = flags & (TME_HOVER | TME_LEAVE);
    if (flags & TME_CANCEL) {
        r->tracking &= ~wanted;
        return true;
    }
    r->tracking |= wanted;
    if (wanted & TME_HOVER) {
        r->hoverMs = hoverMs == HOVER_DEFAULT ? kDefaultHoverMs : hoverMs;
        r->lastMoveTick = TickCount();
    }
    // Asking for leave while the pointer is already outside is answered at once.
    if ((wanted & TME_LEAVE) && !r->pointerInside) {
        r->tracking &= ~TME_LEAVE;
        PostLocked(window, WM_MOUSELEAVE, 0, 0);
    }
    return true;
}

bool GetCursorScreenPos(IntPoint& out) {
    WindowBackend* backend = Backend();
    if (backend && backend->PointerScreenPos(out)) return true;
    out = S().pointer;
    return true;
}

WindowHandle WindowFromScreenPoint(IntPoint point) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    // The focused window lies on top; then any other visible one.
    auto hit = [&](WindowHandle h, const WindowRecord& r) {
        return r.native && r.show == SW_SHOWNORMAL && point.x >= r.outer.left && point.y >= r.outer.top &&
               point.x < r.outer.right && point.y < r.outer.bottom && h != 0;
    };
    if (WindowRecord* f = Find(S().focus); f && hit(S().focus, *f)) return S().focus;
    for (auto& [h, r] : S().windows)
        if (hit(h, r)) return h;
    return 0;
}

CursorHandle LoadSystemCursor(int id) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    auto it = S().systemCursors.find(id);
    if (it != S().systemCursors.end()) return it->second;
    CursorRecord rec;
    rec.systemId = id;
    rec.native = backend ? backend->MakeSystemCursor(id) : nullptr;
    const CursorHandle h = S().nextCursor++;
    S().cursors[h] = rec;
    S().systemCursors[id] = h;
    return h;
}

CursorHandle CreateMonochromeCursor(int hotX, int hotY, int width, int height, const uint8_t* andPlane,
                                    const uint8_t* xorPlane) {
    if (width <= 0 || height <= 0 || width % 8 != 0 || !andPlane || !xorPlane) return 0;
    std::vector<uint32_t> argb(static_cast<size_t>(width) * height);
    const int stride = width / 8;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int byte = y * stride + x / 8;
            const int bit = 7 - (x % 8);
            const bool a = (andPlane[byte] >> bit) & 1;
            const bool xr = (xorPlane[byte] >> bit) & 1;
            uint32_t px;
            if (a && !xr)
                px = 0;  // transparent
            else if (!a && xr)
                px = 0xFFFFFFFFu;  // white
            else
                px = 0xFF000000u;  // black (inverting shown as black)
            argb[static_cast<size_t>(y) * width + x] = px;
        }
    }
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    CursorRecord rec;
    rec.native = backend ? backend->MakeBitmapCursor(hotX, hotY, width, height, argb) : nullptr;
    const CursorHandle h = S().nextCursor++;
    S().cursors[h] = rec;
    return h;
}

void DestroyCursorHandle(CursorHandle cursor) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    auto it = S().cursors.find(cursor);
    if (it == S().cursors.end() || it->second.systemId != 0) return;  // system cursors are shared
    if (S().currentCursor == cursor) {
        S().currentCursor = 0;
        if (S().backend) S().backend->ShowCursor(nullptr);
    }
    if (it->second.native && S().backend) S().backend->FreeCursor(it->second.native);
    S().cursors.erase(it);
}

CursorHandle SetCursor(CursorHandle cursor) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    const CursorHandle old = S().currentCursor;
    auto it = S().cursors.find(cursor);
    if (cursor != 0 && it == S().cursors.end()) return old;
    if (cursor == old && S().cursorEverSet) return old;
    S().currentCursor = cursor;
    S().cursorEverSet = true;
    if (backend) backend->ShowCursor(cursor ? it->second.native : nullptr);
    return old;
}

CursorHandle GetCurrentCursor() { return S().currentCursor; }

int SystemCursorId(CursorHandle cursor) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    auto it = S().cursors.find(cursor);
    return it == S().cursors.end() ? 0 : it->second.systemId;
}

bool SetClipboardText(const std::string& text) {
    WindowBackend* backend = Backend();
    return backend && backend->SetClipboard(Cp1251ToUtf8(text));
}

std::string GetClipboardText() {
    WindowBackend* backend = Backend();
    return backend ? Utf8ToCp1251(backend->GetClipboard()) : std::string();
}

void InhibitScreenSaver(bool inhibit) {
    WindowBackend* backend = Backend();
    S().inhibited = inhibit;
    if (backend) backend->InhibitScreenSaver(inhibit);
}

bool IsScreenSaverInhibited() { return S().inhibited; }

void* NativeWindowObject(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    return r && r->native && S().backend ? S().backend->NativeObject(window) : nullptr;
}

int AddPumpHook(PumpHook hook, void* context) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    const int id = S().nextHook++;
    S().hooks.push_back({id, hook, context});
    return id;
}

void RemovePumpHook(int id) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    std::erase_if(S().hooks, [&](const HookRecord& h) { return h.id == id; });
}

}  // namespace platform
