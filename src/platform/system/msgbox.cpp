/*
 * Routes message boxes to one shared handler, or logs the box and answers from a table when there
 * is none. ShowMessageBox runs a copy of the handler outside the lock, so a handler may open
 * another box or replace itself.
 */
#include "platform/system/msgbox.h"

#include <mutex>

#include "platform/system/codepage.h"
#include "platform/system/debug.h"

namespace platform {

namespace {
std::mutex& HandlerLock() {
    // Never freed, so boxes shown during static destruction still find it.
    static std::mutex* m = new std::mutex;
    return *m;
}
MessageBoxHandler& Handler() {
    static MessageBoxHandler* h = new MessageBoxHandler;
    return *h;
}
}  // namespace

int DefaultMessageBoxAnswer(unsigned style) {
    static const int kButtons[6][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    unsigned type = style & MB_TYPEMASK;
    if (type > 5) type = 0;
    // Bits 8 to 11 pick the button: style 0x104 gives row 4, column 1, which is IDNO.
    const unsigned def = (style >> 8) & 0xF;
    return kButtons[type][def > 2 ? 0 : def];
}

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(HandlerLock());
    Handler() = std::move(handler);
}

int ShowMessageBox(const std::string& text, const std::string& caption, unsigned style, WindowHandle owner) {
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        handler = Handler();
    }
    MessageBoxRequest request{text, caption, style, owner};
    if (handler) return handler(request);
    DebugOutput("[" + Cp1251ToUtf8(caption) + "] " + Cp1251ToUtf8(text) + "\n");
    return DefaultMessageBoxAnswer(style);
}

}  // namespace platform
