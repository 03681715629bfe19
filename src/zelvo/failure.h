#pragma once
#include <atomic>
#include <cstddef>
#include <exception>
#include <string>

#include "zelvo/class_name.h"

namespace zelvo {

// Where a failure happened. Any text may be null or empty.
struct FailureSite {
    const char* file = nullptr;
    int line = 0;
    const char* function = nullptr;
};

#define ZELVO_FAILURE_SITE(function) (::zelvo::FailureSite{__FILE__, __LINE__, function})

// One link of an error description, built on the thrower's stack. Context and nested
// description are borrowed and must outlive the formatting.
class ErrorInfo {
public:
    explicit ErrorInfo(const char* context = nullptr, const ErrorInfo* nested = nullptr)
        : context_(context), nested_(nested) {}
    virtual ~ErrorInfo() = default;

    // Writes the description into `buffer` (never more than `size` characters, terminating zero
    // included) and returns the count of characters written.
    virtual size_t format(char* buffer, size_t size) const;

    const char* context() const { return context_; }
    void set_context(const char* context) { context_ = context; }
    const ErrorInfo* nested() const { return nested_; }
    void set_nested(const ErrorInfo* nested) { nested_ = nested; }

    // The description as a string (formatted into a buffer of `size` characters).
    std::string text(size_t size = 2048) const;

protected:
    // Appends the nested description and the context frame at `pos`; returns the new end.
    size_t format_base(char* buffer, size_t size, size_t pos) const;

private:
    const char* context_;
    const ErrorInfo* nested_;
};

class TextualErrorInfo : public ErrorInfo {
public:
    explicit TextualErrorInfo(const char* text, const char* context = nullptr,
                              const ErrorInfo* nested = nullptr)
        : ErrorInfo(context, nested), text_(text) {}
    size_t format(char* buffer, size_t size) const override;

private:
    const char* text_;
};

// A system error number with its message. A code of 0 takes the calling thread's last error
// at that moment, so the description keeps the error of the call that failed.
class SystemErrorInfo : public ErrorInfo {
public:
    explicit SystemErrorInfo(int code = 0, const char* context = nullptr, const ErrorInfo* nested = nullptr);
    size_t format(char* buffer, size_t size) const override;
    int code() const { return code_; }
    void set_code(int code);

private:
    int code_;
};

class Exception : public std::exception {
public:
    static constexpr size_t kMessageSize = 2048;

    Exception() noexcept;
    explicit Exception(const char* text) noexcept;
    explicit Exception(const ErrorInfo& info) noexcept;
    Exception(const Exception& other) noexcept;
    Exception& operator=(const Exception& other) noexcept;
    ~Exception() override = default;

    const char* what() const noexcept override;

protected:
    // Fills an empty message; the default writes the run-time class name.
    virtual void format_message(char* buffer) const;
    void set_text(const char* text) noexcept;

private:
    mutable char message_[kMessageSize];
};

// Not registered factory: "Factory<name> not found".
class FactoryExc : public Exception {
public:
    explicit FactoryExc(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

protected:
    void format_message(char* buffer) const override;

private:
    std::string name_;
};

namespace io {

class Failure : public Exception {
public:
    explicit Failure(const char* text = nullptr) noexcept;
    explicit Failure(const ErrorInfo& info) noexcept : Exception(info) {}
};

class InvalidFactoryIdError : public ErrorInfo {
public:
    InvalidFactoryIdError(int id, int count, const char* context = nullptr, const ErrorInfo* nested = nullptr)
        : ErrorInfo(context, nested), id_(id), count_(count) {}
    size_t format(char* buffer, size_t size) const override;

private:
    int id_;
    int count_;
};

class InvalidFactoryNameLengthError : public ErrorInfo {
public:
    explicit InvalidFactoryNameLengthError(int length, const char* context = nullptr,
                                           const ErrorInfo* nested = nullptr)
        : ErrorInfo(context, nested), length_(length) {}
    size_t format(char* buffer, size_t size) const override;

private:
    int length_;
};

}  // namespace io

// Off for the whole run unless something turns it on; while off, failures never show the
// assertion box.
inline std::atomic<bool> assertion_switch{false};
void set_assertion_switch(bool on);

// The failure hook: asks the assertion box when the switch is on, writes the "exception" log
// entry, and answers whether to break into the debugger before the throw.
bool on_failure(const FailureSite& site, const std::exception& exc);

// Writes a site as "file(line) : function : " (each part only when given).
std::string format_failure_site(const FailureSite& site);

// Stops in an attached debugger.
void debug_break();

// The throwers' pattern: hook, optional breakpoint, then the throw.
template <class E>
[[noreturn]] void raise_failure(const FailureSite& site, const E& exc) {
    if (on_failure(site, exc)) debug_break();
    throw E(exc);
}

[[noreturn]] void throw_logic_error(const FailureSite& site, const std::string& text);
[[noreturn]] void throw_domain_error(const FailureSite& site, const std::string& text);
[[noreturn]] void throw_runtime_error(const FailureSite& site, const std::string& text);
// Throws without the hook.
[[noreturn]] void throw_exception(const char* text);

// A replaceable process-wide allocator.
class Allocator {
public:
    Allocator() = default;
    Allocator(const Allocator&) = delete;
    Allocator& operator=(const Allocator&) = delete;
    // Makes the predecessor current again when this one is current.
    virtual ~Allocator();

    static Allocator* current();
    // Makes a non-null allocator current and returns it.
    static Allocator* current(Allocator* allocator);

    // Throws zelvo::Exception through the hook when the current allocator gives nothing.
    static void* allocate(size_t size);
    static void release(void* p);

    Allocator* predecessor() const { return predecessor_; }

protected:
    virtual void* do_allocate(size_t size) = 0;
    virtual void do_release(void* p) = 0;

private:
    Allocator* predecessor_ = nullptr;
};

}  // namespace zelvo

ZELVO_CLASS_NAME(zelvo::Exception, "class zelvo::Exception");
ZELVO_CLASS_NAME(zelvo::FactoryExc, "class zelvo::FactoryExc");
ZELVO_CLASS_NAME(zelvo::io::Failure, "class zelvo::io::Failure");
