#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/messages.h"

// The window model: classes with a replaceable, chainable procedure, windows with user data, one
// thread-safe posted queue with the usual message numbers and packing, timers, capture, mouse
// tracking, cursors and the clipboard. Native events come from a backend (backend.h) and are turned
// into messages here, so both backends behave alike. Text is Windows-1251 on this side.
namespace platform {

using WindowProcFn = MessageResult (*)(WindowHandle window, uint32_t message, uint32_t wParam,
                                       int32_t lParam);

struct Message {
    WindowHandle window = 0;
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
    uint32_t time = 0;
};

struct IntRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const IntRect&) const = default;
};
struct IntPoint {
    int x = 0, y = 0;
    bool operator==(const IntPoint&) const = default;
};

struct WindowClassInfo {
    std::string name;
    uint32_t style = 0;  // CS_DBLCLKS lets double clicks arrive
    WindowProcFn procedure = nullptr;
    std::string icon;  // resource name; kept for the backend
};

enum class WindowBackendKind { Headless, Sdl };

// Starts the window system with a backend. Calls that need one start the backend named by
// KANDREL_WINDOW_BACKEND ("headless" or "sdl", default "sdl") on first use. Returns false when the
// backend cannot start (no display).
bool StartWindowSystem(WindowBackendKind kind);
// Destroys every window, cursor and timer and stops the backend.
void StopWindowSystem();
bool WindowSystemRunning();
WindowBackendKind CurrentWindowBackend();

bool RegisterWindowClass(const WindowClassInfo& info);
bool UnregisterWindowClass(const std::string& name);

// Outer rectangle in screen coordinates; the client area is what AdjustOuterRect leaves inside.
// A window of style 0 and size 0 x 0 never shows (the invisible window). Sends WM_CREATE.
WindowHandle CreateAppWindow(const std::string& className, const std::string& title, uint32_t style,
                             uint32_t exStyle, int x, int y, int width, int height);
// Sends WM_DESTROY, kills its timers and drops its queued messages.
bool DestroyAppWindow(WindowHandle window);
bool IsAppWindow(WindowHandle window);

void SetWindowUserData(WindowHandle window, void* data);
void* GetWindowUserData(WindowHandle window);
// Replaces the window's procedure and answers the previous one, which the new one may chain to.
WindowProcFn SetWindowProcedure(WindowHandle window, WindowProcFn procedure);
WindowProcFn GetWindowProcedure(WindowHandle window);
MessageResult CallWindowProcedure(WindowProcFn procedure, WindowHandle window, uint32_t message,
                                  uint32_t wParam, int32_t lParam);
// The default handling: Alt+F4 and SC_CLOSE send WM_CLOSE; WM_CLOSE never destroys; SC_MINIMIZE
// and SC_RESTORE change the show state; WM_SETCURSOR shows the arrow.
MessageResult DefWindowProcedure(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam);
// Calls the window's procedure at once.
MessageResult SendWindowMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam);
// Appends to the posted queue; safe from any thread. HWND_BROADCAST posts to every top-level window.
bool PostWindowMessage(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam);
// Takes the next message: posted and input messages in order, then WM_PAINT, then one WM_TIMER of a
// due timer, then WM_MOUSEHOVER. Pumps the backend first. False when there is nothing.
bool PeekWindowMessage(Message& out);
// Text arrives from the backend already, so there is nothing to translate; kept for the loop's shape.
void TranslateWindowMessage(const Message& message);
MessageResult DispatchWindowMessage(const Message& message);

// A message number unique to the process for a name ("Notify" + product): 0xC000 and above.
uint32_t RegisterWindowMessageName(const std::string& name);

