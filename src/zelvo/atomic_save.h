#pragma once
#include <functional>
#include <string>

#include "zelvo/stream.h"

namespace zelvo::io {

// Builds a whole object stream (header first) in memory and puts it in place at once through the
// atomic file writer, so a reader finds the old file or the new one and never a part of either.
// A failure of the stream itself reaches the caller as the stream's exception, before the file is
// touched; false when the file could not be replaced (full disk, read-only file or folder).
bool save_atomically(const std::string& path, const std::function<void(OStream&)>& write);

}  // namespace zelvo::io
