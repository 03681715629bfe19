/*
 * Keeps the application's open dialogs, at most one for an id, and ties each to the widget manager
 * and the modal state. Opening closes the old holder of the id, asks the host's factory for a new
 * dialog and registers it; registering sizes, attaches and announces it. Closing undoes those
 * steps and leaves the deletion to the host.
 */
#include "engine/widgets/AppDialogs.h"

#include <algorithm>

#include "engine/widgets/WidgetManager.h"

namespace Plinth {

AppDialogs::AppDialogs(AppDialogsHost* host) : mHost(host) {}

AppDialogs::~AppDialogs() {
    for (Dialog* d : mList) delete d;
}

Dialog* AppDialogs::MakeDefaultDialog(int id, bool modal, const std::string& header, const std::string& lines,
                                      const std::string& footer, int buttonMode) {
    return new Dialog(nullptr, nullptr, id, modal, header, lines, footer, buttonMode);
}

Dialog* AppDialogs::OpenDialog(int id, bool modal, const std::string& header, const std::string& lines,
                               const std::string& footer, int buttonMode) {
    CloseDialog(id);
    Dialog* d = mHost->CreateDialogObject(id, modal, header, lines, footer, buttonMode);
    // A null from the factory is not registered and goes back to the caller, with the earlier
    // dialog of this id already closed.
    RegisterDialogWithId(id, d);
    return d;
}

Dialog* AppDialogs::FindDialog(int id) {
    auto it = mById.find(id);
    return it == mById.end() ? nullptr : it->second;
}

void AppDialogs::RegisterDialog(Dialog* dialog) { RegisterDialogWithId(dialog->mId, dialog); }

void AppDialogs::RegisterDialogWithId(int id, Dialog* dialog) {
    if (!dialog) return;
    // Registering a dialog again under its own id would close (and so delete) it first.
    if (FindDialog(id) == dialog) return;
    CloseDialog(id);
    // A width of 0 means nobody has placed the dialog yet. In an 800 by 600 application it becomes
    // 400 wide, at x 200 and y 120; the height follows from the width because the text wraps.
    if (dialog->mWidth == 0) {
        int w = mHost->GetAppWidth() / 2;
        int h = dialog->GetPreferredHeight(w);
        dialog->SetBounds((mHost->GetAppWidth() - w) / 2, mHost->GetAppHeight() / 5, w, h);
    }
    mById[id] = dialog;
    mList.push_back(dialog);
    WidgetManager* manager = mHost->GetWidgetManager();
    if (manager) manager->AttachChild(dialog);
    if (dialog->IsModal()) {
        if (manager) manager->PushModalLayerWithDefaults(dialog);
        mHost->OnModalDialogOpened();
    }
}

bool AppDialogs::CloseDialogObject(Dialog* dialog) { return dialog && CloseDialog(dialog->mId); }

bool AppDialogs::CloseDialog(int id) {
    Dialog* d = FindDialog(id);
    if (!d) return false;
    if (d->mResult == -1) d->mResult = 0;
    mList.erase(std::remove(mList.begin(), mList.end(), d), mList.end());
    mById.erase(id);
    WidgetManager* manager = mHost->GetWidgetManager();
    if (manager) manager->DetachChild(d);
    if (d->IsModal()) {
        mHost->OnModalDialogClosed();
        if (manager) manager->RemoveModalLayer(d);
    }
    // The dialog has left both containers by now, so the destructor cannot delete it a second
    // time.
    mHost->DeleteWidgetLater(d);
    return true;
}

}  // namespace Plinth
