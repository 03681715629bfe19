/*
 * Reads and writes files in binary or text mode over a native handle. open() lets do_open reach
 * the system and records the mode only on success; close() resets it to 0, which means closed. In
 * text mode read() turns CR LF into LF and stops at Ctrl-Z, and write_text() makes the opposite
 * change, while write() sends bytes as they are. native_ points to the handle in use, either the
 * file's own or an attached one.
 */
#include "zelvo/file.h"

#include <cerrno>
#include <cstring>

#include "platform/system/memory.h"
#include "zelvo/log.h"

namespace zelvo {

namespace {

constexpr int kCtrlZ = 26;

void log_failure(LogChannel& channel, int verbosity, const std::string& what, const ErrorInfo& error) {
    // The error text is formatted only when the channel grants an entry.
    if (LogEntry entry = channel.begin_entry(verbosity)) entry << what << error.text() << std::endl;
}

}  // namespace

bool AbstractFile::open(const std::string& name, int mode) {
    if (!do_open(name, mode)) return false;
    mode_ = mode;
    return true;
}

bool AbstractFile::close() {
    if (mode_ == 0 || !do_close()) return false;
    mode_ = 0;
    return true;
}

size_t AbstractFile::write_text(const char* buffer, size_t count) {
    if (mode_ & open_binary) return write(buffer, count);
    // Pieces through a bounded scratch area, every line feed preceded by CR.
    char scratch[1024];
    size_t consumed = 0;
    while (consumed < count) {
        size_t used = 0;
        size_t taken = 0;
        // Two free places are required before each character, because a line feed takes two.
        // "a\nb" goes out as 4 bytes but counts as 3 in the result.
        while (consumed + taken < count && used + 2 <= sizeof scratch) {
            const char c = buffer[consumed + taken++];
            if (c == '\n') scratch[used++] = '\r';
            scratch[used++] = c;
        }
        if (write(scratch, used) != used) {
            // Count only the source characters that went out whole.
            return consumed;
        }
        consumed += taken;
    }
    return consumed;
}

// Gives the bytes that write_text() sends for the range: "a\nb" is 3 in binary mode and 4 in text
// mode.
int64_t AbstractFile::text_length(const char* first, const char* last) const {
    int64_t n = last - first;
    if (!(mode_ & open_binary)) {
        for (const char* p = first; p != last; ++p) n += *p == '\n';
    }
    return n;
}

size_t AbstractFile::page_size() {
    static const size_t size = [] {
        const size_t v = platform::PageSize();
        return v ? v : size_t{4096};
    }();
    return size;
}

// Closing has to happen here, while the File part still exists; from a base destructor the virtual
// call would no longer reach File::do_close.
File::~File() { close(); }

bool File::do_open(const std::string& name, int mode) {
    if (is_open()) return false;
    using platform::FileAccess;
    using platform::FileCreation;
    FileAccess access;
    FileCreation creation;
    bool truncate = false;
    // open_ate and open_binary do not change how the system opens the file, so they are masked
    // out. Combinations not listed, such as open_in with open_app, fail with EINVAL and no log
    // entry.
    switch (mode & ~(open_ate | open_binary)) {
        case open_in:
            access = FileAccess::Read;
            creation = FileCreation::OpenExisting;
            break;
        // Without open_trunc an existing file keeps its contents. Appending is carried out in
        // write(), which moves to the end.
        case open_out:
        case open_out | open_app:
            access = FileAccess::Write;
            creation = FileCreation::OpenOrCreate;
            break;
        case open_out | open_trunc:
            access = FileAccess::Write;
            creation = FileCreation::CreateOrReplace;
            truncate = true;
            break;
        case open_in | open_out:
            access = FileAccess::ReadWrite;
            creation = FileCreation::OpenOrCreate;
            break;
        case open_in | open_out | open_trunc:
            access = FileAccess::ReadWrite;
            creation = FileCreation::OpenOrCreate;
            truncate = true;
            break;
        default: last_error_.set_code(EINVAL); return false;
    }
    if (!own_.Open(name, access, creation, truncate)) {
        // EIO replaces a missing code, since set_code(0) would take the calling thread's last
        // error instead.
        last_error_.set_code(own_.LastError() ? own_.LastError() : EIO);
        // A failed open that includes reading is logged as a warning at verbosity 1, a write-only
        // one as an error at 0.
        log_failure(mode & open_in ? io_warning_log() : io_error_log(), mode & open_in ? 1 : 0,
                    "'" + name + "' open failed: ", last_error_);
        return false;
    }
    if ((mode & open_ate) && own_.Seek(0, 2) < 0) {
        // The code is read before Close, so that it describes the failed seek.
        last_error_.set_code(own_.LastError());
        own_.Close();
        log_failure(mode & open_in ? io_warning_log() : io_error_log(), mode & open_in ? 1 : 0,
                    "'" + name + "' open failed: ", last_error_);
        return false;
    }
    native_ = &own_;
    owns_ = true;
    path_ = name;
    if (LogEntry entry = io_info_log().begin_entry(5)) entry << "'" << name << "' file opened." << std::endl;
    return true;
}

bool File::do_close() {
    if (!native_) return false;
    bool ok = true;
    // An attached handle is only let go here; closing it stays with its owner.
    if (owns_) ok = native_->Close();
    native_ = nullptr;
    owns_ = false;
    return ok;
}

// Borrows a handle that is already open, so it must outlive its use here. Refused while another
// handle is in use.
bool File::attach(platform::NativeFile* handle, int mode) {
    if (native_ || !handle || !handle->IsOpen()) return false;
    native_ = handle;
    owns_ = false;
    path_.clear();
    set_mode(mode);
    return true;
}

void File::capture_error() {
    last_error_.set_code(native_ && native_->LastError() ? native_->LastError() : EIO);
}

int64_t File::size() {
    if (!native_) return 0;
    const int64_t n = native_->Size();
    return n < 0 ? 0 : n;
}

bool File::flush() {
    if (!native_) return false;
    if (native_->Flush()) return true;
    capture_error();
    log_failure(io_error_log(), 0, "flush failed: ", last_error_);
    return false;
}

size_t File::raw_read(void* buffer, size_t count) {
    if (!native_) return 0;
    const int64_t n = native_->Read(buffer, static_cast<int64_t>(count));
    if (n < 0) {
        capture_error();
        log_failure(io_error_log(), 0, "reading failed: ", last_error_);
        return 0;
    }
    return static_cast<size_t>(n);
}

size_t File::read(void* buffer, size_t count) {
    const size_t got = raw_read(buffer, count);
    if (mode() & open_binary) return got;
    // Text is converted in place: out never passes i, so kept characters only move down. "a\r\nb"
    // arrives as 4 bytes and returns as 3.
    char* p = static_cast<char*>(buffer);
    size_t out = 0;
    for (size_t i = 0; i < got; ++i) {
        const char c = p[i];
        // The position stands behind the whole block and moves back by the unused part: with 10
        // bytes read and Ctrl-Z at index 4, by 6.
        if (c == kCtrlZ) {
            // The text ends here; the next read starts at the Ctrl-Z again.
            native_->Seek(static_cast<int64_t>(i) - static_cast<int64_t>(got), 1);
            break;
        }
        // Only a CR directly before a line feed is dropped; a lone CR stays in the text.
        if (c == '\r') {
            if (i + 1 < got) {
                if (p[i + 1] == '\n') continue;
            } else {
                // The CR ends the block, so its line feed may still be in the file. One byte is
                // read to look and then given back by the seek, which leaves it for the next read.
                char next = 0;
                if (raw_read(&next, 1) == 1) {
                    native_->Seek(-1, 1);
                    if (next == '\n') continue;
                }
            }
        }
        p[out++] = c;
    }
    return out;
}

size_t File::write(const void* buffer, size_t count) {
    if (!native_) return 0;
    const char* p = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < count) {
        // Repeated before each piece, so appended data goes to the end even after a seek
        // elsewhere.
        if ((mode() & open_app) && native_->Seek(0, 2) < 0) {
            capture_error();
            log_failure(io_error_log(), 0, "writing failed: ", last_error_);
            break;
        }
        const int64_t n = native_->Write(p + done, static_cast<int64_t>(count - done));
        // Zero bytes written counts as a failure too, or the loop might not end.
        if (n <= 0) {
            capture_error();
            log_failure(io_error_log(), 0, "writing failed: ", last_error_);
            break;
        }
        done += static_cast<size_t>(n);
    }
    return done;
}

int64_t File::seek(int64_t offset, int direction) {
    if (!native_) return -1;
    int whence;
    switch (direction) {
        case seek_begin:
            if (offset < 0) return -1;
            whence = 0;
            break;
        case seek_current: whence = 1; break;
        case seek_end: {
            const int64_t end = native_->Size();
            // Refuses a target before the start of the file: size 100 with offset -120 would be
            // -20. last_error_ stays unchanged.
            if (end < 0 || end + offset < 0) return -1;
            whence = 2;
            break;
        }
        default: return -1;
    }
    const int64_t r = native_->Seek(offset, whence);
    if (r < 0) capture_error();
    return r;
}

}  // namespace zelvo
