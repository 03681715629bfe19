/*
 * Runs one character buffer between the standard stream calls and an AbstractFile, holding either
 * input read ahead or output still to be written. Underflow and overflow switch the direction:
 * turning to input writes out what is pending, turning to output moves the file back over
 * characters not yet consumed. A lost write sets failed_, which stops further input, output and
 * seeks until the state is reset or a file is attached. FileBuf uses the same machinery on a file
 * of its own.
 */
#include "zelvo/file_buf.h"

#include <cstring>

namespace zelvo::io {

namespace {

// Rounds 4096 up to whole pages: a page of 4096 gives 4096, a page of 16384 gives 16384.
size_t own_buffer_size() {
    const size_t page = AbstractFile::page_size();
    return (4096 + page - 1) / page * page;
}

}  // namespace

BasicFileBuf::~BasicFileBuf() { finish(); }

void BasicFileBuf::attach(AbstractFile* file, const std::string& name) {
    finish();
    file_ = file;
    name_ = name;
    failed_ = false;
}

bool BasicFileBuf::is_open() const { return file_ != nullptr && file_->mode() != 0; }

void BasicFileBuf::reset_state() {
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    direction_ = Direction::None;
    failed_ = false;
}

bool BasicFileBuf::finish() {
    bool ok = true;
    if (direction_ == Direction::Writing) ok = flush_output();
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    direction_ = Direction::None;
    return ok;
}

bool BasicFileBuf::ensure_buffer() {
    if (buffer_) return true;
    own_.resize(own_buffer_size());
    buffer_ = own_.data();
    size_ = own_.size();
    return true;
}

std::streambuf* BasicFileBuf::setbuf(char* buffer, std::streamsize size) {
    if (direction_ != Direction::None || buffer_) return nullptr;  // only before the first I/O
    if (!buffer || size <= 0) {
        // A null or empty buffer leaves one member character as the whole area, too small for a
        // putback slot.
        buffer_ = &one_char_;
        size_ = 1;
    } else {
        buffer_ = buffer;
        size_ = static_cast<size_t>(size);
    }
    user_buffer_ = true;
    return this;
}

bool BasicFileBuf::flush_output() {
    const size_t pending = static_cast<size_t>(pptr() - pbase());
    bool ok = true;
    // write_text counts source characters, so the comparison also holds when line feeds grow to CR
    // LF: "a\n" counts 2 though 3 bytes go out.
    if (pending > 0 && file_) ok = file_->write_text(pbase(), pending) == pending;
    if (pending > 0 && !file_) ok = false;
    if (!ok) failed_ = true;
    // The area is emptied even after a failure, so the lost characters are not sent again.
    if (buffer_) setp(buffer_, buffer_ + size_);
    return ok;
}

bool BasicFileBuf::discard_input() {
    if (gptr() && egptr() > gptr() && file_) {
        // The distance is measured in file characters: an unread "b\n" moves back 3 without the
        // binary bit, 2 with it.
        const int64_t unread = file_->text_length(gptr(), egptr());
        if (file_->seek(-unread, seek_current) < 0) return false;
    }
    setg(nullptr, nullptr, nullptr);
    return true;
}

BasicFileBuf::int_type BasicFileBuf::underflow() {
    if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (failed_ || !file_ || !ensure_buffer()) return traits_type::eof();
    if (direction_ == Direction::Writing) {
        if (!flush_output()) return traits_type::eof();
        setp(nullptr, nullptr);
    }
    direction_ = Direction::Reading;
    // Keep the last character read for a putback beyond the new data.
    size_t keep = 0;
    if (size_ >= 2 && gptr() && gptr() > eback()) {
        buffer_[0] = gptr()[-1];
        keep = 1;
    }
    // Slot 0 is reserved for putback when the buffer has at least 2 characters, so a
    // 4096-character buffer reads at most 4095, starting at slot 1.
    const size_t room = size_ >= 2 ? size_ - 1 : size_;
    char* start = size_ >= 2 ? buffer_ + 1 : buffer_;
    const size_t n = file_->read(start, room);
    if (n == 0) {
        // At the end of the file the kept character stays available for putback, and failed_ stays
        // unset, so a later call reads again.
        setg(start - keep, start, start);
        return traits_type::eof();
    }
    setg(start - keep, start, start + n);
    return traits_type::to_int_type(*gptr());
}

// Steps back inside the get area only; a different character replaces the one in the buffer, not
// the one in the file.
BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c) {
    if (gptr() && gptr() > eback()) {
        gbump(-1);
        if (!traits_type::eq_int_type(c, traits_type::eof())) *gptr() = traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    return traits_type::eof();
}

BasicFileBuf::int_type BasicFileBuf::overflow(int_type c) {
    if (failed_ || !file_ || !ensure_buffer()) return traits_type::eof();
    if (direction_ == Direction::Reading) {
        if (!discard_input()) return traits_type::eof();
    }
    if (direction_ != Direction::Writing) {
        direction_ = Direction::Writing;
        setp(buffer_, buffer_ + size_);
    } else if (!flush_output()) {
        return traits_type::eof();
    }
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    if (pptr() < epptr()) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    // A buffer of one character: the character goes out at once.
    const char ch = traits_type::to_char_type(c);
    if (file_->write_text(&ch, 1) != 1) {
        failed_ = true;
        return traits_type::eof();
    }
    return c;
}

int BasicFileBuf::sync() {
    if (direction_ == Direction::Writing) {
        if (failed_ || !flush_output()) return -1;
        return 0;
    }
    if (direction_ == Direction::Reading) {
        if (!discard_input()) return -1;
        direction_ = Direction::None;
    }
    return 0;
}

// Gives the position the stream's user sees. With 4095 binary characters read ahead and 100
// consumed, the file stands at 4095 and the result is 4095 - 3995 = 100; pending output is added
// instead.
int64_t BasicFileBuf::tell() {
    if (!file_) return -1;
    const int64_t at = file_->seek(0, seek_current);
    if (at < 0) return -1;
    if (direction_ == Direction::Reading && gptr()) return at - file_->text_length(gptr(), egptr());
    if (direction_ == Direction::Writing && pbase()) return at + file_->text_length(pbase(), pptr());
    return at;
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                             std::ios_base::openmode) {
    if (!file_ || failed_) return pos_type(off_type(-1));
    // Without the binary bit, positions count CR LF pairs: only told positions and offset 0 work.
    if (off != 0 && !(file_->mode() & open_binary)) return pos_type(off_type(-1));
    if (dir == std::ios_base::cur && off == 0) return pos_type(off_type(tell()));
    int64_t target = off;
    int direction = seek_begin;
    if (dir == std::ios_base::cur) {
        const int64_t at = tell();
        if (at < 0) return pos_type(off_type(-1));
        // The offset becomes absolute while the get area still exists: finish() drops that area
        // without moving the file back, so a relative seek afterwards would start from the
        // read-ahead position.
        target = at + off;
    } else if (dir == std::ios_base::end) {
        direction = seek_end;
    }
    if (!finish()) return pos_type(off_type(-1));
    discard_input();
    return pos_type(off_type(file_->seek(target, direction)));
}

BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type pos, std::ios_base::openmode) {
    if (!file_ || failed_) return pos_type(off_type(-1));
    if (direction_ == Direction::Reading) discard_input();
    if (!finish()) return pos_type(off_type(-1));
    return pos_type(off_type(file_->seek(static_cast<int64_t>(pos), seek_begin)));
}

std::streamsize BasicFileBuf::showmanyc() {
    if (!file_ || failed_) return -1;
    const int64_t at = tell();
    if (at < 0) return 0;
    const int64_t left = file_->size() - at;
    return left > 0 ? static_cast<std::streamsize>(left) : 0;
}

FileBuf::FileBuf() { attach(&file_); }

FileBuf::FileBuf(platform::NativeFile* handle, int mode) {
    file_.attach(handle, mode);
    attach(&file_);
}

FileBuf::~FileBuf() { close(); }

FileBuf* FileBuf::open(const std::string& name, int mode) {
    if (file_.is_open()) return nullptr;
    reset_state();
    if (!file_.open(name, mode)) return nullptr;
    attach(&file_, name);
    return this;
}

FileBuf* FileBuf::close() {
    if (!file_.is_open()) return nullptr;
    // Output must go out while the file is open; the close then runs even if that failed, and
    // either failure gives null.
    const bool flushed = finish();
    const bool closed = file_.close();
    reset_state();
    return flushed && closed ? this : nullptr;
}

}  // namespace zelvo::io
