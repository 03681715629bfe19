#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "zelvo/stream.h"

namespace zelvo::io {

// Stored object streams are made whole in memory and put in place at once through the atomic file
// writer, so a reader finds the old file or the new one and never a part of either; they are read
// back whole into memory the same way. A failure of the stream itself reaches the caller as the
// stream's exception, before any file is touched.

// The bytes of the whole stream (header first) that write makes; none when a stream without an
// exception mask ends not good.
std::optional<std::string> stream_bytes(const std::function<void(OStream&)>& write);
// False when the stream ends not good or the file could not be replaced (full disk, read-only
// file or folder).
bool save_atomically(const std::string& path, const std::function<void(OStream&)>& write);
// Reads the whole file and gives read a stream over it, its header read. False when the file
// cannot be read or the stream ends not good.
bool load_whole(const std::string& path, const std::function<void(IStream&)>& read);

// What a bounded load found. Only kTooLarge and kDamaged say anything of the file's contents: a
// file that could not be opened or read (kUnopened) may be whole.
enum class LoadResult { kLoaded, kMissing, kUnopened, kTooLarge, kDamaged };
// As load_whole, for a file of at most max_bytes; a larger one is refused before any of it is
// read. error, when given, receives the system error of kMissing and kUnopened. The reader's
// exceptions pass through.
LoadResult load_whole(const std::string& path, int64_t max_bytes, const std::function<void(IStream&)>& read,
                      int* error = nullptr);

}  // namespace zelvo::io
