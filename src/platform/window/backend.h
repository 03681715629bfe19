#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/system/msgbox.h"
#include "platform/window/window.h"

// The seam between the window model and a window system. A backend creates native windows, turns
// the system's input into NativeEvents with Windows virtual-key codes and client coordinates, and
// provides cursors, clipboard, message boxes and screen geometry. The model (window.cpp) does the
// rest, so both backends give the same messages for the same input.
namespace platform {

struct NativeEvent {
    enum class Kind {
        KeyDown,      // key, repeat
        KeyUp,        // key
        Text,         // text (UTF-8)
        PointerMove,  // x, y in the window's client coordinates
        ButtonDown,   // button (0 left, 1 right, 2 middle), clicks (2 = double click), x, y
        ButtonUp,     // button, x, y
        Wheel,        // delta in notches (positive away from the user), x, y
        PointerLeft,  // the pointer left the window
        FocusGained,
        FocusLost,
        CloseRequest,  // the user asked to close the window
        Minimized,
        Restored,
        Moved,       // x, y: new client origin in screen coordinates
        Exposed,     // needs repainting
        EndSession,  // the session or the process is being ended
    };
    Kind kind = Kind::PointerMove;
    WindowHandle window = 0;
    int key = 0;
    bool repeat = false;
    std::string text;
    int x = 0, y = 0;
    int button = 0;
    int clicks = 1;
    int wheel = 0;
};

struct NativeWindowSpec {
    std::string title;  // UTF-8
    IntRect client;     // screen coordinates
    bool visible = false;
    bool fullScreen = false;
    bool topmost = false;
    bool decorated = true;
};

class WindowBackend {
public:
    virtual ~WindowBackend() = default;
    virtual bool Start() = 0;
    virtual void Stop() = 0;

    virtual bool CreateNativeWindow(WindowHandle window, const NativeWindowSpec& spec) = 0;
    virtual void DestroyNativeWindow(WindowHandle window) = 0;
    virtual void SetNativeTitle(WindowHandle window, const std::string& utf8) = 0;
    // Rows of ARGB pixels, width * height of them.
    virtual void SetNativeIcon(WindowHandle window, int width, int height,
                               const std::vector<uint32_t>& argb) = 0;
    virtual void ShowNative(WindowHandle window, int command) = 0;
    virtual void MoveNative(WindowHandle window, const IntRect& client) = 0;
    virtual void RaiseNative(WindowHandle window) = 0;
    virtual void* NativeObject(WindowHandle window) = 0;
    // The picture the window shows letterboxed (letterbox.h): pointer positions are given in its
    // pixels from then on. A backend that shows pictures otherwise ignores it.
    virtual void SetPictureSize(WindowHandle, int /*width*/, int /*height*/) {}
    // Grows whenever the window system may have lost what the window shows.
    virtual uint64_t ExposureCount(WindowHandle) { return 0; }

    // Appends the events that arrived since the last call.
    virtual void PumpEvents(std::vector<NativeEvent>& out) = 0;
    // Whether a pump now should ask the outside world (the system's events and the pump hooks):
    // false while it was asked so lately that nothing new can be expected.
    virtual bool ReadDue() { return true; }
    virtual bool PointerScreenPos(IntPoint& out) = 0;
    // False once the window system told that the pointer left the window for the desktop or
    // another program's window, until it comes back: its place may still lie inside the window,
    // under a window that covers it or where the system stopped renewing the place.
    virtual bool PointerIsOver(WindowHandle window) = 0;
    virtual void CapturePointer(bool on) = 0;

    virtual IntRect ScreenBounds() = 0;
    virtual IntRect WorkArea() = 0;

    // Cursors: the backend's own object for a system id or a bitmap; null hides.
    virtual void* MakeSystemCursor(int id) = 0;
    virtual void* MakeBitmapCursor(int hotX, int hotY, int width, int height,
                                   const std::vector<uint32_t>& argb) = 0;
    virtual void FreeCursor(void* cursor) = 0;
    virtual void ShowCursor(void* cursor) = 0;

    virtual bool SetClipboard(const std::string& utf8) = 0;
    virtual std::string GetClipboard() = 0;

    virtual int ShowMessageBox(const MessageBoxRequest& request) = 0;
    virtual void InhibitScreenSaver(bool inhibit) = 0;
};

WindowBackend* NewHeadlessBackend();
WindowBackend* NewSdlBackend();

}  // namespace platform