bool ShowAppWindow(WindowHandle window, int command);
int GetWindowShowState(WindowHandle window);  // SW_HIDE, SW_SHOWNORMAL or SW_SHOWMINIMIZED
bool IsAppWindowVisible(WindowHandle window);
bool MoveAppWindow(WindowHandle window, int x, int y, int width, int height, bool repaint);
IntRect GetAppWindowRect(WindowHandle window);  // outer, screen coordinates
IntRect GetAppClientRect(WindowHandle window);  // (0, 0, width, height)
IntPoint ClientToScreen(WindowHandle window, IntPoint point);
IntPoint ScreenToClient(WindowHandle window, IntPoint point);
// The normal (restored) outer rectangle and the show state.
struct WindowPlacement {
    int showCommand = SW_HIDE;
    IntRect normal;
};
WindowPlacement GetAppWindowPlacement(WindowHandle window);
void SetAppWindowTitle(WindowHandle window, const std::string& title);
std::string GetAppWindowTitle(WindowHandle window);
// The icon of every window, those made later included: rows of ARGB pixels. False when the
// picture's size does not match its pixels.
bool SetApplicationIcon(int width, int height, const std::vector<uint32_t>& argb);
bool SetForegroundAppWindow(WindowHandle window);
void SetKeyboardFocus(WindowHandle window);
WindowHandle GetKeyboardFocus();

// The client rectangle of a style grown by its frame and caption.
IntRect AdjustOuterRect(IntRect client, uint32_t style, bool menu);
IntRect GetWorkArea();
int GetSystemMetric(int index);

bool SetWindowTimer(WindowHandle window, uint32_t id, uint32_t periodMs);
bool KillWindowTimer(WindowHandle window, uint32_t id);

// While a window holds the capture, pointer messages reach it wherever the pointer is.
WindowHandle SetCapture(WindowHandle window);
void ReleaseCapture();
WindowHandle GetCapture();

// Asks for WM_MOUSELEAVE when the pointer leaves the client area and WM_MOUSEHOVER after it rests
// hoverMs (HOVER_DEFAULT: 400 ms) inside it; each request is answered once.
bool TrackMouse(WindowHandle window, uint32_t flags, uint32_t hoverMs);

bool GetCursorScreenPos(IntPoint& out);
WindowHandle WindowFromScreenPoint(IntPoint point);
// Whether the pointer, standing at the screen place, is over the window: the window is this
// program's topmost there and the window system has not told that the pointer left it.
bool PointerOverWindow(WindowHandle window, IntPoint screen);

// Cursors. A monochrome cursor is width x height (multiple of 8 wide) with AND and XOR bit planes,
// most significant bit first: AND 1 XOR 0 is transparent, AND 0 XOR 0 black, AND 0 XOR 1 white.
CursorHandle LoadSystemCursor(int id);
CursorHandle CreateMonochromeCursor(int hotX, int hotY, int width, int height, const uint8_t* andPlane,
                                    const uint8_t* xorPlane);
void DestroyCursorHandle(CursorHandle cursor);
// Shows the cursor over the application's windows; 0 hides it. Answers the previous one.
CursorHandle SetCursor(CursorHandle cursor);
CursorHandle GetCurrentCursor();
// The system cursor id behind a handle (0 for a made cursor).
int SystemCursorId(CursorHandle cursor);

bool SetClipboardText(const std::string& text);
std::string GetClipboardText();

// Keeps the desktop's screen saver and power saving away while set.
void InhibitScreenSaver(bool inhibit);
bool IsScreenSaverInhibited();

// The backend's own window object (an SDL_Window* for the sdl backend), for the display.
void* NativeWindowObject(WindowHandle window);
// The size of the picture the display shows letterboxed in the window, whatever size the window
// really has: pointer positions are then given in the picture's pixels.
void SetWindowPictureSize(WindowHandle window, int width, int height);
// Grows each time the window was exposed, shown, restored or resized: what it showed may be lost,
// so a display that pushes only changed parts pushes all of it at its next presentation.
uint64_t WindowExposureCount(WindowHandle window);

// Called on every pump, on the pumping thread; used by facilities that turn outside signals into
// posted messages (the single-instance notification). Returns an id for RemovePumpHook.
using PumpHook = void (*)(void* context);
int AddPumpHook(PumpHook hook, void* context);
void RemovePumpHook(int id);

}  // namespace platform
