#pragma once
#include <string>

namespace Plinth {

class DialogListener;
class Font;

// What the widgets need of the application. The application implements it; tests use a fake.
// Widgets reach it through their manager, or through the current host while detached.
class WidgetHost {
public:
    virtual ~WidgetHost() = default;

    // Cursor numbers: 0 arrow, 1 hand, 2 open hand, 3 I-beam.
    virtual void SelectCursor(int cursor) = 0;
    // The application window has the input focus (not deactivated, not minimised).
    virtual bool HasFocus() = 0;
    virtual void SetClipboardText(const std::string& text) = 0;
    virtual std::string GetClipboardText() = 0;
    // One application step; false once the application stops stepping (shutdown).
    virtual bool ApplicationStep() = 0;
    virtual bool CloseDialog(int id) = 0;
    // The listener new dialogs report to; may be null.
    virtual DialogListener* GetDialogListener() = 0;
    // A system font the caller owns, or null when none can be made.
    virtual Font* CreateSystemFont(const std::string& face, int pointSize) = 0;

    static WidgetHost* Current() { return sCurrent; }
    static void SetCurrent(WidgetHost* host) { sCurrent = host; }

private:
    static inline WidgetHost* sCurrent = nullptr;
};

}  // namespace Plinth
