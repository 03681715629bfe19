/*
 * Decides which log entries pass and opens them for writing. A record holds one level per
 * severity, and an entry passes only if the global record and the channel's own record, or the
 * default one, both allow its verbosity. The first entry that is not suppressed reads the level
 * file, whose text is cut into tokens and applied to the records in order. The channel then gets
 * its stream, creating it on first need, and returns a handle that keeps the entry open.
 * Suppression is counted per thread and keeps the logging code from calling itself while it opens
 * files.
 */
#include "zelvo/log.h"

#include <charconv>
#include <vector>

namespace zelvo {

// ---- level records ----

LogLevels& LogLevels::operator=(const LogLevels& other) {
    suspend_count.store(other.suspend_count.load());
    untouched.store(true);
    for (int i = 0; i < 3; ++i) levels_[i].store(other.levels_[i].load());
    return *this;
}

LogLevels& LogLevelTable::record(const std::string& name) {
    if (name == "!") return global_;
    if (name == "*") return defaults_;
    std::lock_guard<std::mutex> lock(lock_);
    auto it = map_.find(name);
    // The map holds pointers and entries are not erased, so a returned reference stays valid while
    // the table grows; LogChannel keeps such an address. Later changes of the defaults reach an
    // existing record through reset_to_defaults().
    if (it == map_.end()) it = map_.emplace(name, std::make_unique<LogLevels>(defaults_)).first;
    return *it->second;
}

LogLevels* LogLevelTable::find(const std::string& name) {
    if (name == "!") return &global_;
    if (name == "*") return &defaults_;
    std::lock_guard<std::mutex> lock(lock_);
    auto it = map_.find(name);
    return it == map_.end() ? nullptr : it->second.get();
}

void LogLevelTable::reset_to_defaults() {
    std::lock_guard<std::mutex> lock(lock_);
    // Assigned in place, since channels hold the addresses; levels set for single names are lost.
    for (auto& [name, record] : map_) *record = defaults_;
}

LogLevelTable& log_levels() {
    static LogLevelTable* table = new LogLevelTable;
    return *table;
}

// ---- the level file ----

namespace {

enum class Token { End, Comment, Hash, Section, Word, Value };

// Cuts the level file's text into tokens, one per call of next(). Input is not rejected: what no
// rule matches is dropped, and a missing closing quote or bracket lets the name run to the end of
// the text. The viewed text must outlive the reader.
class SettingsReader {
public:
    explicit SettingsReader(std::string_view text) : s_(text) {}

