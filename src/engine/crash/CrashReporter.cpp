/*
 * Turns a caught fault into a text report, saves it and hands it to the crash windows. The handler
 * hides the application first; then the fault text is built, the application's lines are added,
 * addresses are resolved against a linker map file, crash.txt is written, the demo is closed and
 * the window opens. Steps that could wait on a lock held by the faulting thread go through
 * RunBoundedStep, and what they produce is used only if they finish in time. Title, text and
 * attachment path reach the upload through the shared CrashWindowState.
 */
#include "engine/crash/CrashReporter.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "engine/crash/CrashWindows.h"
#include "engine/util/Paths.h"
#include "engine/util/Strings.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "platform/window/window.h"

namespace Plinth {

namespace {

// How long the reporter waits for the UI loop to pause before it would touch the demo stream.
constexpr int kParkTimeoutMs = 1000;
// How long a step that takes the application's locks may take before the report goes on without it.
constexpr int kLockedStepTimeoutMs = 1000;

struct NamedCode {
    uint32_t code;
    const char* name;
};

// ExceptionName scans this from the top and returns the first match, so a code belongs here once.
// Names must not be empty, because an empty name is how callers recognise an unknown code.
const NamedCode kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

// One line per frame: stack pointer, code address, then the best location known. A frame with a
// symbol name prints as name+offset. One without prints as section:offset and module, the form
// SymbolizeReport can still resolve from a map file.
std::string StackText(const platform::crash::FaultContext& f) {
    std::string text;
    for (int i = 0; i < f.frameCount; ++i) {
        std::string name = platform::crash::DemangledName(f.frameName[i]);
        if (!name.empty()) {
            text += FormatText("%016llX %016llX %s+%llX\r\n", (unsigned long long)f.frameSp[i],
                               (unsigned long long)f.framePc[i], name.c_str(),
                               (unsigned long long)f.frameOffset[i]);
        } else {
            platform::crash::ModuleSection m;
            // An address outside every module prints as 0000:00000000 with an empty module name,
            // so the frame still keeps its line.
            if (!platform::crash::FindModuleSection(f.framePc[i], m)) m = {};
            text += FormatText("%016llX %016llX %04X:%08X %s\r\n", (unsigned long long)f.frameSp[i],
                               (unsigned long long)f.framePc[i], m.section, m.offset,
                               FileNameOfPath(m.path, false).c_str());
        }
    }
    return text;
}

// Runs a step that takes locks (the window system's, the audio's, the cursor's) on a thread of its
// own: the faulting thread may hold one of them for good. A step still waiting after the timeout is
// left behind; it owns everything it touches, as it may outlive the report.
bool RunBoundedStep(std::function<void()> step) {
    // Owned jointly by the waiter and the step's thread. After a timeout this function returns
    // while the step may still run, so these objects cannot live on its stack.
    struct Finish {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    };
    auto finish = std::make_shared<Finish>();
    try {
        std::thread([finish, step = std::move(step)] {
            step();
            // The flag is set under the lock so that the waiter cannot test it, miss the change
            // and then sleep through the notification.
            std::lock_guard<std::mutex> hold(finish->lock);
            finish->finished = true;
            finish->done.notify_all();
        }).detach();
    } catch (...) {
        // Starting a thread can throw when the system has no resources left. The step then counts
        // as not done and the report goes on.
        return false;
    }
    std::unique_lock<std::mutex> hold(finish->lock);
    // The predicate also covers a step that finished before the wait began. A true result means
    // the step has ended and its writes are visible here; after false, whatever it touches may
    // still be changing.
    return finish->done.wait_for(hold, std::chrono::milliseconds(kLockedStepTimeoutMs),
                                 [&] { return finish->finished; });
}

}  // namespace

const char* ExceptionName(uint32_t code) {
    for (const NamedCode& n : kExceptionNames)
        if (n.code == code) return n.name;
    return "";
}

std::string BuildFaultText(const platform::crash::FaultContext& f, std::string& errorTitle) {
    std::string text;
    const char* name = ExceptionName(f.exceptionCode);
    if (name[0])
        text += FormatText("Exception: %s (code 0x%x) at address %016llX in thread %X\r\n", name,
                           f.exceptionCode, (unsigned long long)f.address, f.threadId);
    else
        text += FormatText("Unknown exception: (code 0x%x) at address %016llX in thread %X\r\n",
                           f.exceptionCode, (unsigned long long)f.address, f.threadId);
    platform::crash::ModuleSection m;
    if (!platform::crash::FindModuleSection(f.address, m)) {
        // Outside every loaded object (a jump through a bad pointer): no module, section 0.
        m = {};
    }
    text += "Module: " + FileNameOfPath(m.path, false) + "\r\n";
    // The SSSS:OOOOOOOO pattern, four and eight hex digits, is what SymbolizeReport searches for,
    // so the two formats have to change together. The title below keeps the raw numbers, since
    // only the report text is symbolised.
    text += FormatText("Logical Address: %04X:%08X\r\n\r\n", m.section, m.offset);
    errorTitle = FormatText("Exception at %04X:%08X", m.section, m.offset);
    text += StackText(f) + "\r\n";
    using ULL = unsigned long long;
    // The casts make each argument match %llX exactly; a variable argument list does not convert
    // integers to the width the format expects.
    text += FormatText("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX RSI:%016llX RDI:%016llX\r\n",
                       ULL(f.rax), ULL(f.rbx), ULL(f.rcx), ULL(f.rdx), ULL(f.rsi), ULL(f.rdi));
    text += FormatText("R8:%016llX R9:%016llX R10:%016llX R11:%016llX\r\n", ULL(f.r8), ULL(f.r9), ULL(f.r10),
                       ULL(f.r11));
    text += FormatText("R12:%016llX R13:%016llX R14:%016llX R15:%016llX\r\n", ULL(f.r12), ULL(f.r13),
                       ULL(f.r14), ULL(f.r15));
    text += FormatText("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n", ULL(f.rip), ULL(f.rsp), ULL(f.rbp));
    text += FormatText("CS:%04X FS:%04X GS:%04X\r\n", f.cs, f.fs, f.gs);
    text += FormatText("Flags:%08X\r\n\r\n", unsigned(f.flags));
    text += "System: " + platform::crash::DescribeSystem() + "\r\n";
    return text;
}

// Accepts one to eight hex digits of either case and nothing else, not even a prefix or spaces. On
// failure value is left as it was.
bool ParseHexText(const std::string& text, uint32_t& value) {
    if (text.empty() || text.size() > 8) return false;
    uint32_t v = 0;
    for (char c : text) {
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else
            return false;
        // Each digit moves the earlier ones up four bits: "1aF" goes 0x1, 0x1A, 0x1AF. The limit
        // of eight digits keeps the result within 32 bits.
        v = v << 4 | uint32_t(d);
    }
    value = v;
    return true;
}

// Reads by fixed columns and skips whatever does not fit. Line records do not name their source,
// so the last "Line numbers" heading is remembered and applied to the rows after it. When an
// address appears twice, the later record replaces the earlier one.
MapFileSymbols ParseMapFile(std::istream& in) {
    MapFileSymbols map;
    std::string line;
    std::string sourceFile;
    bool haveSource = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Longer lines cannot be records; their rest is dropped with them.
        if (line.size() > 4095) continue;
        // A symbol row has the section in columns 1 to 4, a colon in column 5, the offset in
        // columns 6 to 13 and the name from column 21 to the next space. The length test comes
        // first so that the fixed indexes below stay inside the line.
        if (line.size() > 22 && line[5] == ':') {
            uint32_t section, offset;
            if (ParseHexText(line.substr(1, 4), section) && ParseHexText(line.substr(6, 8), offset) &&
                line[20] == ' ') {
                size_t end = line.find(' ', 21);
                if (end != std::string::npos && end > 21)
                    map.symbols[{section, offset}] = line.substr(21, end - 21);
            }
        } else if (line.compare(0, 12, "Line numbers") == 0) {
            size_t open = line.find('(');
            size_t close = line.rfind(')');
            // Takes the text between the first "(" and the last ")": "Line numbers for
            // a.obj(src/a.cpp) segment .text" gives "src/a.cpp". Without "(" the start is the
            // line's end and the name becomes empty; without ")" the rest of the line is used.
            size_t from = open == std::string::npos ? line.size() : open + 1;
            sourceFile = line.substr(
                from, close == std::string::npos || close < from ? std::string::npos : close - from);
            haveSource = true;
        } else if (haveSource && line.size() == 80) {
            // A full row holds four records of 20 characters each: the line number in the first 6,
            // the section at 7 to 10 and the offset at 12 to 19.
            for (size_t c = 0; c < 80; c += 20) {
                int number = 0;
                std::string digits = TrimmedCopy(line.substr(c, 6));
                uint32_t section, offset;
                if (ParseHexText(line.substr(c + 7, 4), section) &&
                    ParseHexText(line.substr(c + 12, 8), offset)) {
                    if (!ParseInteger(digits, number)) number = 0;
                    map.lines[{section, offset}] = {sourceFile, number};
                }
            }
        }
    }
    return map;
}

