/*
 * load() fills the track list, play() starts a track and update() moves on when the music stops.
 * Both of the latter go through next_track(), which releases the current music before opening
 * another. A music id of -1 means that nothing is loaded, and while playing update() then counts
 * down the wait before it tries again.
 */
#include "framework/plinth/PlayList.h"

#include "framework/plinth/Sounds.h"
#include "platform/system/crand.h"
#include "platform/system/file.h"

namespace zelvo::plinth {

namespace {

constexpr size_t kLongestLine = 1023;

bool is_blank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

}  // namespace

struct PlayList::Impl {
    bool playing = false;
    bool paused = false;
    int order = kSequential;
    std::vector<std::string> tracks;
    int music_id = -1;
    int index = -1;
    int wait_frames = 0;  // after a failed open
};

PlayList::PlayList() : impl_(std::make_unique<Impl>()) {}
PlayList::~PlayList() = default;

bool PlayList::load(const std::string& file) {
    std::string bytes;
    if (!platform::ReadWholeFile(file, bytes)) return false;
    impl_->tracks.clear();
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kLongestLine) break;
        if (!is_blank(line)) impl_->tracks.push_back(line);
        // Steps over the newline; after a last line without one this passes the end and stops the
        // loop.
        start = end + 1;
    }
    return true;
}

void PlayList::play() {
    impl_->playing = true;
    next_track();
}

void PlayList::update() {
    Impl& d = *impl_;
    // A pause also freezes the countdown that follows a failed open.
    if (!d.playing || d.paused) return;
    if (d.music_id != -1) {
        if (!is_music_playing(d.music_id)) next_track();
        return;
    }
    // Nothing loaded: the last open failed; try the next track once the wait is over.
    if (d.tracks.empty()) return;
    // The counter runs from 100 to 0 over 100 updates, and the update after that opens a track.
    if (d.wait_frames > 0) {
        --d.wait_frames;
        return;
    }
    next_track();
}

void PlayList::next_track() {
    Impl& d = *impl_;
    if (d.music_id != -1) {
        stop_music(d.music_id);
        unload_music(d.music_id);
        d.music_id = -1;
    }
    const int count = static_cast<int>(d.tracks.size());
    if (count == 0) return;
    // Three tracks in sequence give 0, 1, 2, 0, and an index left over from a longer list also
    // wraps to 0. Any other order leaves the music stopped and the index unchanged.
    if (d.order == kRandom)
        d.index = platform::CRand() % count;
    else if (d.order == kSequential)
        d.index = (d.index == -1 || d.index >= count - 1) ? 0 : d.index + 1;
    else
        return;
    bool loaded = false;
    const int id = load_music(d.tracks[static_cast<size_t>(d.index)], &loaded);
    if (!loaded) {
        // A failed load can still hand back an id, which has to be released.
        if (id != -1) unload_music(id);
        // The index has already moved, so in sequence the retry takes the track after the failed
        // one.
        d.wait_frames = kRetryFrames;
        return;
    }
    d.music_id = id;
    play_music(id, 0, true);
}

bool PlayList::is_playing() const { return impl_->playing; }
bool PlayList::is_paused() const { return impl_->paused; }
void PlayList::set_paused(bool paused) { impl_->paused = paused; }
void PlayList::set_order(int order) { impl_->order = order; }
const std::vector<std::string>& PlayList::tracks() const { return impl_->tracks; }
int PlayList::current_index() const { return impl_->index; }

}  // namespace zelvo::plinth
