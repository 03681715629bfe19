/*
 * Saves and loads the player's files as streams and moves damaged ones aside. Failures to encode,
 * decode, open or replace a file become a log line and a return value, so callers choose what to
 * do next by the result. After a kDamaged read a caller can use keep_as_bad to free the path
 * before it writes a new file there.
 */
#include "game/app/SavedFile.h"

#include <optional>
#include <stdexcept>

#include "game/app/GameLog.h"
#include "platform/system/error.h"
#include "platform/system/file.h"
#include "zelvo/atomic_save.h"
#include "zelvo/failure.h"
#include "zelvo/log_write.h"
#include "zelvo/path.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {
constexpr const char* kDamagedMark = ".bad";
}  // namespace

bool write_stream_file(const std::string& path, const std::function<void(io::OStream&)>& write,
                       const std::string& keep_old_as) {
    // Encoding ends before the disk is touched, so a writer that throws leaves the directories and
    // the old file alone.
    std::optional<std::string> bytes;
    try {
        bytes = io::stream_bytes(write);
        // Thrown inside the try so that a stream gone bad is logged and refused by the same
        // handler as a throwing writer.
        if (!bytes) throw std::runtime_error("stream not good");
    } catch (const std::exception& e) {
        log_write_string(game_log(), "Cannot encode " + path + ": " + e.what());
        return false;
    }
    make_directories(path);
    const std::string kept = keep_old_as.empty() ? "" : platform::NativePath(keep_old_as);
    if (platform::WriteFileAtomically(platform::NativePath(path), *bytes, kept)) return true;
    log_write_string(game_log(), "Cannot save " + path);
    return false;
}

StoredRead read_stream_file(const std::string& path, int64_t max_bytes,
                            const std::function<void(io::IStream&)>& read) {
    int error = 0;
    io::LoadResult result = io::LoadResult::kDamaged;
    try {
        result = io::load_whole(platform::NativePath(path), max_bytes, read, &error);
    } catch (const std::exception& e) {
        // The reader may have filled part of its target before it threw, so callers must not use
        // that target unless the result is kRead.
        log_write_string(game_log(), "Damaged file " + path + ": " + e.what());
        return StoredRead::kDamaged;
    }
    switch (result) {
        case io::LoadResult::kLoaded: return StoredRead::kRead;
        // Not logged: a file may be absent for ordinary reasons, such as a first run.
        case io::LoadResult::kMissing: return StoredRead::kMissing;
        case io::LoadResult::kUnopened:
            log_write_string(game_log(), "Cannot open " + path + " (" + platform::ErrorText(error) +
                                             "); it is left as it is");
            return StoredRead::kUnopened;
        case io::LoadResult::kTooLarge:
            log_write_string(
                game_log(), "Damaged file " + path + ": larger than " + std::to_string(max_bytes) + " bytes");
            return StoredRead::kDamaged;
        case io::LoadResult::kDamaged: break;
    }
    return StoredRead::kDamaged;
}

std::string damaged_file_path(const std::string& path) { return path + kDamagedMark; }

SetAside keep_as_bad(const std::string& path) {
    const std::string from = platform::NativePath(path);
    if (!platform::FileExists(from)) return SetAside::kGone;
    const std::string kept = damaged_file_path(path);
    // The move replaces an older kept file itself: deleting it first would lose it to a move
    // that then fails.
    if (platform::RenameFile(from, platform::NativePath(kept))) {
        log_write_string(game_log(), "Kept damaged file as " + kept);
        return SetAside::kMoved;
    }
    // Taken before the next file call, which could replace the last error code.
    const int error = platform::LastErrorCode();
    // The file may have vanished between the first look and the move; that counts as gone, not as
    // a failed move.
    if (!platform::FileExists(from)) return SetAside::kGone;
    log_write_string(game_log(), "Cannot keep damaged file " + path + " as " + kept + " (" +
                                     platform::ErrorText(error) + "); it was not moved");
    return SetAside::kStays;
}

}  // namespace zelvo::kandrel
