#pragma once
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/system/clock.h"
#include "platform/window/backend.h"

// The backend without a window system: a virtual clock where sleeping advances time, input that a
// script feeds, a clipboard in memory, and a record of what would have been shown. Message boxes go
// to the responder installed with SetMessageBoxHandler (default answer without one).
namespace platform {

class HeadlessBackend : public WindowBackend {
public:
    struct WindowState {
        NativeWindowSpec spec;
        int show = SW_HIDE;
        int raised = 0;
        int iconWidth = 0, iconHeight = 0;
        std::vector<uint32_t> icon;
    };
    struct CursorState {
        int systemId = 0;  // 0 for a bitmap cursor
        int hotX = 0, hotY = 0, width = 0, height = 0;
        std::vector<uint32_t> argb;
    };

    bool Start() override;
    void Stop() override;
    bool CreateNativeWindow(WindowHandle window, const NativeWindowSpec& spec) override;
    void DestroyNativeWindow(WindowHandle window) override;
    void SetNativeTitle(WindowHandle window, const std::string& utf8) override;
    void SetNativeIcon(WindowHandle window, int width, int height,
                       const std::vector<uint32_t>& argb) override;
    void ShowNative(WindowHandle window, int command) override;
    void MoveNative(WindowHandle window, const IntRect& client) override;
    void RaiseNative(WindowHandle window) override;
    void* NativeObject(WindowHandle window) override;
    void PumpEvents(std::vector<NativeEvent>& out) override;
    bool PointerScreenPos(IntPoint& out) override;
    bool PointerIsOver(WindowHandle window) override;
    void CapturePointer(bool on) override;
    IntRect ScreenBounds() override;
    IntRect WorkArea() override;
    void* MakeSystemCursor(int id) override;
    void* MakeBitmapCursor(int hotX, int hotY, int width, int height,
                           const std::vector<uint32_t>& argb) override;
    void FreeCursor(void* cursor) override;
    void ShowCursor(void* cursor) override;
    bool SetClipboard(const std::string& utf8) override;
    std::string GetClipboard() override;
    int ShowMessageBox(const MessageBoxRequest& request) override;
    void InhibitScreenSaver(bool inhibit) override;

    // Script. Events are delivered at the next pump, in order.
    void Queue(const NativeEvent& event);
    void KeyDown(WindowHandle window, int key, bool repeat = false);
    void KeyUp(WindowHandle window, int key);
    void Type(WindowHandle window, const std::string& utf8);
    // Moves the pointer to client coordinates of a window (the screen position follows).
    void MovePointer(WindowHandle window, int x, int y);
    void Press(WindowHandle window, int button, int x, int y, int clicks = 1);
    void Release(WindowHandle window, int button, int x, int y);
    void Wheel(WindowHandle window, int notches, int x, int y);
    // A PointerLeft without a move is the pointer going onto another program's window that lies
    // over this one: the window is left until the pointer moves again.
    void Signal(WindowHandle window, NativeEvent::Kind kind);

    void SetScreen(const IntRect& screen, const IntRect& work);
    VirtualClock& Clock() { return clock_; }
    const WindowState* Window(WindowHandle window) const;
    const CursorState* ShownCursor() const { return shown_; }
    bool CursorVisible() const { return shown_ != nullptr; }
    bool PointerCaptured() const { return captured_; }
    bool ScreenSaverInhibited() const { return inhibited_; }

private:
    void QueuePointer(NativeEvent::Kind kind, WindowHandle window, int button, int x, int y, int clicks,
                      int wheel);
    void PointerEnters(WindowHandle window);

    VirtualClock clock_;
    std::mutex lock_;
    std::deque<NativeEvent> pending_;
    std::map<WindowHandle, WindowState> windows_;
    std::vector<std::unique_ptr<CursorState>> cursors_;
    CursorState* shown_ = nullptr;
    IntPoint pointer_;
    bool pointerPlaced_ = false;  // a script moved the pointer: windows appear under it
    WindowHandle left_ = 0;       // the window a PointerLeft signal left since the last move
    IntRect screen_{0, 0, 1024, 768};
    IntRect work_{0, 0, 1024, 768};
    std::string clipboard_;
    bool captured_ = false;
    bool inhibited_ = false;
};

// The running headless backend, or null when another backend (or none) runs.
HeadlessBackend* ActiveHeadlessBackend();

}  // namespace platform
