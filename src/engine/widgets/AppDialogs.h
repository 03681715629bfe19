#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/widgets/Dialog.h"

namespace Plinth {

class Widget;
class WidgetManager;

// What the application's dialog and message-box operations need of the application.
class AppDialogsHost {
public:
    virtual ~AppDialogsHost() = default;
    virtual int GetAppWidth() = 0;
    virtual int GetAppHeight() = 0;
    virtual WidgetManager* GetWidgetManager() = 0;
    // The application's dialog factory (a virtual operation of the application).
    virtual Dialog* CreateDialogObject(int id, bool modal, const std::string& header,
                                       const std::string& lines, const std::string& footer,
                                       int buttonMode) = 0;
    // Deletes the widget after the current step.
    virtual void DeleteWidgetLater(Widget* widget) = 0;
    virtual void OnModalDialogOpened() = 0;
    virtual void OnModalDialogClosed() = 0;
    virtual bool IsScreensaverMode() = 0;
    virtual bool IsWindowed() = 0;
    virtual bool IsShuttingDown() = 0;
    // Shows the system's own surface in full screen; false when there is no display to flip.
    virtual bool FlipToSystemSurface() = 0;
    // Forgets the time spent in a box: nothing owed, the last time sample is now.
    virtual void ResetStepTiming() = 0;
    // Clears the application's own Ctrl and Alt flags.
    virtual void ClearModifierKeys() = 0;
    virtual void ReleasePointerCapture() = 0;
    // The application's button listener, which hears the dialogs' buttons as ids.
    virtual void OnButtonPressed(int id) = 0;
    virtual void OnButtonReleased(int id) = 0;
};

// The application's dialogs by id, and message boxes that work in full screen.
// The application owns one and forwards its dialog operations to it.
class AppDialogs : public DialogListener {
public:
    explicit AppDialogs(AppDialogsHost* host);
    // Deletes every dialog still registered.
    ~AppDialogs() override;
    AppDialogs(const AppDialogs&) = delete;
    AppDialogs& operator=(const AppDialogs&) = delete;

    // A dialog with no component image and no button image.
    static Dialog* MakeDefaultDialog(int id, bool modal, const std::string& header,
                                     const std::string& lines, const std::string& footer,
                                     int buttonMode);

    Dialog* OpenDialog(int id, bool modal, const std::string& header, const std::string& lines,
                       const std::string& footer, int buttonMode);
    Dialog* FindDialog(int id);
    void RegisterDialog(Dialog* dialog);
    void RegisterDialogWithId(int id, Dialog* dialog);
    bool CloseDialogObject(Dialog* dialog);
    bool CloseDialog(int id);
    int CountDialogs() const { return int(mList.size()); }

    void BeginModalPopup();
    void EndModalPopup();
    int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type);
    void ShowFatalError(const std::string& text);
    void AppendScreensaverErrorFile(const std::string& text);

    // Dialog buttons as application button ids: first = dialog id + 2000, second + 3000.
    void OnDialogButtonPressed(int dialogId, int buttonId) override;
    void OnDialogButtonReleased(int dialogId, int buttonId) override;

    bool IsSystemPopupOpen() const { return mSystemPopupOpen; }
    const std::vector<Dialog*>& Dialogs() const { return mList; }

    // Where screen-saver mode writes its messages.
    std::string mErrorFilePath = "ScrError.txt";

private:
    static int ButtonIdFor(int dialogId, int buttonId);

    AppDialogsHost* mHost;
    std::map<int, Dialog*> mById;
    std::vector<Dialog*> mList;
    bool mSystemPopupOpen = false;
    bool mErrorFileStarted = false;
};

}  // namespace Plinth
