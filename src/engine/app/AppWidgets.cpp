// What the application is to its widgets: their host, the dialogs' owner and the clipboard.
#include <memory>

#include "engine/app/PlinthAppBase.h"
#include "engine/fonts/SysFont.h"
#include "platform/window/window.h"

namespace Plinth {

// Asks the AppDialogs class for its default dialog rather than going through the mDialogs object,
// as the calls below do.
Dialog* PlinthAppBase::CreateDialogObject(int id, bool modal, const std::string& header,
                                          const std::string& lines, const std::string& footer,
                                          int buttonMode) {
    return AppDialogs::MakeDefaultDialog(id, modal, header, lines, footer, buttonMode);
}

// This and the dialog calls below go to mDialogs without testing it, so it must exist before the
// first of them.
Dialog* PlinthAppBase::OpenDialog(int id, bool modal, const std::string& header, const std::string& lines,
                                  const std::string& footer, int buttonMode) {
    return mDialogs->OpenDialog(id, modal, header, lines, footer, buttonMode);
}

Dialog* PlinthAppBase::FindDialog(int id) { return mDialogs->FindDialog(id); }
void PlinthAppBase::RegisterDialog(Dialog* dialog) { mDialogs->RegisterDialog(dialog); }
void PlinthAppBase::RegisterDialogWithId(int id, Dialog* dialog) {
    mDialogs->RegisterDialogWithId(id, dialog);
}
bool PlinthAppBase::CloseDialogObject(Dialog* dialog) { return mDialogs->CloseDialogObject(dialog); }
bool PlinthAppBase::CloseDialog(int id) { return mDialogs->CloseDialog(id); }
int PlinthAppBase::CountDialogs() { return mDialogs->CountDialogs(); }

// The font is held by a unique_ptr until its system font is known to exist. On failure it is
// deleted and the caller gets null; on success the caller receives a raw pointer that nothing here
// keeps.
Font* PlinthAppBase::CreateSystemFont(const std::string& face, int pointSize) {
    auto font = std::make_unique<SysFont>(this, face, pointSize);
    return font->GetSystemFont() ? font.release() : nullptr;
}

}  // namespace Plinth
