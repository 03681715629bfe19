/*
 * Passes object streams through memory, so that a caller's writer or reader works on a buffer and
 * not on the file. Saving collects the writer's bytes and hands them over for an atomic write;
 * loading fetches the file's bytes first and then runs the reader over them. The stream's state
 * after the callback decides the result.
 */
#include "zelvo/atomic_save.h"

#include <sstream>

#include "platform/system/file.h"

namespace zelvo::io {

namespace {

// Object streams over memory, with the header a file stream writes and reads.
class StringOStream : public OStream {
public:
    StringOStream() {
        // Done in the body because buffer_, a member, is constructed only after the base class.
        init(&buffer_);
        write_header();
    }
    // Called here while buffer_ still exists; the base destructor runs after it is gone.
    ~StringOStream() override { release_maps(); }
    std::string bytes() const { return buffer_.str(); }

private:
    std::stringbuf buffer_{std::ios_base::out | std::ios_base::binary};
};

class StringIStream : public IStream {
public:
    explicit StringIStream(std::string bytes)
        : buffer_(std::move(bytes), std::ios_base::in | std::ios_base::binary) {
        init(&buffer_);
        read_header();
    }
    ~StringIStream() override { release_maps(); }

private:
    std::stringbuf buffer_;
};

}  // namespace

std::optional<std::string> stream_bytes(const std::function<void(OStream&)>& write) {
    StringOStream out;
    write(out);
    if (!out.good()) return std::nullopt;
    return out.bytes();
}

bool save_atomically(const std::string& path, const std::function<void(OStream&)>& write) {
    const std::optional<std::string> bytes = stream_bytes(write);
    // With no bytes the writer is not called, so a failed stream leaves the old file as it was.
    return bytes && platform::WriteFileAtomically(path, *bytes);
}

bool load_whole(const std::string& path, const std::function<void(IStream&)>& read) {
    return load_whole(path, INT64_MAX, read) == LoadResult::kLoaded;
}

LoadResult load_whole(const std::string& path, int64_t max_bytes, const std::function<void(IStream&)>& read,
                      int* error) {
    std::string bytes;
    switch (platform::ReadFileUpTo(path, max_bytes, bytes, error)) {
        // Only this outcome goes on to the reader; the others return before it is called.
        case platform::ReadOutcome::Read: break;
        case platform::ReadOutcome::Missing: return LoadResult::kMissing;
        case platform::ReadOutcome::Unreadable: return LoadResult::kUnopened;
        case platform::ReadOutcome::TooLarge: return LoadResult::kTooLarge;
    }
    StringIStream in(std::move(bytes));
    read(in);
    return in.good() ? LoadResult::kLoaded : LoadResult::kDamaged;
}

}  // namespace zelvo::io
