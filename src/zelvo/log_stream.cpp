/*
 * Collects the text of log entries, marks it with channel and severity and sends it to the log
 * file and, for errors and warnings, to an attached debugger. An entry first sets its prefix in
 * the buffer, then stream output fills an area of one page, and a flush lays out the lines and
 * delivers them. The file is opened only when a flush has text to send, through open_file, which
 * tries several folders in turn. Opening and writing run under LogSuppression, because file
 * failures are themselves logged.
 */
#include "zelvo/log_stream.h"

#include <cstring>

#include "platform/system/debug.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "zelvo/log.h"
#include "zelvo/path.h"

namespace zelvo {

// The debugger is looked for once; one attached later gets no output from this buffer.
LogFileBuf::LogFileBuf() : debugger_(platform::IsDebuggerAttached()) {}

LogFileBuf::~LogFileBuf() {
    flush_area(traits_type::eof());
    file_.close();
}

// Takes effect at the next flush that finds no open file. An empty name also clears the mode,
// which makes overflow() refuse characters.
void LogFileBuf::set_file(const std::string& name, int mode) {
    std::lock_guard<std::recursive_mutex> hold(lock_);
    if (name.empty()) {
        name_.clear();
        mode_ = 0;
    } else {
        name_ = name;
        mode_ = mode;
    }
}

std::string LogFileBuf::opened_path() const { return file_.is_open() ? file_.path() : std::string(); }

void LogFileBuf::begin_entry(const char* channel, int severity, int verbosity) {
    const std::string name = channel ? channel : "";
    // Pending text must leave before the fields change, since the flush uses the old prefix and
    // severity.
    if (pptr() != pbase() && (severity != severity_ || name != channel_)) flush_area(traits_type::eof());
    channel_ = name;
    has_channel_ = channel != nullptr;
    severity_ = severity;
    verbosity_ = verbosity;
    prefix_.clear();
    if (has_channel_) prefix_ = "[" + channel_ + "] ";
    if (severity == log_error) {
        prefix_ += "error: ";
    } else if (severity == log_warning) {
        prefix_ += "warning: ";
    }
    indent_pending_ = false;
    prefix_pending_ = true;
}

int LogFileBuf::overflow(int c) {
    if (!(mode_ & open_out)) return traits_type::eof();
    if (area_.empty()) {
        const size_t page = AbstractFile::page_size();
        area_.resize(page);
        // The last two bytes stay free for the overflowing character.
        setp(area_.data(), area_.data() + page - 2);
        if (c != traits_type::eof()) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    return flush_area(c) ? traits_type::not_eof(c) : traits_type::eof();
}

int LogFileBuf::sync() { return flush_area(traits_type::eof()) ? 0 : -1; }

// Sends the collected text plus c, unless c is eof. True means there was nothing to send or at
// least one of debugger and file took it; text that neither took is dropped.
bool LogFileBuf::flush_area(int c) {
    std::string text(pbase(), pptr());
    if (c != traits_type::eof()) text += traits_type::to_char_type(c);
    if (text.empty()) return true;

    if (!file_.is_open() && !name_.empty()) {
        LogSuppression quiet;
        // A failed open clears the name, so later flushes do not search the folders again until
        // set_file() gives a new one.
        if (!open_file(file_, name_, mode_)) name_.clear();
    }

    std::string out;
    out.reserve(text.size() + prefix_.size() * 2);
    if (prefix_pending_) {
        out += prefix_;
        prefix_pending_ = false;
    } else if (indent_pending_) {
        out.append(prefix_.size(), ' ');
        indent_pending_ = false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // A line feed at the very end gets no indent yet, because a new entry may follow with its
        // own prefix; indent_pending_ carries it over. With the 18-character prefix "[zelvo.io]
        // error: ", the text "a\nb\n" becomes the prefix and a, then 18 blanks and b.
        if (text[i] == '\n' && i + 1 < text.size()) out.append(prefix_.size(), ' ');
    }
    if (text.back() == '\n') indent_pending_ = true;

    bool reached = false;
    if (debugger_ && (severity_ == log_error || severity_ == log_warning)) {
        platform::DebugOutput(out);
        reached = true;
    }
    if (file_.is_open()) {
        // The file reports its own failures to the log, which would come back here (a full disk).
        LogSuppression quiet;
        if (file_.write_text(out.data(), out.size()) == out.size()) reached = true;
    }
    if (!area_.empty()) setp(area_.data(), area_.data() + area_.size() - 2);
    return reached;
}

LogStream::LogStream(LogFileBuf* buffer) : std::ostream(buffer), buffer_(buffer) {
    setf(std::ios_base::left, std::ios_base::adjustfield);
}

LogStream::LogStream(LogFileBuf* buffer, const std::string& file_name, int mode) : LogStream(buffer) {
    buffer->set_file(file_name, mode | open_out);
}

LogStream& default_log_stream() {
    static LogStream* stream = [] {
        std::lock_guard<std::recursive_mutex> guard(log_lock());
        // Never destroyed: static destructors that run later may still log.
        return new LogStream(new LogFileBuf, log_file_name(), open_out | open_trunc);
    }();
    return *stream;
}

std::string program_base_name() {
    const std::string path = get_module_path();
    if (path.empty()) return "_zelvo";
    return split_path(path).base;
}

const std::string& log_file_name() {
    static const std::string* name = new std::string(program_base_name() + ".log");
    return *name;
}

const std::string& log_ini_file_name() {
    static const std::string* name = new std::string(program_base_name() + ".log.ini");
    return *name;
}

namespace {

// 10 gives "a", 36 gives "10" and 101, the highest number used below, gives "2t"; the loop runs
// once even for 0.
std::string base36(int n) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.insert(out.begin(), digits[n % 36]);
        n /= 36;
    } while (n > 0);
    return out;
}

std::string join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    const char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

}  // namespace

