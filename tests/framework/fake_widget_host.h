#pragma once
#include <string>

#include "engine/widgets/WidgetHost.h"

namespace kandrel::test {

// The application side of a widget manager that a framework test builds on its own.
class QuietWidgetHost : public Plinth::WidgetHost {
public:
    void SelectCursor(int) override {}
    bool HasFocus() override { return true; }
    void SetClipboardText(const std::string&) override {}
    std::string GetClipboardText() override { return {}; }
    bool ApplicationStep() override { return true; }
    bool CloseDialog(int) override { return true; }
    Plinth::DialogListener* GetDialogListener() override { return nullptr; }
    Plinth::Font* CreateSystemFont(const std::string&, int) override { return nullptr; }
};

}  // namespace kandrel::test
