#pragma once
#include <memory>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "zelvo/file.h"

namespace zelvo {

enum LogSeverity : int { log_error = 1, log_warning = 2, log_info = 4 };

// The stream buffer under a log stream: prefixes every entry with its channel and severity,
// indents continuation lines under the prefix, copies errors and warnings to the debugger
// output and writes into the log file, which it creates on the first flush with text.
class LogFileBuf : public std::streambuf {
public:
    LogFileBuf();
    ~LogFileBuf() override;

    // Stores the name and mode; an empty name clears both. Nothing is opened yet.
    void set_file(const std::string& name, int mode);
    const std::string& file_name() const { return name_; }
    // Where the file was actually opened (empty while it is not open).
    std::string opened_path() const;

    // Called by a channel with lock() held. A null channel name writes no brackets.
    void begin_entry(const char* channel, int severity, int verbosity);

    std::recursive_mutex& lock() { return lock_; }

    bool debugger_attached() const { return debugger_; }
    void set_debugger_attached(bool attached) { debugger_ = attached; }

protected:
    int overflow(int c) override;
    int sync() override;

private:
    bool flush_area(int c);

    std::recursive_mutex lock_;
    bool debugger_;
    File file_;
    int mode_ = 0;
    std::string name_;
    std::vector<char> area_;
    std::string channel_;
    bool has_channel_ = false;
    int severity_ = log_info;
    int verbosity_ = 0;
    std::string prefix_;
    bool prefix_pending_ = true;
    bool indent_pending_ = false;
};

class LogStream : public std::ostream {
public:
    // Holds the stream and its buffer's lock for as long as it lives.
    class Sentry {
    public:
        explicit Sentry(LogStream& stream) : stream_(stream), hold_(stream.buffer()->lock()) {}
        LogStream& stream() { return stream_; }

    private:
        LogStream& stream_;
        std::unique_lock<std::recursive_mutex> hold_;
    };

    explicit LogStream(LogFileBuf* buffer);
    LogStream(LogFileBuf* buffer, const std::string& file_name, int mode);

    LogFileBuf* buffer() const { return buffer_; }

private:
    LogFileBuf* buffer_;
};

// The process's log stream over "<program>.log", created on first use and never destroyed.
LogStream& default_log_stream();

// The program's base name (the executable's name without folder and extension; "_zelvo" when
// it is unknown) followed by ".log" and by ".log.ini".
const std::string& log_file_name();
const std::string& log_ini_file_name();
std::string program_base_name();

// Opens a file by searching, in order: the folder in the name, the program's folder, the
// per-user application-data folder named after the file, the temporary folder and the current
// folder. Reading stops after the program's folder. Writing moves an existing file to
// "<base>.prev<ext>" and falls back to "<base>_<n><ext>" (n = 1..101 in base 36) when the plain
// name is held by another writer or cannot be created.
bool open_file(File& file, const std::string& name, int mode);

// Trying one folder as the search above does.
bool open_file_in_folder(File& file, const std::string& folder, const std::string& base,
                         const std::string& ext, int mode);

}  // namespace zelvo
