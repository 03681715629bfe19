#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

using WindowHandle = uint32_t;  // the window model's handle (window/messages.h), 0 for none

// Message-box styles and answers, with the values the system's code uses.
enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONHAND = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_APPLMODAL = 0x0000,
    MB_SYSTEMMODAL = 0x1000,
    MB_TASKMODAL = 0x2000,
    MB_SETFOREGROUND = 0x10000,
    MB_TOPMOST = 0x40000,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

struct MessageBoxRequest {
    std::string text;     // Windows-1251
    std::string caption;  // Windows-1251
    unsigned style = MB_OK;
    WindowHandle owner = 0;  // the box stays above this window
};

// The answer a box with this style gives when its default button is taken.
int DefaultMessageBoxAnswer(unsigned style);

// Who answers message boxes: the window backend installs one that shows a real box; tests
// install a responder. With none installed the box is written to standard error and answered
// with its default button.
using MessageBoxHandler = std::function<int(const MessageBoxRequest&)>;
void SetMessageBoxHandler(MessageBoxHandler handler);
int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style,
                   WindowHandle owner = 0);

}  // namespace platform