    // The next token; `text` holds a section name or a value, `severity` a word's severity.
    Token next(std::string& text, int& severity) {
        for (;;) {
            skip_blanks();
            if (at_end()) return Token::End;
            const char c = s_[i_++];
            switch (c) {
                case ';': skip_line(); return Token::Comment;
                case '/':
                    if (!at_end() && s_[i_] == '/') {
                        skip_line();
                        return Token::Comment;
                    }
                    if (!at_end()) ++i_;
                    continue;
                // A hash line makes apply_log_settings() forget a preceding word, a comment does
                // not: after "e ; x" a "=3" on the next line applies to errors only, after "e # x"
                // to all three severities.
                case '#': skip_line(); return Token::Hash;
                case '[': text = section_name(); return Token::Section;
                case 'e':
                case 'w':
                case 'i':
                    // The first lower-case letter decides and the rest of the word is swallowed,
                    // so "w", "warn" and "warning" read alike.
                    severity = c == 'e' ? log_error : c == 'w' ? log_warning : log_info;
                    while (!at_end() && is_letter(s_[i_])) ++i_;
                    return Token::Word;
                case '*': text = "+*"; return Token::Value;
                case '+':
                case '-': {
                    skip_blanks();
                    if (at_end()) return Token::End;
                    if (s_[i_] == '=') {
                        // "+=" and "-=" are not supported: the form and its value are passed over.
                        ++i_;
                        value_after_equals();
                        continue;
                    }
                    text = signed_value(c);
                    return Token::Value;
                }
                case '=': text = value_after_equals(); return Token::Value;
                default: continue;  // dropped alone
            }
        }
    }

private:
    bool at_end() const { return i_ >= s_.size(); }
    static bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    void skip_blanks() {
        while (!at_end() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }
    void skip_inline_blanks() {
        while (!at_end() && (s_[i_] == ' ' || s_[i_] == '\t')) ++i_;
    }
    void skip_line() {
        while (!at_end() && s_[i_] != '\n') ++i_;
    }

    char escaped() {
        if (at_end()) return '\\';
        const char e = s_[i_++];
        switch (e) {
            case 'a': return '\a';
            case 'b': return '\b';
            case 'f': return '\f';
            case 'n': return '\n';
            case 'r': return '\r';
            case 't': return '\t';
            case 'v': return '\v';
            // Any other escaped character stands for itself, so "\]" puts a bracket into an
            // unquoted name.
            default: return e;
        }
    }

    std::string section_name() {
        std::string name;
        skip_inline_blanks();
        if (at_end()) return name;
        const char first = s_[i_];
        if (first == '"' || first == '\'') {
            ++i_;
            while (!at_end() && s_[i_] != first) {
                const char c = s_[i_++];
                name += c == '\\' ? escaped() : c;
            }
            if (!at_end()) ++i_;  // the closing quote
            skip_inline_blanks();
            if (!at_end() && s_[i_] == ']') ++i_;
            return name;
        }
        // Leading blanks were skipped, but blanks before the bracket stay in the name: "[ a ]"
        // gives "a ".
        while (!at_end() && s_[i_] != ']') {
            const char c = s_[i_++];
            name += c == '\\' ? escaped() : c;
        }
        if (!at_end()) ++i_;
        return name;
    }

    std::string digits() {
        const size_t start = i_;
        while (!at_end() && is_digit(s_[i_])) ++i_;
        return std::string(s_.substr(start, i_ - start));
    }

    // After a sign: "*", digits, or anything else (left for the next token).
    std::string signed_value(char sign) {
        if (s_[i_] == '*') {
            ++i_;
            return std::string(1, sign) + "*";
        }
        if (is_digit(s_[i_])) return std::string(1, sign) + digits();
        return std::string(1, sign) + "*";
    }

    // The sign must follow "=" at once: "= -2" is a bare value, then "-2" of its own.
    std::string value_after_equals() {
        char sign = 0;
        if (!at_end() && (s_[i_] == '+' || s_[i_] == '-')) sign = s_[i_++];
        skip_blanks();
        if (at_end()) return sign ? std::string(1, sign) + "*" : "*";
        if (s_[i_] == '*') {
            ++i_;
            return sign == '-' ? "-*" : "+*";
        }
        if (is_digit(s_[i_])) return (sign == '-' ? "-" : "") + digits();
        // The bare "*" returned without a sign is not the "+*" of "=*": value_number() finds no
        // digits in it and gives 0.
        return sign ? std::string(1, sign) + "*" : "*";
    }

    std::string_view s_;
    size_t i_ = 0;
};

int value_number(const std::string& text) {
    if (text.size() == 2 && text[1] == '*') return text[0] == '-' ? -LogLevels::kAll : LogLevels::kAll;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars accepts a minus but no plus sign. Text without digits leaves v at 0, and
    // 3000000000 is cut to kAll, the same as "+*".
    if (first != last && *first == '+') ++first;
    long long v = 0;
    std::from_chars(first, last, v);
    if (v > LogLevels::kAll) v = LogLevels::kAll;
    if (v < -LogLevels::kAll) v = -LogLevels::kAll;
    return static_cast<int>(v);
}

// A record lets through verbosities up to its level, so a positive value raises the level to at
// least that number, 0 sets it to 0 and a negative one lowers it until that verbosity is blocked.
// From level 5, 3 leaves 5, -2 gives min(5, 1) = 1 and "-*" gives -1, which blocks verbosity 0
// too. On a fresh record at kAll, 3 therefore changes nothing while -4 limits it to 3.
void apply_value(LogLevels& record, int severity, int value) {
    const int current = record.level(severity);
    int next = current;
    if (value == LogLevels::kAll) {
        next = LogLevels::kAll;
    } else if (value == -LogLevels::kAll) {
        next = std::min(current, -1);
    } else if (value > 0) {
        next = std::max(current, value);
    } else if (value == 0) {
        next = 0;
    } else {
        next = std::min(current, -value - 1);
    }
    record.set_level(severity, next);
    record.untouched.store(false);
}

}  // namespace

void apply_log_settings(LogLevelTable& table, std::string_view text) {
    SettingsReader reader(text);
    std::string section;
    Token last = Token::End;
    int word = 0;
    std::string token_text;
    int severity = 0;
    for (;;) {
        const Token t = reader.next(token_text, severity);
        if (t == Token::End) break;
        if (t == Token::Comment) continue;
        switch (t) {
            case Token::Section:
                section = token_text;
                table.record(section);
                break;
            case Token::Word: word = severity; break;
            case Token::Value: {
                LogLevels& record = table.record(section);
                const int value = value_number(token_text);
                // A word binds only the value right after it: in "w=0 -3" the 0 goes to warnings,
                // then -3 to all three severities.
                if (last == Token::Word) {
                    apply_value(record, word, value);
                } else {
                    for (int s : {log_error, log_warning, log_info}) apply_value(record, s, value);
                }
                // Default values overwrite the named records, so named sections keep their effect
                // only below the "*" section in the file.
                if (section == "*") table.reset_to_defaults();
                break;
            }
            default: break;
        }
        last = t;
    }
}

void read_log_settings_file(LogLevelTable& table) {
    // Opening the file can itself log. On this thread that would enter call_once in
    // ensure_settings_read() again while it is still running, which deadlocks.
    LogSuppression quiet;
    File file;
    if (!open_file(file, log_ini_file_name(), open_in)) return;
    // A level file is a few lines; anything beyond a generous bound is ignored.
    constexpr size_t kMaxSettings = 1 << 20;
    std::string text;
    std::vector<char> chunk(4096);
    while (text.size() < kMaxSettings) {
        const size_t n = file.read(chunk.data(), chunk.size());
        if (n == 0) break;
        text.append(chunk.data(), n);
    }
    // Short reads can carry the last chunk past the bound.
    if (text.size() > kMaxSettings) text.resize(kMaxSettings);
    apply_log_settings(table, text);
}

// ---- suppression ----

namespace {
// A depth instead of a flag, so that nested suppressions end only with the outermost one.
thread_local int suppression_depth = 0;
}

LogSuppression::LogSuppression() { ++suppression_depth; }
LogSuppression::~LogSuppression() { --suppression_depth; }
bool LogSuppression::active() { return suppression_depth > 0; }

// ---- channels ----

std::recursive_mutex& log_lock() {
    // Recursive because LogChannel::stream() holds it while the default factory may take it again
    // in default_log_stream().
    static std::recursive_mutex* lock = new std::recursive_mutex;
    return *lock;
}

namespace {

LogStream* default_factory() { return &default_log_stream(); }

int severity_of(int flags) {
    return flags & log_error ? log_error : flags & log_warning ? log_warning : log_info;
}

void ensure_settings_read() {
    // Runs at the first entry, not at channel construction; other threads wait here until the
    // levels are applied.
    static std::once_flag once;
    std::call_once(once, [] { read_log_settings_file(log_levels()); });
}

}  // namespace

LogChannel::LogChannel(int flags, int verbosity)
    : factory_(&default_factory), severity_(severity_of(flags)), verbosity_(verbosity) {}

LogChannel::LogChannel(LogStream* stream, int flags, int verbosity)
    : stream_(stream), severity_(severity_of(flags)), verbosity_(verbosity) {}

LogChannel::LogChannel(StreamFactory factory, int flags, int verbosity)
    : factory_(factory), severity_(severity_of(flags)), verbosity_(verbosity) {}

LogChannel::LogChannel(const std::string& name, int flags, int verbosity)
    : factory_(&default_factory),
      name_(name),
      record_(&log_levels().record(name)),
      severity_(severity_of(flags)),
      verbosity_(verbosity) {}

bool LogChannel::passes(int verbosity) const {
    if (LogSuppression::active()) return false;
    LogLevelTable& table = log_levels();
    if (!table.global().allows(severity_, verbosity)) return false;
    // Channels built without a name have no record of their own and follow the defaults.
    const LogLevels& record = record_ ? *record_ : table.defaults();
    return record.allows(severity_, verbosity);
}

LogStream* LogChannel::stream() {
    LogStream* s = stream_.load();
    if (s) return s;
    std::lock_guard<std::recursive_mutex> guard(log_lock());
    // Checked again under the lock, since another thread may have stored the stream after the
    // first load. If the factory gives null, the next call asks it again.
    s = stream_.load();
    if (!s && factory_) {
        s = factory_();
        stream_.store(s);
    }
    return s;
}

LogEntry LogChannel::begin_entry(int verbosity) {
    // Entries made while this thread opens a log or reads the level file are dropped; they
    // would re-enter the code that is running.
    if (LogSuppression::active()) return {};
    ensure_settings_read();
    if (!passes(verbosity)) return {};
    LogStream* s = stream();
    if (!s) return {};
    // The sentry comes first: it holds the buffer's lock, under which the channel, severity and
    // prefix must change.
    auto sentry = std::make_shared<LogStream::Sentry>(*s);
    s->buffer()->begin_entry(name_.c_str(), severity_, verbosity);
    return LogEntry(std::move(sentry));
}

// A local static makes the channel usable from other static initializers, and the object is not
// deleted, so logging still works during static destruction.
#define ZELVO_CHANNEL(function, ...)                        \
    LogChannel& function() {                                \
        static LogChannel* c = new LogChannel(__VA_ARGS__); \
        return *c;                                          \
    }

ZELVO_CHANNEL(error_log, log_error, 0)
ZELVO_CHANNEL(warning_log, log_warning, 0)
ZELVO_CHANNEL(info_log, log_info, 0)
ZELVO_CHANNEL(io_info_log, std::string("zelvo.io"), log_info, 0)
ZELVO_CHANNEL(io_warning_log, std::string("zelvo.io"), log_warning, 0)
ZELVO_CHANNEL(io_error_log, std::string("zelvo.io"), log_error, 0)
ZELVO_CHANNEL(exception_log, std::string("exception"), log_error, 0)
ZELVO_CHANNEL(assertion_error_log, std::string("assertion"), log_error, 0)
ZELVO_CHANNEL(assertion_info_log, std::string("assertion"), log_info, 0)

#undef ZELVO_CHANNEL

namespace {
// The library's channels exist from the start of the run.
[[maybe_unused]] const bool channels_made = [] {
    // Calling these functions only builds the channels and their records; no log file is opened
    // here.
    for (LogChannel& (*f)() : {error_log, warning_log, info_log, io_info_log, io_warning_log, io_error_log,
                               exception_log, assertion_error_log, assertion_info_log}) {
        f();
    }
    return true;
}();
}  // namespace

}  // namespace zelvo