std::string SymbolizeReport(const std::string& report, const MapFileSymbols& map) {
    std::string out = report;
    size_t at = 0;
    while ((at = out.find(':', at)) != std::string::npos) {
        uint32_t section, offset;
        // Takes up to eight hex digits after the colon. With none, ParseHexText refuses the empty
        // string and the colon is passed over.
        size_t hexEnd = at + 1;
        while (hexEnd < out.size() && hexEnd - at - 1 < 8 &&
               std::isxdigit(static_cast<unsigned char>(out[hexEnd])))
            ++hexEnd;
        // The at < 4 test has to come first: it keeps at - 4 from wrapping below zero.
        if (at < 4 || !ParseHexText(out.substr(at - 4, 4), section) ||
            !ParseHexText(out.substr(at + 1, hexEnd - at - 1), offset)) {
            ++at;
            continue;
        }
        // upper_bound finds the first symbol beyond the address, so the one before it is the
        // nearest at or below. With symbols at 0001:00000010 and 0001:00000040, address
        // 0001:0000002C steps back to the first and prints as its name+0x1C.
        auto symbol = map.symbols.upper_bound({section, offset});
        // The begin test guards the decrement. The section test rejects a neighbour from an
        // earlier section, which sorts just before the address but does not contain it.
        if (symbol == map.symbols.begin() || (--symbol)->first.first != section) {
            ++at;
            continue;
        }
        std::string text = platform::crash::DemangledName(symbol->second.c_str());
        if (offset != symbol->first.second) text += FormatText("+0x%X", offset - symbol->first.second);
        // The same search among the line records. An address without one in its section keeps just
        // the symbol name.
        auto line = map.lines.upper_bound({section, offset});
        if (line != map.lines.begin() && (--line)->first.first == section)
            text += FormatText("\r\n    %s line %d +0x%X", line->second.file.c_str(), line->second.line,
                               offset - line->first.second);
        // Exactly the matched run is replaced; scanning resumes after the inserted text.
        size_t start = at - 4;
        out.replace(start, hexEnd - start, text);
        at = start + text.size();
    }
    return out;
}

