#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/window/window.h"

// A small plain window with static texts, edit fields and push buttons, for the few places that
// must show something without the engine's display (the crash report windows). The window system
// has no native controls, so the form draws its own into a pixel buffer with the system fonts and
// shows it through the backend's window; the headless backend keeps the pixels for inspection.
namespace platform {

class FormWindow {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void OnFormButton(FormWindow& form, int id) = 0;
        virtual void OnFormTimer(FormWindow& form, uint32_t id) = 0;
        // The user asked to close the window; it stays until its owner destroys it.
        virtual void OnFormClose(FormWindow& form) = 0;
    };

    // Client area of width x height at (x, y) on the screen. Created hidden.
    FormWindow(const std::string& title, int x, int y, int width, int height, Listener* listener);
    ~FormWindow();
    FormWindow(const FormWindow&) = delete;
    FormWindow& operator=(const FormWindow&) = delete;

    bool Created() const { return mWindow != 0; }
    WindowHandle Handle() const { return mWindow; }

    // Read-only text; scrollable ones take the wheel and show a border.
    void AddText(int id, const IntRect& rect, const std::string& text, const LogFont& font, bool scrollable);
    // An editable multi-line field holding at most maxLength characters.
    void AddEdit(int id, const IntRect& rect, const LogFont& font, int maxLength);
    void AddButton(int id, const IntRect& rect, const std::string& label, const LogFont& font, bool enabled);

    void SetText(int id, const std::string& text);
    std::string GetText(int id) const;
    bool IsEnabled(int id) const;
    IntRect ControlRect(int id) const;  // client coordinates; empty for an unknown id
    void SetFocus(int id);
    int Focus() const { return mFocus; }

    void Show(bool show);
    bool SetTimer(uint32_t id, uint32_t periodMs);

    // The client area as last drawn (0x00RRGGBB pixels, width x height).
    const std::vector<uint32_t>& Pixels() const { return mPixels; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }

    // Takes one message from the queue and hands it to its form; messages for other windows are
    // dropped, since nothing else may run while forms are up. False when the queue was empty.
    static bool PumpFormMessage();
    // A backend that shows windows to a person (not headless, not a dummy video driver).
    static bool DisplayAvailable();

private:
    struct Control;
    Control* Find(int id);
    const Control* Find(int id) const;
    Control* ControlAt(int x, int y);
    void OnMessage(uint32_t message, uint32_t wParam, int32_t lParam);
    void TypeCharacter(Control& edit, unsigned char c);
    void Redraw();
    void Present();
    static MessageResult Procedure(WindowHandle window, uint32_t message, uint32_t wParam, int32_t lParam);

    WindowHandle mWindow = 0;
    Listener* mListener;
    int mWidth, mHeight;
    std::vector<std::unique_ptr<Control>> mControls;
    std::vector<std::unique_ptr<SystemFont>> mFonts;
    std::vector<uint32_t> mPixels;
    int mFocus = 0;
    int mPressed = 0;  // the button under a held left button
    std::vector<uint32_t> mTimers;
};

}  // namespace platform
