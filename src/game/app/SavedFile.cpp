#include "game/app/SavedFile.h"

#include <sstream>
#include <stdexcept>

#include "game/app/GameLog.h"
#include "platform/system/file.h"
#include "zelvo/failure.h"
#include "zelvo/log_write.h"
#include "zelvo/path.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {
namespace {

// Object streams over memory, with the header a file stream would write and read.
struct MemoryWriter : io::OStream {
    explicit MemoryWriter(std::streambuf* buffer) {
        init(buffer);
        write_header();
    }
};

struct MemoryReader : io::IStream {
    explicit MemoryReader(std::streambuf* buffer) {
        init(buffer);
        read_header();
    }
};

}  // namespace

bool write_stream_file(const std::string& path, const std::function<void(io::OStream&)>& write) {
    std::stringbuf buffer(std::ios::out | std::ios::binary);
    try {
        MemoryWriter out(&buffer);
        write(out);
        if (!out.good()) throw std::runtime_error("stream not good");
    } catch (const std::exception& e) {
        log_write_string(game_log(), "Cannot encode " + path + ": " + e.what());
        return false;
    }
    make_directories(path);
    if (platform::WriteFileAtomically(platform::NativePath(path), buffer.str())) return true;
    log_write_string(game_log(), "Cannot save " + path);
    return false;
}

bool read_stream_file(const std::string& path, const std::function<void(io::IStream&)>& read) {
    std::string bytes;
    if (!platform::ReadWholeFile(platform::NativePath(path), bytes)) return false;
    std::stringbuf buffer(bytes, std::ios::in | std::ios::binary);
    try {
        MemoryReader in(&buffer);
        read(in);
        return in.good();
    } catch (const std::exception& e) {
        log_write_string(game_log(), "Damaged file " + path + ": " + e.what());
        return false;
    }
}

bool keep_as_bad(const std::string& path) {
    const std::string from = platform::NativePath(path);
    if (!platform::FileExists(from)) return false;
    const std::string to = platform::NativePath(path + ".bad");
    platform::DeleteFile(to);
    const bool moved = platform::RenameFile(from, to);
    log_write_string(game_log(),
                     (moved ? "Kept damaged file as " : "Cannot keep damaged file as ") + path + ".bad");
    return moved;
}

}  // namespace zelvo::kandrel