std::string SymbolizeFromMapFile(const std::string& report) {
    std::vector<platform::DirEntry> entries;
    if (!platform::ListDirectory(platform::CurrentFolder(), entries)) return report;
    for (const platform::DirEntry& e : entries) {
        // The length test keeps the subtraction from wrapping, and it also skips a file named just
        // ".map".
        if (e.isDirectory || e.name.size() <= 4 || LowercaseCopy(e.name.substr(e.name.size() - 4)) != ".map")
            continue;
        std::ifstream in(e.name);
        // The first map file decides: if it cannot be opened, the report comes back unchanged and
        // no other is tried.
        return in ? SymbolizeReport(report, ParseMapFile(in)) : report;
    }
    return report;
}

std::string SaveReportFile(const std::string& report) {
    const std::string folders[] = {platform::CurrentFolder(), platform::UserAppDataFolder(),
                                   platform::TempFolder()};
    // Taken by value because a slash may be appended.
    for (std::string folder : folders) {
        if (folder.empty()) continue;
        if (folder.back() != '/') folder += '/';
        std::string path = folder + "crash.txt";
        std::string text = report + "\n";
        // The report uses CR LF; a Linux text file keeps single line ends.
        std::string plain;
        plain.reserve(text.size());
        // Drops a CR only when an LF follows: "a\r\nb" becomes "a\nb", while a lone CR stays.
        for (size_t i = 0; i < text.size(); ++i)
            if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) continue;
        file << plain;
        // Closing flushes the buffer, so a write error such as a full disk shows up in the test
        // below and the next folder is tried.
        file.close();
        if (file) return path;
    }
    return "";
}

