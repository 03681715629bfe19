#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/widgets/Dialog.h"

namespace Plinth {

class Widget;
class WidgetManager;

// What the application's dialog registry needs of the application.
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
};

// The application's dialogs by id, in registration order. The application owns one and
// forwards its dialog operations to it.
class AppDialogs {
public:
    explicit AppDialogs(AppDialogsHost* host);
    // Deletes every dialog still registered.
    ~AppDialogs();
    AppDialogs(const AppDialogs&) = delete;
    AppDialogs& operator=(const AppDialogs&) = delete;

    // A dialog with no component image and no button image.
    static Dialog* MakeDefaultDialog(int id, bool modal, const std::string& header, const std::string& lines,
                                     const std::string& footer, int buttonMode);

    Dialog* OpenDialog(int id, bool modal, const std::string& header, const std::string& lines,
                       const std::string& footer, int buttonMode);
    Dialog* FindDialog(int id);
    void RegisterDialog(Dialog* dialog);
    void RegisterDialogWithId(int id, Dialog* dialog);
    bool CloseDialogObject(Dialog* dialog);
    bool CloseDialog(int id);
    int CountDialogs() const { return int(mList.size()); }

    const std::vector<Dialog*>& Dialogs() const { return mList; }

private:
    AppDialogsHost* mHost;
    std::map<int, Dialog*> mById;
    std::vector<Dialog*> mList;
};

}  // namespace Plinth
