#pragma once
#include <string>

#include "platform/system/msgbox.h"
#include "zelvo/failure.h"

namespace zelvo {

// Answers of report_error (a bit set); its kind uses the same bits for the answers offered.
enum ErrorBoxAnswer : int { answer_abort = 1, answer_retry = 2, answer_ignore = 4 };

// Answers of show_assertion_message as the failure hook reads them.
enum AssertionAnswer : int { assertion_break = 0, assertion_throw = 1, assertion_abort = 2 };

// Asks whether to abort, debug or go on with the throw, above the window with the keyboard focus.
// A failure raised on the same thread while the box is open is logged as nested and answered
// with a throw.
int show_assertion_message(const FailureSite& site, const char* message);

// Shows a message with the last lines of the log, above `owner` (0 for none); message and
// details may be null.
int report_error(const char* message, const char* caption, int kind, platform::WindowHandle owner,
                 const char* details);

// The log tail of the error box: the heading naming `shown_name`, then the last lines of the
// file at `path` (at most eight, each cut to 258 characters).
std::string log_tail(const std::string& path, const std::string& shown_name);

}  // namespace zelvo
