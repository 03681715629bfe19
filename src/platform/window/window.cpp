/*
 * Keeps the application's windows in one shared state and moves messages from the backend, other
 * threads and timers to each window's procedure. A loop calls PeekWindowMessage, which pumps hooks
 * and native events into the queue and takes one message out, then DispatchWindowMessage, which
 * runs the procedure through SendWindowMessage. Calls that change a window update its record first
 * or together with the native window, and post WM_SIZE or WM_MOVE instead of calling the procedure
 * under the lock. The lock is recursive, so a function holding it may call another that takes it.
 * A class must be registered before a window of it can be created.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/system/clock.h"
#include "platform/system/codepage.h"
#include "platform/window/window_state.h"

namespace platform {

namespace window_detail {

State& S() {
    static State* s = new State;  // outlives static destructors that may still post
    return *s;
}

// Callers look up and use the record under the state's lock. The pointer is good only until
// DestroyAppWindow erases the entry, so look the handle up again after running a window procedure.
WindowRecord* Find(WindowHandle w) {
    auto it = S().windows.find(w);
    return it == S().windows.end() ? nullptr : &it->second;
}

// The wider frame is tested first, so a style with both bits gets 3 pixels, not 1 or 4.
int FrameOf(uint32_t style) {
    if (style & WS_DLGFRAME) return 3;
    if (style & WS_BORDER) return 1;
    return 0;
}
// WS_CAPTION is made of more than one bit, so the whole mask has to match; a plain border alone
// gets no caption height.
int CaptionOf(uint32_t style) { return (style & WS_CAPTION) == WS_CAPTION ? 20 : 0; }

// The result can have zero or negative width or height when the outer rectangle is smaller than
// its frame. A captioned window with outer corners (100, 100) and (420, 360) has frame 3 and
// caption 20, which gives a client area from (103, 123) to (417, 357), 314 x 234.
IntRect ClientScreenRect(const WindowRecord& r) {
    const int f = FrameOf(r.style);
    const int c = CaptionOf(r.style);
    return {r.outer.left + f, r.outer.top + f + c, r.outer.right - f, r.outer.bottom - f};
}

// Starts the window system on first need, and again if it was stopped since. A failed start leaves
// the backend null, so callers must check the result, and the next call tries once more.
WindowBackend* Backend() {
    if (!S().backend) {
        const char* env = std::getenv("KANDREL_WINDOW_BACKEND");
        // Only the exact word "headless" selects that backend; an unset variable or any other
        // value selects SDL.
        const bool headless = env && std::string(env) == "headless";
        StartWindowSystem(headless ? WindowBackendKind::Headless : WindowBackendKind::Sdl);
    }
    return S().backend.get();
}

// The caller holds the lock and has checked the handle, since nothing is checked here. The time is
// that of posting, not of taking the message out.
void PostLocked(WindowHandle w, uint32_t message, uint32_t wParam, int32_t lParam) {
    S().queue.push_back(Message{w, message, wParam, lParam, TickCount()});
}

// The button bits are kept in the same form as the MK_ flags, so the two modifier keys are simply
// added to them.
uint32_t KeyStateFlags() {
    const State& s = S();
    uint32_t flags = s.buttons;
    if (s.shift) flags |= MK_SHIFT;
    if (s.ctrl) flags |= MK_CONTROL;
    return flags;
}

}  // namespace window_detail

using namespace window_detail;

namespace {

// The backend is given the client rectangle and UTF-8 text, while the record keeps the outer
// rectangle and Windows-1251.
NativeWindowSpec SpecOf(const WindowRecord& r) {
    NativeWindowSpec spec;
    spec.title = Cp1251ToUtf8(r.title);
    spec.client = ClientScreenRect(r);
    spec.visible = r.show != SW_HIDE;
    // Full screen needs topmost and none of the caption's bits, while decorated needs all of them.
    // A topmost window with just a border is therefore neither.
    spec.fullScreen = (r.exStyle & WS_EX_TOPMOST) && !(r.style & WS_CAPTION);
    spec.topmost = (r.exStyle & WS_EX_TOPMOST) != 0;
    spec.decorated = (r.style & WS_CAPTION) == WS_CAPTION;
    return spec;
}

void Pump() {
    WindowBackend* backend = Backend();
    // When the backend says no read is due, the hooks are skipped along with the events. Without a
    // backend the hooks still run.
    if (backend && !backend->ReadDue()) return;
    std::vector<HookRecord> hooks;
    {
        std::lock_guard<std::recursive_mutex> lock(S().lock);
        // Hooks run from a copy with the lock released, so a hook may add or remove hooks without
        // upsetting this loop, and a slow one does not block threads that post.
        hooks = S().hooks;
    }
    for (const HookRecord& h : hooks) h.hook(h.context);
    if (!backend) return;
    std::vector<NativeEvent> events;
    backend->PumpEvents(events);
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    // Events are translated in the order the backend gave them, under one hold of the lock, so a
    // post from another thread cannot land among them.
    for (const NativeEvent& e : events) TranslateLocked(e);
}

}  // namespace

bool StartWindowSystem(WindowBackendKind kind) {
    State& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (s.backend) {
        // Asking for the running kind changes nothing. Asking for the other kind stops the system
        // first, which destroys all windows and forgets the registered classes.
        if (s.kind == kind) return true;
        StopWindowSystem();
    }
    std::unique_ptr<WindowBackend> backend(kind == WindowBackendKind::Sdl ? NewSdlBackend()
                                                                          : NewHeadlessBackend());
    if (!backend || !backend->Start()) return false;
    // The backend is stored only after it started, so a failed start leaves none in place, even
    // when an earlier one was stopped to make room.
    s.backend = std::move(backend);
    s.kind = kind;
    return true;
}

void StopWindowSystem() {
    State& s = S();
    std::vector<WindowHandle> handles;
    {
        std::lock_guard<std::recursive_mutex> lock(s.lock);
        // The handles are copied because DestroyAppWindow erases from this map and runs window
        // procedures, either of which would upset a loop over the map itself.
        for (auto& [h, r] : s.windows) handles.push_back(h);
    }
    // Windows go while the backend still exists, because each native window is destroyed through
    // it.
    for (WindowHandle h : handles) DestroyAppWindow(h);
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    if (s.backend) {
        // Native cursors belong to the backend and have to be freed before it stops. Pump hooks,
        // registered message numbers and the handle counter are not reset here, so they carry over
        // to the next start.
        for (auto& [h, c] : s.cursors)
            if (c.native) s.backend->FreeCursor(c.native);
        s.backend->Stop();
        s.backend.reset();
    }
    s.icon.clear();
    s.iconWidth = s.iconHeight = 0;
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
    // A name already taken is refused, not replaced.
    if (info.name.empty() || !info.procedure || S().classes.count(info.name)) return false;
    S().classes[info.name] = info;
    return true;
}

bool UnregisterWindowClass(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    // Windows of the class live on, because CreateAppWindow copied the style and procedure into
    // their records.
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
        // The broadcast value must never name a real window, or PostWindowMessage would send that
        // window's messages to all of them.
        if (S().nextWindow == HWND_BROADCAST) S().nextWindow++;
        WindowRecord r;
        r.className = className;
        r.classStyle = cls->second.style;
        r.procedure = cls->second.procedure;
        r.title = title;
        r.style = style;
        r.exStyle = exStyle;
        // Negative sizes count as 0, so right and bottom never lie before left and top.
        r.outer = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
        r.show = (style & WS_VISIBLE) ? SW_SHOWNORMAL : SW_HIDE;
        const IntRect client = ClientScreenRect(r);
        // A native window is made only when some client area remains. A captioned window 20 high
        // would have 20 - 3 - 23 = -6 left and gets none; it still receives messages.
        // MoveAppWindow does not reconsider this.
        r.native = client.Width() > 0 && client.Height() > 0;
        // The record is stored only after this succeeds, so a failure leaves no half-made window
        // behind; just the handle number is used up.
        if (r.native && !backend->CreateNativeWindow(handle, SpecOf(r))) return 0;
        if (r.native && !S().icon.empty())
            backend->SetNativeIcon(handle, S().iconWidth, S().iconHeight, S().icon);
        r.paintPending = r.show != SW_HIDE;
        S().windows[handle] = r;
    }
    // Sent after the record is stored and the lock released, so the procedure can already use the
    // handle. Its answer is ignored and cannot prevent the creation.
    SendWindowMessage(handle, WM_CREATE, 0, 0);
    return handle;
}

bool DestroyAppWindow(WindowHandle window) {
    if (!Find(window)) return false;
    // The window is still registered while its procedure handles this, so its user data and title
    // can be read there.
    SendWindowMessage(window, WM_DESTROY, 0, 0);
    State& s = S();
    std::lock_guard<std::recursive_mutex> lock(s.lock);
    // Looked up again because the procedure ran in between and may have changed the map. A window
    // that is gone by now counts as destroyed.
    WindowRecord* r = Find(window);
    if (!r) return true;
    if (r->native && s.backend) s.backend->DestroyNativeWindow(window);
    s.windows.erase(window);
    std::erase_if(s.timers, [&](const TimerRecord& t) { return t.window == window; });
    // Done after WM_DESTROY, so messages the procedure posted to its own window while handling it
    // are dropped too.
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
    // Null means that nothing was changed: the window is unknown or the new procedure is null.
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
    // A null previous procedure falls back to the default handling, so a chain always ends
    // somewhere.
    if (!procedure) return DefWindowProcedure(window, message, wParam, lParam);
    return procedure(window, message, wParam, lParam);
}

MessageResult DefWindowProcedure(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
    switch (message) {
        case WM_SYSKEYDOWN:
            // Alt+F4 becomes SC_CLOSE and then WM_CLOSE, each sent through the window's own
            // procedure, which can step in at either stage.
            if (wParam == VK_F4 && (lParam & kKeyAltDownBit))
                SendWindowMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
            return 0;
        case WM_SYSCOMMAND:
            // The low four bits are not part of the command: 0xF063 is treated as 0xF060.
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

// Runs on the calling thread and does not hold the lock itself during the call, so the procedure
// may destroy the window or replace itself. An unknown window answers 0.
MessageResult SendWindowMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
    WindowProcFn procedure = GetWindowProcedure(window);
    if (!procedure) return 0;
    return procedure(window, message, wParam, lParam);
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    if (window == HWND_BROADCAST) {
        // Each window gets its own queue entry, so destroying one drops only its copy. The answer
        // is true even when there are no windows.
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
            // Cleared before the message is handed out, so several repaint requests merge into one
            // WM_PAINT and a procedure that ignores it is not asked forever.
            r.paintPending = false;
            out = Message{h, WM_PAINT, 0, 0, now};
            return true;
        }
    }
    if (TakeDueTimerLocked(now, out)) return true;
    for (auto& [h, r] : s.windows) {
        // The unsigned subtraction stays right when the tick counter wraps: last move 0xFFFFFFF0
        // and now 0x10 gives 32 ms.
        if ((r.tracking & TME_HOVER) && r.pointerInside && now - r.lastMoveTick >= r.hoverMs) {
            // Only the hover request is used up; a pending leave request stays.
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
    // Once the numbers run out new names get 0, while names registered earlier still find theirs.
    if (S().nextRegistered > 0xFFFF) return 0;
    const uint32_t id = S().nextRegistered++;
    S().registeredMessages[name] = id;
    return id;
}

// Answers whether the window was visible before, not whether the call worked, so false can mean
// hidden or unknown.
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
    // The record knows no such state and keeps SW_SHOWNORMAL; only the backend learns that the
    // window should not be activated.
    if (command == SW_SHOWNOACTIVATE) native = SW_SHOWNOACTIVATE;
    if (r->native && backend) backend->ShowNative(window, native);
    const IntRect c = ClientScreenRect(*r);
    if (r->show == SW_SHOWMINIMIZED && before != SW_SHOWMINIMIZED) {
        PostLocked(window, WM_SIZE, SIZE_MINIMIZED, 0);
    } else if (before == SW_SHOWMINIMIZED && r->show == SW_SHOWNORMAL) {
        PostLocked(window, WM_SIZE, SIZE_RESTORED, MakeLParam(c.Width(), c.Height()));
    }
    // Showing a window again in the state it already has asks for no repaint.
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
    // Client rectangles are compared, so only real changes are posted. Moving an unframed 200 x
    // 100 window from (10, 10) to (30, 10) posts WM_MOVE with 30 and 10 and no WM_SIZE.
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

// An unknown window returns the point unchanged. For a captioned window at (100, 100), client
// point (0, 0) becomes (103, 123); ScreenToClient subtracts the same offset.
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
    // ShowAppWindow leaves the outer rectangle alone, so it is still the restored one while the
    // window is minimised.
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

bool SetApplicationIcon(int width, int height, const std::vector<uint32_t>& argb) {
    // The sides are widened before multiplying, so a large picture cannot overflow int and match a
    // wrong pixel count.
    if (width <= 0 || height <= 0 || argb.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return false;
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    State& s = S();
    s.iconWidth = width;
    s.iconHeight = height;
    // Kept even without a backend, because CreateAppWindow gives it to later windows;
    // StopWindowSystem forgets it.
    s.icon = argb;
    if (backend)
        for (auto& [handle, r] : s.windows)
            if (r.native) backend->SetNativeIcon(handle, width, height, argb);
    return true;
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

// Any thread may ask (an assertion box takes it as its owner).
WindowHandle GetKeyboardFocus() {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    return S().focus;
}

// With no menu this is the reverse of ClientScreenRect: a captioned client of 320 x 240 at (0, 0)
// becomes (-3, -23) to (323, 243), 326 x 266.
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
        // Only the height loses the caption's 20 pixels: the 800 x 600 used without a backend
        // gives 580.
        case SM_CYFULLSCREEN: return work.Height() - CaptionOf(WS_CAPTION);
        default: return 0;
    }
}

WindowHandle SetCapture(WindowHandle window) {
    WindowBackend* backend = Backend();
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    const WindowHandle old = S().capture;
    // An unknown window leaves the capture as it was and answers the present holder.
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
        // Cancels only the kinds named along with TME_CANCEL, so dropping hover keeps a leave
        // request.
        r->tracking &= ~wanted;
        return true;
    }
    r->tracking |= wanted;
    if (wanted & TME_HOVER) {
        r->hoverMs = hoverMs == HOVER_DEFAULT ? kDefaultHoverMs : hoverMs;
        // The rest time counts from this request, even if the pointer has been still for longer.
        r->lastMoveTick = TickCount();
    }
    // Asking for leave while the pointer is already outside is answered at once.
    if ((wanted & TME_LEAVE) && !r->pointerInside) {
        r->tracking &= ~TME_LEAVE;
        PostLocked(window, WM_MOUSELEAVE, 0, 0);
    }
    return true;
}

WindowHandle WindowFromScreenPoint(IntPoint point) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    // The focused window lies on top; then any other visible one.
    auto hit = [&](WindowHandle h, const WindowRecord& r) {
        // Tests the outer rectangle, frame included, with right and bottom excluded: a window 100
        // wide at left 10 is hit for x from 10 to 109. Minimised windows and those with no native
        // window are passed over.
        return r.native && r.show == SW_SHOWNORMAL && point.x >= r.outer.left && point.y >= r.outer.top &&
               point.x < r.outer.right && point.y < r.outer.bottom && h != 0;
    };
    if (WindowRecord* f = Find(S().focus); f && hit(S().focus, *f)) return S().focus;
    for (auto& [h, r] : S().windows)
        if (hit(h, r)) return h;
    return 0;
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
    // Uses the backend already there instead of Backend(), so asking never starts the window
    // system.
    return r && r->native && S().backend ? S().backend->NativeObject(window) : nullptr;
}

void SetWindowPictureSize(WindowHandle window, int width, int height) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    if (r && r->native && S().backend) S().backend->SetPictureSize(window, width, height);
}

uint64_t WindowExposureCount(WindowHandle window) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    WindowRecord* r = Find(window);
    return r && r->native && S().backend ? S().backend->ExposureCount(window) : 0;
}

int AddPumpHook(PumpHook hook, void* context) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    const int id = S().nextHook++;
    S().hooks.push_back({id, hook, context});
    return id;
}

// A pump under way works from its own copy of the list and may still call the removed hook, so the
// context has to outlive that pump.
void RemovePumpHook(int id) {
    std::lock_guard<std::recursive_mutex> lock(S().lock);
    std::erase_if(S().hooks, [&](const HookRecord& h) { return h.id == id; });
}

}  // namespace platform
