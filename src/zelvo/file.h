#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/file.h"
#include "zelvo/failure.h"

namespace zelvo {

// The standard stream open bits.
enum OpenMode : int {
    open_app = 1,
    open_ate = 2,
    open_binary = 4,
    open_in = 8,
    open_out = 16,
    open_trunc = 32,
};

enum SeekDir : int { seek_begin = 1, seek_current = 2, seek_end = 4 };

class AbstractFile {
public:
    AbstractFile() = default;
    AbstractFile(const AbstractFile&) = delete;
    AbstractFile& operator=(const AbstractFile&) = delete;
    virtual ~AbstractFile() = default;

    // Opens through the implementation and keeps the mode on success.
    bool open(const std::string& name, int mode);
    // The mode becomes 0 when the implementation closes.
    bool close();
    int mode() const { return mode_; }

    // Without the binary bit every line feed goes out as CR LF. Returns the count of source
    // characters consumed.
    size_t write_text(const char* buffer, size_t count);
    // Characters the range takes in the file: one more for every line feed unless binary.
    int64_t text_length(const char* first, const char* last) const;

    // The system page size (4096 when unknown); sizes the file buffers.
    static size_t page_size();

    virtual int64_t size() = 0;
    virtual bool flush() = 0;
    virtual size_t read(void* buffer, size_t count) = 0;
    virtual size_t write(const void* buffer, size_t count) = 0;
    // Returns the new position or -1.
    virtual int64_t seek(int64_t offset, int direction) = 0;
    // The last failure, or null.
    virtual const ErrorInfo* error_info() const = 0;

protected:
    virtual bool do_open(const std::string& name, int mode) = 0;
    virtual bool do_close() = 0;
    void set_mode(int mode) { mode_ = mode; }

private:
    int mode_ = 0;
};

// A file with the open modes of the standard streams and an optional CR LF text mode. Failures
// are reported by results and on the "zelvo.io" channels; nothing throws.
class File : public AbstractFile {
public:
    File() = default;
    ~File() override;

    bool is_open() const { return native_ != nullptr && native_->IsOpen(); }
    // Wraps a handle owned by someone else (not closed by this object).
    bool attach(platform::NativeFile* handle, int mode);
    // The name the file was opened with.
    const std::string& path() const { return path_; }

    int64_t size() override;
    bool flush() override;
    size_t read(void* buffer, size_t count) override;
    size_t write(const void* buffer, size_t count) override;
    int64_t seek(int64_t offset, int direction) override;
    const ErrorInfo* error_info() const override { return &last_error_; }

protected:
    bool do_open(const std::string& name, int mode) override;
    bool do_close() override;

private:
    void capture_error();
    size_t raw_read(void* buffer, size_t count);

    platform::NativeFile own_;
    platform::NativeFile* native_ = nullptr;
    bool owns_ = false;
    std::string path_;
    SystemErrorInfo last_error_;
};

}  // namespace zelvo
