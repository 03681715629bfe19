#pragma once
// The window model's shared state and the helpers its parts (window.cpp, window_translate.cpp,
// window_cursors.cpp, window_timers.cpp) use. Everything here is called with the state's lock held
// unless it says otherwise.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/window.h"

namespace platform::window_detail {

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
    // The application's icon, given to every window made afterwards too.
    int iconWidth = 0, iconHeight = 0;
    std::vector<uint32_t> icon;
};

State& S();
WindowRecord* Find(WindowHandle w);
int FrameOf(uint32_t style);
int CaptionOf(uint32_t style);
IntRect ClientScreenRect(const WindowRecord& r);
// Starts the default backend on first use; takes the lock itself.
WindowBackend* Backend();
void PostLocked(WindowHandle w, uint32_t message, uint32_t wParam, int32_t lParam);
// The MK_ flags of the buttons and modifiers that are down.
uint32_t KeyStateFlags();

// Turns one native event into posted messages.
void TranslateLocked(const NativeEvent& e);
// Takes one WM_TIMER of a timer due at now and sets it due again a period later.
bool TakeDueTimerLocked(uint32_t now, Message& out);

}  // namespace platform::window_detail
