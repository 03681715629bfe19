#pragma once
#include <streambuf>
#include <string>
#include <vector>

#include "zelvo/file.h"

namespace zelvo::io {

// A stream buffer that can say why its file failed and what the file is called.
class StreamBufEx : public std::streambuf {
public:
    // The attached file's last error, or null without a file.
    virtual const ErrorInfo* error_info() const = 0;
    // The name given when the file was attached.
    virtual const std::string& name() const = 0;
};

// A standard stream buffer over an AbstractFile (not owned): one buffer for input and output,
// switched by a flush or a seek; output goes through the file's text write, so a file opened
// without the binary bit gets CR LF. Bytes pass through unconverted.
class BasicFileBuf : public StreamBufEx {
public:
    BasicFileBuf() = default;
    ~BasicFileBuf() override;
    BasicFileBuf(const BasicFileBuf&) = delete;
    BasicFileBuf& operator=(const BasicFileBuf&) = delete;

    // Attaches a file; the name becomes name() (empty when none is given).
    void attach(AbstractFile* file, const std::string& name = std::string());
    bool is_open() const;

    const ErrorInfo* error_info() const override { return file_ ? file_->error_info() : nullptr; }
    const std::string& name() const override { return name_; }

protected:
    int_type underflow() override;
    int_type overflow(int_type c) override;
    int_type pbackfail(int_type c) override;
    int sync() override;
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;
    std::streambuf* setbuf(char* buffer, std::streamsize size) override;

    AbstractFile* file() const { return file_; }
    // Writes pending output and drops the areas; false when output was lost.
    bool finish();
    void reset_state();

private:
    enum class Direction { None, Reading, Writing };

    bool ensure_buffer();
    bool flush_output();
    bool discard_input();
    int64_t tell();

    AbstractFile* file_ = nullptr;
    std::string name_;
    std::vector<char> own_;
    char* buffer_ = nullptr;
    size_t size_ = 0;
    char one_char_ = 0;
    bool user_buffer_ = false;
    Direction direction_ = Direction::None;
    bool failed_ = false;
};

// A file buffer that owns its file.
class FileBuf : public BasicFileBuf {
public:
    FileBuf();
    // Its file wraps a handle owned elsewhere, in the given mode.
    FileBuf(platform::NativeFile* handle, int mode);
    ~FileBuf() override;

    // This buffer on success, else null.
    FileBuf* open(const std::string& name, int mode);
    // Writes pending output and closes; this buffer on success, else null.
    FileBuf* close();
    bool is_open() const { return file_.is_open(); }
    File& file() { return file_; }

private:
    File file_;
};

}  // namespace zelvo::io

ZELVO_CLASS_NAME(zelvo::io::BasicFileBuf, "class zelvo::io::BasicFileBuf");
ZELVO_CLASS_NAME(zelvo::io::FileBuf, "class zelvo::io::FileBuf");
