#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

// The player's files are object streams with the stream header. They are made whole in memory
// and replace the old file in one step, so a full disk or a crash never leaves half a file;
// a failure is logged and reported, and the old file stays as it was. With keep_old_as the file
// replaced is moved there once the new one is whole, just before it takes its place.
bool write_stream_file(const std::string& path, const std::function<void(io::OStream&)>& write,
                       const std::string& keep_old_as = "");
// What reading a player file found. A file that is there but could not be opened or read
// (kUnopened) may be whole: it is left as it is. kDamaged covers a file larger than its kind is
// ever written and one whose read failed.
enum class StoredRead { kRead, kMissing, kUnopened, kDamaged };
// Reads a file of at most max_bytes; a larger one is damaged and not read. Unopened and damaged
// files are logged; the reader may throw, which is damage too.
StoredRead read_stream_file(const std::string& path, int64_t max_bytes,
                            const std::function<void(io::IStream&)>& read);
// Where a damaged file is kept: path + ".bad".
std::string damaged_file_path(const std::string& path);
// What became of a damaged file: moved aside, gone before it could be moved (or never there), or
// still where it was because it could not be moved.
enum class SetAside { kMoved, kGone, kStays };
// Moves a damaged file aside as its damaged_file_path (replacing an older one), so a player or a
// maintainer can still recover it. A move or a failed move is logged, a missing file is not: the
// caller knows whether it was ever there.
SetAside keep_as_bad(const std::string& path);

}  // namespace zelvo::kandrel
