#pragma once
#include <atomic>
#include <climits>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "zelvo/log_stream.h"

namespace zelvo {

// A level record: what passes for one channel name (or the global "!" and default "*" records).
class LogLevels {
public:
    static constexpr int kAll = INT_MAX;

    LogLevels() = default;
    // Copies carry the suspend count and the levels; the copy is untouched.
    LogLevels(const LogLevels& other) { *this = other; }
    LogLevels& operator=(const LogLevels& other);

    // 1 error, 2 warning, anything else info.
    int level(int severity) const { return levels_[index(severity)].load(std::memory_order_relaxed); }
    void set_level(int severity, int value) {
        levels_[index(severity)].store(value, std::memory_order_relaxed);
    }
    bool allows(int severity, int verbosity) const {
        return suspend_count.load(std::memory_order_relaxed) <= 0 && level(severity) >= verbosity;
    }

    std::atomic<int> suspend_count{0};
    std::atomic<bool> untouched{true};

    static int index(int severity) { return severity & log_error ? 0 : severity & log_warning ? 1 : 2; }

private:
    std::atomic<int> levels_[3] = {kAll, kAll, kAll};
};

// The global record "!", the default record "*" and one record per channel name.
class LogLevelTable {
public:
    LogLevels& global() { return global_; }
    LogLevels& defaults() { return defaults_; }
    // "!" and "*" give those records; any other name its own, created from the default record.
    LogLevels& record(const std::string& name);
    LogLevels* find(const std::string& name);
    // Every named record becomes a copy of the default record.
    void reset_to_defaults();

private:
    std::mutex lock_;
    LogLevels global_;
    LogLevels defaults_;
    std::unordered_map<std::string, std::unique_ptr<LogLevels>> map_;
};

// The process's records; never destroyed.
LogLevelTable& log_levels();

// Applies the text of a level file to the records.
void apply_log_settings(LogLevelTable& table, std::string_view text);
// Reads "<program>.log.ini" from the program's folder into the records (a missing file is no
// error). Entries of the calling thread are suppressed meanwhile.
void read_log_settings_file(LogLevelTable& table);

// While one lives, no entry of the calling thread passes. Other threads keep logging.
class LogSuppression {
public:
    LogSuppression();
    ~LogSuppression();
    LogSuppression(const LogSuppression&) = delete;
    LogSuppression& operator=(const LogSuppression&) = delete;
    static bool active();
};

// A handle on one open entry. An empty handle stands for a filtered entry: writing through it
// does nothing. Copies share the entry; the buffer's lock is released with the last copy.
class LogEntry {
public:
    LogEntry() = default;
    explicit LogEntry(std::shared_ptr<LogStream::Sentry> sentry) : sentry_(std::move(sentry)) {}

    explicit operator bool() const { return sentry_ != nullptr; }
    // The entry's stream; only for a non-empty handle.
    std::ostream& stream() const { return sentry_->stream(); }
    void release() { sentry_.reset(); }

    template <class T>
    LogEntry& operator<<(const T& value) {
        if (sentry_) sentry_->stream() << value;
        return *this;
    }
    LogEntry& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        if (sentry_) manipulator(sentry_->stream());
        return *this;
    }

private:
    std::shared_ptr<LogStream::Sentry> sentry_;
};

class LogChannel {
public:
    using StreamFactory = LogStream* (*)();

    LogChannel(int flags, int verbosity);
    LogChannel(LogStream* stream, int flags, int verbosity);
    LogChannel(StreamFactory factory, int flags, int verbosity);
    LogChannel(const std::string& name, int flags, int verbosity);
    LogChannel(const LogChannel&) = delete;
    LogChannel& operator=(const LogChannel&) = delete;

    LogEntry begin_entry(int verbosity);
    LogEntry begin_default_entry() { return begin_entry(verbosity_); }

    // Whether an entry of this verbosity passes the records now.
    bool passes(int verbosity) const;
    // The stream, created through the factory on first need (null when there is none).
    LogStream* stream();
    // The stream when it has been made already; never creates it.
    LogStream* current_stream() const { return stream_.load(); }

    const std::string& name() const { return name_; }
    int severity() const { return severity_; }
    int default_verbosity() const { return verbosity_; }

private:
    std::atomic<LogStream*> stream_{nullptr};
    StreamFactory factory_ = nullptr;
    std::string name_;
    LogLevels* record_ = nullptr;
    int severity_;
    int verbosity_;
};

// The core library's channels, created at start and never destroyed.
LogChannel& error_log();
LogChannel& warning_log();
LogChannel& info_log();
LogChannel& io_info_log();
LogChannel& io_warning_log();
LogChannel& io_error_log();
LogChannel& exception_log();
LogChannel& assertion_error_log();
LogChannel& assertion_info_log();

// The process-wide log lock, taken before any log buffer's own lock.
std::recursive_mutex& log_lock();

}  // namespace zelvo