void BuildAndShowReport(const platform::crash::FaultContext& fault) {
    PlinthAppBase* app = PlinthAppBase::CrashReportApp();
    std::string title;
    std::string report = BuildFaultText(fault, title);
    if (app) {
        auto info = std::make_shared<std::string>();
        // The text is read only when the step finished. After a timeout its thread may still be
        // writing to it, and the shared pointer keeps the string alive for that thread.
        if (RunBoundedStep([app, info] { *info = app->BuildCrashInfoText(); }) && !info->empty())
            report += "\r\n" + *info;
        if (!app->mDemo->mPlaying) RunBoundedStep([report] { platform::SetClipboardText(report); });
    }
    // Resolved and saved before the loop is parked and the demo closed, so crash.txt is already
    // written if one of those later steps goes wrong.
    const std::string symbolised = SymbolizeFromMapFile(report);
    std::string path = SaveReportFile(symbolised);
    CrashWindowState& state = CrashWindowState::Get();
    state.errorTitle = title;
    state.reportText = symbolised;
    if (app) {
        // The UI loop is paused before anything shared is touched: it writes the demo stream, and it
        // would take the crash windows' messages from the shared queue. A loop that does not pause in
        // time keeps its recording unwritten rather than risk a torn one.
        const bool parked = app->ParkLoopForCrashReport(fault.threadId, kParkTimeoutMs);
        // Without a recording there is no stream the loop could be writing, so closing does not
        // depend on the loop having paused.
        if (parked || !app->mDemo->mRecording) {
            state.attachmentPath = app->CloseDemoForCrashReport();
        } else {
            std::fprintf(stderr, "The demo being recorded was not written: the main loop did not pause.\n");
            app->mDemo->mRecording = false;
            app->mDemo->mPlaying = false;
        }
        state.attach = !state.attachmentPath.empty();
        // A file named by the application takes the place of the demo as the attachment.
        std::string attachment = app->GetCrashAttachmentPath();
        if (!attachment.empty()) {
            state.attachmentPath = attachment;
            state.attach = true;
        }
    }
    ShowFatalErrorWindow(title, symbolised, path, app != nullptr);
}

// Hiding goes through the bounded step, so a window lock held by the faulting thread delays the
// report by a second at most.
void OnUnhandledException(const platform::crash::FaultContext& fault) {
    if (PlinthAppBase* app = PlinthAppBase::CrashReportApp())
        RunBoundedStep([app] { app->HideApplication(); });
    BuildAndShowReport(fault);
}

void InstallFilter() {
    static bool restoreRegistered = false;
    // The handler is installed again on every call, but the atexit entry is added once. After a
    // failed install the flag stays false, so a later successful call can still register it.
    if (!platform::crash::InstallCrashHandler(&OnUnhandledException) || restoreRegistered) return;
    restoreRegistered = true;
    std::atexit(RestoreFilter);
}

void RestoreFilter() { platform::crash::RestoreCrashHandler(); }

}  // namespace Plinth
