/*
 * Builds error descriptions, turns them into exceptions and passes failures through one hook
 * before they are thrown; it also keeps the replaceable allocator. Description classes write into
 * a caller's buffer, and format_base adds the nested description and the context. An exception
 * carries its text in a fixed buffer, filled at construction or at the first what(). The throw
 * helpers, except throw_exception, reach on_failure through raise_failure.
 */
#include "zelvo/failure.h"

#include <mutex>

#include <csignal>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

#include "platform/system/debug.h"
#include "platform/system/error.h"
#include "zelvo/assertion.h"
#include "zelvo/log.h"

namespace zelvo {

namespace {

// Copies at most size - 1 characters of `text` to buffer + pos; returns the new end.
size_t append_text(char* buffer, size_t size, size_t pos, const char* text) {
    // Text is added only while one character and the terminating zero still fit. With size 8 and
    // pos 5 the room is 2, so "abc" adds "ab" and the zero lands at index 7.
    if (!text || pos + 1 >= size) return pos;
    const size_t room = size - 1 - pos;
    const size_t n = std::min(std::strlen(text), room);
    std::memcpy(buffer + pos, text, n);
    buffer[pos + n] = 0;
    return pos + n;
}

size_t append_text(char* buffer, size_t size, size_t pos, const std::string& text) {
    return append_text(buffer, size, pos, text.c_str());
}

}  // namespace

size_t ErrorInfo::format(char* buffer, size_t size) const {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    return format_base(buffer, size, 0);
}

// An override writes its own text first and passes the end of it as pos. Text "A" with context
// "x", nesting text "B" with context "y", therefore gives "AB ('y') ('x')".
size_t ErrorInfo::format_base(char* buffer, size_t size, size_t pos) const {
    if (!buffer || size == 0) return 0;
    if (pos >= size) pos = size - 1;
    buffer[pos] = 0;
    if (nested_ && pos + 1 < size) pos += nested_->format(buffer + pos, size - pos);
    if (context_ && *context_) {
        pos = append_text(buffer, size, pos, " ('");
        pos = append_text(buffer, size, pos, context_);
        pos = append_text(buffer, size, pos, "')");
    }
    return pos;
}

std::string ErrorInfo::text(size_t size) const {
    std::string out(size, '\0');
    const size_t n = format(out.data(), out.size());
    // The string served as the buffer and is cut to what was written; one place went to the zero,
    // so a size of 2048 keeps at most 2047 characters.
    out.resize(n);
    return out;
}

size_t TextualErrorInfo::format(char* buffer, size_t size) const {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    return format_base(buffer, size, append_text(buffer, size, 0, text_));
}

SystemErrorInfo::SystemErrorInfo(int code, const char* context, const ErrorInfo* nested)
    : ErrorInfo(context, nested), code_(code != 0 ? code : platform::LastErrorCode()) {}

void SystemErrorInfo::set_code(int code) { code_ = code != 0 ? code : platform::LastErrorCode(); }

size_t SystemErrorInfo::format(char* buffer, size_t size) const {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    // A system text may end in a line break; the loop trims it so that the nested text and context
    // follow on the same line.
    size_t pos = append_text(buffer, size, 0, platform::ErrorText(code_));
    while (pos > 0 && (buffer[pos - 1] == '\r' || buffer[pos - 1] == '\n')) buffer[--pos] = 0;
    return format_base(buffer, size, pos);
}

// An empty message means that the text is not made yet. A virtual call from this constructor would
// not reach a derived format_message, so the first what() makes the text.
Exception::Exception() noexcept { message_[0] = 0; }

Exception::Exception(const char* text) noexcept {
    message_[0] = 0;
    set_text(text);
}

Exception::Exception(const ErrorInfo& info) noexcept {
    message_[0] = 0;
    // Formatted at once, because the description and the texts it borrows may be gone by the time
    // what() is called.
    info.format(message_, kMessageSize);
}

Exception::Exception(const Exception& other) noexcept : std::exception(other) {
    std::memcpy(message_, other.message_, kMessageSize);
}

Exception& Exception::operator=(const Exception& other) noexcept {
    std::memcpy(message_, other.message_, kMessageSize);
    return *this;
}

void Exception::set_text(const char* text) noexcept {
    message_[0] = 0;
    // Null or empty text leaves the message empty, so what() falls back to format_message.
    if (!text || !*text) return;
    const size_t n = std::min(std::strlen(text), kMessageSize - 1);
    std::memcpy(message_, text, n);
    message_[n] = 0;
}

const char* Exception::what() const noexcept {
    // The text is made on first use; threads reading one exception must not make it at once.
    static std::recursive_mutex* lock = new std::recursive_mutex;
    // One lock serves all exceptions. It is recursive, so a format_message that calls what() on
    // another exception does not block its own thread.
    std::lock_guard<std::recursive_mutex> hold(*lock);
    if (message_[0] == 0) format_message(message_);
    return message_;
}

void Exception::format_message(char* buffer) const {
    buffer[0] = 0;
    append_text(buffer, kMessageSize, 0, runtime_class_name(typeid(*this)));
}

void FactoryExc::format_message(char* buffer) const {
    std::snprintf(buffer, kMessageSize, "Factory<%s> not found", name_.c_str());
}

namespace io {

Failure::Failure(const char* text) noexcept : Exception(text && *text ? text : "i/o error") {}

size_t InvalidFactoryIdError::format(char* buffer, size_t size) const {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    const std::string own = "Invalid factory id (" + std::to_string(id_) +
                            ") while loading object. There are " + std::to_string(count_) +
                            " factories loaded at this time.";
    return format_base(buffer, size, append_text(buffer, size, 0, own));
}

size_t InvalidFactoryNameLengthError::format(char* buffer, size_t size) const {
    if (!buffer || size == 0) return 0;
    buffer[0] = 0;
    const std::string own = "Invalid factory name length (" + std::to_string(length_) + ").";
    return format_base(buffer, size, append_text(buffer, size, 0, own));
}

}  // namespace io

void set_assertion_switch(bool on) { assertion_switch.store(on); }

std::string format_failure_site(const FailureSite& site) {
    std::string out;
    if (site.file && *site.file) {
        out += site.file;
        out += "(" + std::to_string(site.line) + ") : ";
    }
    if (site.function && *site.function) {
        out += site.function;
        out += " : ";
    }
    return out;
}

void debug_break() { platform::DebugBreak(); }

bool on_failure(const FailureSite& site, const std::exception& exc) {
    // With the switch off the answer stays 1, which lets the caller go straight to its throw. An
    // answer of 0 asks for a breakpoint first, and other values end the process.
    int answer = 1;
    if (assertion_switch.load()) answer = show_assertion_message(site, exc.what());

    // Logged before the answer is acted on, so that an answer ending the process still leaves its
    // entry.
    if (LogEntry entry = exception_log().begin_default_entry()) {
        entry << runtime_class_name(typeid(exc)) << "\n    " << format_failure_site(site) << "\n    "
              << exc.what() << std::endl;
    }

    if (answer == 0) return true;
    if (answer == 1) return false;
    // A handler for SIGABRT may return from the raise; the abort below ends the process even then.
    std::raise(SIGABRT);
    debug_break();
    std::abort();
}

void throw_logic_error(const FailureSite& site, const std::string& text) {
    raise_failure(site, std::logic_error(text));
}

void throw_domain_error(const FailureSite& site, const std::string& text) {
    raise_failure(site, std::domain_error(text));
}

void throw_runtime_error(const FailureSite& site, const std::string& text) {
    raise_failure(site, std::runtime_error(text));
}

void throw_exception(const char* text) { throw Exception(text); }

namespace {

class DefaultAllocator final : public Allocator {
protected:
    // The nothrow form reports failure as null, which lets allocate() raise it through the hook
    // instead of std::bad_alloc passing by.
    void* do_allocate(size_t size) override { return ::operator new(size, std::nothrow); }
    void do_release(void* p) override { ::operator delete(p); }
};

std::atomic<Allocator*> current_allocator{nullptr};

// Kept for the whole run: memory it handed out may be released by late static destructors.
Allocator* default_allocator() {
    static Allocator* a = [] {
        Allocator* made = new DefaultAllocator;
        Allocator* none = nullptr;
        // Takes the role only while no allocator has it, so creating the default does not displace
        // another one.
        current_allocator.compare_exchange_strong(none, made);
        return made;
    }();
    return a;
}

}  // namespace

Allocator::~Allocator() {
    // Only the current allocator hands the role back; one that is not current changes nothing.
    Allocator* self = this;
    // A failed exchange writes the current pointer into its first argument, which is why a local
    // copy of this is passed.
    current_allocator.compare_exchange_strong(self, predecessor_ ? predecessor_ : default_allocator());
}

Allocator* Allocator::current() {
    default_allocator();
    return current_allocator.load();
}

Allocator* Allocator::current(Allocator* allocator) {
    if (!allocator) return current();
    // Installs the default first, so the exchange below finds an allocator to keep as predecessor.
    default_allocator();
    // Without this test, setting the current allocator again would make it its own predecessor,
    // and its destructor would put itself back.
    if (current_allocator.load() != allocator) {
        allocator->predecessor_ = current_allocator.exchange(allocator);
    }
    return allocator;
}

void* Allocator::allocate(size_t size) {
    void* p = current()->do_allocate(size);
    if (!p) {
        raise_failure(ZELVO_FAILURE_SITE("zelvo::Allocator::allocate"),
                      Exception("Allocator: Memory allocation failed."));
    }
    return p;
}

void Allocator::release(void* p) { current()->do_release(p); }

}  // namespace zelvo
