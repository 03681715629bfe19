#pragma once
#include <memory>
#include <string>
#include <vector>

namespace zelvo::plinth {

// Plays the tracks of a list file one after another, in order or at random.
class PlayList {
public:
    static constexpr int kSequential = 0;
    static constexpr int kRandom = 1;
    // Engine frames to wait after a track fails to open before the next is tried, so a list
    // whose files are all missing does not reopen one every frame.
    static constexpr int kRetryFrames = 100;

    PlayList();
    ~PlayList();
    PlayList(const PlayList&) = delete;
    PlayList& operator=(const PlayList&) = delete;

    // False when the file cannot be read (the list stays as it was). Otherwise the list becomes
    // the file's non-blank lines, CR LF or LF ended; a line of 1024 characters or more ends it.
    bool load(const std::string& file);
    void play();
    // Once per engine frame: starts the next track when the current one has ended.
    void update();
    void next_track();

    bool is_playing() const;
    bool is_paused() const;
    void set_paused(bool paused);
    void set_order(int order);
    const std::vector<std::string>& tracks() const;
    int current_index() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::plinth
