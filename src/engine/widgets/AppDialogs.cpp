#include "engine/widgets/AppDialogs.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "engine/widgets/WidgetManager.h"
#include "platform/system/clock.h"
#include "platform/system/msgbox.h"

namespace Plinth {

AppDialogs::AppDialogs(AppDialogsHost* host) : mHost(host) {}

AppDialogs::~AppDialogs() {
    for (Dialog* d : mList) delete d;
}

Dialog* AppDialogs::MakeDefaultDialog(int id, bool modal, const std::string& header,
                                      const std::string& lines, const std::string& footer,
                                      int buttonMode) {
    return new Dialog(nullptr, nullptr, id, modal, header, lines, footer, buttonMode);
}

Dialog* AppDialogs::OpenDialog(int id, bool modal, const std::string& header,
                               const std::string& lines, const std::string& footer,
                               int buttonMode) {
    CloseDialog(id);
    Dialog* d = mHost->CreateDialogObject(id, modal, header, lines, footer, buttonMode);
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
    mHost->DeleteWidgetLater(d);
    return true;
}

void AppDialogs::BeginModalPopup() {
    if (mHost->IsWindowed()) return;
    if (mHost->FlipToSystemSurface()) mSystemPopupOpen = true;
}

void AppDialogs::EndModalPopup() {
    if (!mHost->IsWindowed()) mSystemPopupOpen = false;
    mHost->ResetStepTiming();
    mHost->ClearModifierKeys();
    if (WidgetManager* manager = mHost->GetWidgetManager()) {
        std::fill(std::begin(manager->mKeyDown), std::end(manager->mKeyDown), false);
        if (manager->mHeldButtons != 0) {
            manager->ReleaseHeldButtons();
            mHost->ReleasePointerCapture();
        }
    }
}

int AppDialogs::ShowMessageBox(const std::string& text, const std::string& caption,
                               unsigned type) {
    if (mHost->IsScreensaverMode()) {
        AppendScreensaverErrorFile(text);
        return platform::IDOK;
    }
    BeginModalPopup();
    int answer = platform::ShowMessageBox(text, caption, type);
    EndModalPopup();
    return answer;
}

void AppDialogs::ShowFatalError(const std::string& text) {
    if (mHost->IsScreensaverMode()) {
        AppendScreensaverErrorFile(text);
        return;
    }
    BeginModalPopup();
    if (!mHost->IsShuttingDown()) platform::ShowMessageBox(text, "FATAL ERROR", platform::MB_ICONERROR);
    EndModalPopup();
}

void AppDialogs::AppendScreensaverErrorFile(const std::string& text) {
    std::FILE* f = std::fopen(mErrorFilePath.c_str(), mErrorFileStarted ? "a+" : "w");
    if (!f) return;
    mErrorFileStarted = true;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    if (std::tm* t = std::localtime(&now)) local = *t;
    std::fprintf(f, "%s %02d:%02d:%02d %u\n", text.c_str(), local.tm_hour, local.tm_min,
                 local.tm_sec, unsigned(platform::TickCount()));
    std::fclose(f);
}

int AppDialogs::ButtonIdFor(int dialogId, int buttonId) {
    if (buttonId == DIALOG_BUTTON_FIRST) return dialogId + 2000;
    if (buttonId == DIALOG_BUTTON_SECOND) return dialogId + 3000;
    return -1;
}

void AppDialogs::OnDialogButtonPressed(int dialogId, int buttonId) {
    int id = ButtonIdFor(dialogId, buttonId);
    if (id != -1) mHost->OnButtonPressed(id);
}

void AppDialogs::OnDialogButtonReleased(int dialogId, int buttonId) {
    int id = ButtonIdFor(dialogId, buttonId);
    if (id != -1) mHost->OnButtonReleased(id);
}

}  // namespace Plinth