bool open_file_in_folder(File& file, const std::string& folder, const std::string& base,
                         const std::string& ext, int mode) {
    const std::string stem = join(folder, base);
    const std::string path = stem + ext;
    const bool writes = (mode & (open_out | open_trunc)) != 0;
    // A file another running copy still writes is neither renamed nor reopened: its numbered
    // names are tried instead.
    const bool held = writes && platform::IsWriteLocked(path);
    if (!held) {
        // The old file moves aside before the open, which could truncate it: app.log becomes
        // app.prev.log, and an earlier app.prev.log is deleted first to free the name.
        if (writes && file_exists(path)) {
            const std::string previous = stem + ".prev" + ext;
            delete_file(previous);
            platform::RenameFile(path, previous);
        }
        if (file.open(path, mode)) return true;
    }
    // Numbered names, from _1 to _2t, are not tried when the mode includes reading, which needs
    // the one named file.
    if (mode & open_in) return false;
    for (int n = 1; n <= 101; ++n) {
        if (file.open(stem + "_" + base36(n) + ext, mode)) return true;
    }
    return false;
}

// Tries folders until one works: the one in the name, the program's own, a subfolder of the user's
// application data, the temporary folder and the current one. Reading stops earlier: a name with a
// folder is looked for there only, a bare name only beside the program. The fallbacks drop the
// given folder, so a log meant for "logs/app.log" can end up as app.log beside the program.
bool open_file(File& file, const std::string& name, int mode) {
    if (file.is_open()) return false;
    const SplitPath parts = split_path(name);
    const bool reads = (mode & open_in) != 0;

    if (!parts.directory.empty() || (!name.empty() && (name[0] == '/' || name[0] == '\\'))) {
        if (open_file_in_folder(file, parts.directory.empty() ? "/" : parts.directory, parts.base,
                                parts.extension, mode)) {
            return true;
        }
        if (reads) return false;
    }

    const std::string module = get_module_path();
    const size_t slash = module.find_last_of("\\/");
    if (slash != std::string::npos) {
        if (open_file_in_folder(file, module.substr(0, slash + 1), parts.base, parts.extension, mode))
            return true;
    }
    if (reads) return false;

    const std::string app_data = join(platform::UserAppDataFolder(), parts.base);
    if (!platform::IsDirectory(app_data)) make_directories(app_data + "/");
    // Checked again because creating the folder can fail.
    if (platform::IsDirectory(app_data) &&
        open_file_in_folder(file, app_data, parts.base, parts.extension, mode)) {
        return true;
    }

    if (open_file_in_folder(file, get_temp_path(), parts.base, parts.extension, mode)) return true;
    return open_file_in_folder(file, "./", parts.base, parts.extension, mode);
}

}  // namespace zelvo
