/*
 * Shows error and assertion boxes and turns the button pressed into an answer.
 * show_assertion_message puts the failure site into the details and calls report_error, which adds
 * the tail of the info log and opens the message box. The button's id becomes an answer bit, which
 * is then mapped to break, throw or abort. An exception caught on the way is logged and answered
 * with abort.
 */
#include "zelvo/assertion.h"

#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/system/msgbox.h"
#include "platform/system/quit.h"
#include "platform/window/window.h"
#include "zelvo/log.h"

namespace zelvo {

namespace {

// Allocated once and never freed, so an assertion that fails during static destruction still finds
// it. It is recursive so that a nested failure on the same thread gets in and sees nesting_depth
// instead of blocking.
std::recursive_mutex& assertion_lock() {
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

int nesting_depth = 0;  // guarded by assertion_lock()

constexpr size_t kTailSlots = 9;
constexpr size_t kTailLineMax = 258;

// Reads one line; a line longer than the limit is cut and the rest of it passed over.
bool read_cut_line(std::istream& in, std::string& line) {
    // Cleared before the end-of-file test: log_tail counts on the failing read to leave its slot
    // empty.
    line.clear();
    int c = in.get();
    if (c == std::char_traits<char>::eof()) return false;
    while (c != std::char_traits<char>::eof() && c != '\n') {
        if (line.size() < kTailLineMax) line += static_cast<char>(c);
        c = in.get();
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Cancel counts as abort. An id not listed, such as that of an OK button, gives 0.
int answer_of(int id) {
    constexpr int kIdTryAgain = 10;
    constexpr int kIdContinue = 11;
    switch (id) {
        case platform::IDCANCEL:
        case platform::IDABORT: return answer_abort;
        case platform::IDRETRY:
        case kIdTryAgain: return answer_retry;
        case platform::IDIGNORE:
        case kIdContinue: return answer_ignore;
        default: return 0;
    }
}

}  // namespace

std::string log_tail(const std::string& path, const std::string& shown_name) {
    std::string out = "Recent log entries (\"" + shown_name + "\"):\n";
    std::ifstream in;
    if (!path.empty()) in.open(path);
    if (in) {
        // The slots form a ring, and the read that meets the end of the file empties the oldest
        // one, which leaves at most eight lines. After ten lines i is 1 and the second line is
        // wiped; the loop below then runs from slot 2, the third line, round to slot 0, the tenth.
        std::string slots[kTailSlots];
        size_t i = 0;
        while (read_cut_line(in, slots[i])) i = (i + 1) % kTailSlots;
        for (size_t k = 1; k <= kTailSlots; ++k) {
            const std::string& s = slots[(i + k) % kTailSlots];
            // Skips unused slots and also blank log lines, which still took up a slot, so fewer
            // than eight lines may appear.
            if (!s.empty()) out += s + "\n";
        }
    }
    out += "\n";
    return out;
}

int report_error(const char* message, const char* caption, int kind, platform::WindowHandle owner,
                 const char* details) {
    try {
        // Abort is not offered alone: a kind of 1 becomes 0 and gets the plain OK box.
        if (!(kind & (answer_retry | answer_ignore))) kind &= ~answer_abort;
        std::ostringstream text;
        if (message) text << message << "\n\n";
        if (LogStream* stream = info_log().current_stream()) {
            std::string name, path;
            if (LogFileBuf* buffer = stream->buffer()) {
                // Another thread may be naming or opening the file.
                std::lock_guard<std::recursive_mutex> hold(buffer->lock());
                // Both are copied under the buffer's lock, which is released before the file is
                // read and the box opens, so logging threads do not wait for the user.
                name = buffer->file_name();
                path = buffer->opened_path();
            }
            // The file is read where it was opened, which need not be the current folder.
            if (!name.empty()) text << log_tail(path, name);
        }
        if (details) text << details;

        unsigned style = platform::MB_OK;
        // Only 3 (abort and retry) and 7 (all three) have buttons of their own; another kind, such
        // as 5, keeps the OK box.
        if (kind == 3) style = platform::MB_RETRYCANCEL;
        if (kind == 7) style = platform::MB_ABORTRETRYIGNORE | platform::MB_DEFBUTTON2;
        style |= platform::MB_TOPMOST | platform::MB_SETFOREGROUND | platform::MB_ICONERROR;
        return answer_of(platform::ShowMessageBox(text.str(), caption ? caption : "", style, owner));
    } catch (const std::exception& e) {
        if (LogEntry entry = error_log().begin_default_entry()) {
            entry << "z::report_error() failed with std::exception: " << e.what() << std::endl;
        }
    } catch (...) {
        if (LogEntry entry = error_log().begin_default_entry())
            entry << "z::report_error() failed" << std::endl;
    }
    return answer_abort;
}

int show_assertion_message(const FailureSite& site, const char* message) {
    std::lock_guard<std::recursive_mutex> hold(assertion_lock());
    // Other threads wait at the lock until the box is answered, so a depth other than 0 means this
    // same thread has failed again inside.
    if (nesting_depth != 0) {
        if (LogEntry entry = assertion_error_log().begin_default_entry()) {
            entry << "Nested failed assertion: \n    " << format_failure_site(site)
                  << (message ? message : "") << std::endl;
        }
        return assertion_throw;
    }
    // Resets the depth on every way out, exceptions included; left at 1, it would make each later
    // failure count as nested.
    struct Depth {
        Depth() { nesting_depth = 1; }
        ~Depth() { nesting_depth = 0; }
    } depth;
    try {
        const platform::WindowHandle owner = platform::GetKeyboardFocus();
        int quit_code = 0;
        // A pending quit request is held back while the box is up and posted again afterwards with
        // the same code, so it is not lost.
        const bool had_quit = platform::TakeQuitRequest(quit_code);

        std::string details;
        if (site.file && *site.file) details += std::string("File:     ") + site.file + "\n";
        if (site.line != 0) details += "Line:     " + std::to_string(site.line) + "\n";
        if (site.function) details += std::string("Function: ") + site.function + "\n";
        details +=
            "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
            "Press 'Ignore' to continue program execution\n";

        const int answer = report_error(message, "Assertion failed!", 7, owner, details.c_str());
        if (had_quit) platform::PostQuitRequest(quit_code);
        if (answer == answer_ignore) return assertion_throw;
        if (answer == answer_retry) return assertion_break;
        // Reached for abort and also for 0, the answer to an unlisted button.
        return assertion_abort;
    } catch (...) {
        if (LogEntry entry = assertion_error_log().begin_default_entry()) {
            entry << "\n    " << format_failure_site(site) << "\n    "
                  << "Unexpected exception within z::show_assertion_message()" << std::endl;
        }
        return assertion_abort;
    }
}

}  // namespace zelvo
