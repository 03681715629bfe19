// The music list over any bytes: its tracks are the file's non-blank lines, none holding a line
// feed and none of 1024 characters or more.
#include "framework/plinth/PlayList.h"
#include "fuzz/fuzz_target.h"

namespace {
constexpr size_t kLongestLine = 1023;
}

KANDREL_FUZZ_TARGET(playlist) {
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".txt");
    zelvo::plinth::PlayList list;
    if (!list.load(path)) return 0;
    for (const std::string& track : list.tracks()) {
        if (track.find_first_not_of(" \t") == std::string::npos)
            kandrel::fuzz::PropertyFailed("a blank track");
        if (track.find('\n') != std::string::npos) kandrel::fuzz::PropertyFailed("a line feed in a track");
        if (track.size() > kLongestLine) kandrel::fuzz::PropertyFailed("a track past the line limit");
    }
    return 0;
}
