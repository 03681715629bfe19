#pragma once
// Playable music for the two library shapes: tracker modules (libxmp) and streamed files, each
// rendering stereo at the device rate into a mixing accumulator. Not thread-safe: the owning
// library guards them with its lock.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/music/decoders.h"

namespace platform {

class ModuleTrack {
public:
    // Null when the file is not a module libxmp can play.
    static std::unique_ptr<ModuleTrack> Load(const std::string& path);
    ~ModuleTrack();
    ModuleTrack(const ModuleTrack&) = delete;
    ModuleTrack& operator=(const ModuleTrack&) = delete;

    // order < 0 continues where it stopped (or from the top once it has played to its end).
    // loop: repeat at the end, else stop there.
    void Play(int order, bool loop);
    void Stop();
    void SetPaused(bool paused) { paused_ = paused; }
    void SetLoop(bool loop) { loop_ = loop; }
    void SetOrder(int order);
    bool Playing() const { return playing_; }
    bool Paused() const { return paused_; }
    void SetGain(double gain) { gain_ = gain; }
    void Render(int32_t* accumulator, size_t frames);

private:
    ModuleTrack() = default;
    void* context_ = nullptr;  // xmp_context
    bool playing_ = false;
    bool ended_ = false;
    bool paused_ = false;
    bool loop_ = true;
    double gain_ = 1.0;
    std::vector<int16_t> scratch_;
};

class StreamTrack {
public:
    // Sample rates a stream may have, in Hz.
    static constexpr uint32_t kMinStreamRate = 100;
    static constexpr uint32_t kMaxStreamRate = 100000;
    // WAV, Ogg Vorbis or MP3 by extension; null when it cannot be decoded.
    static std::unique_ptr<StreamTrack> Open(const std::string& path);

    void Play(bool restart, bool loop);
    void Stop() { playing_ = false; }
    void SetPaused(bool paused) { paused_ = paused; }
    // Position in bytes of the decoded 16-bit data.
    bool SetPosition(uint64_t bytes);
    bool Playing() const { return playing_; }
    bool Paused() const { return paused_; }
    void SetGain(double gain) { gain_ = gain; }
    void Render(int32_t* accumulator, size_t frames);

private:
    void Refill(size_t wantFrames);
    std::unique_ptr<PcmDecoder> decoder_;
    int channels_ = 2;
    uint32_t rate_ = 44100;
    std::vector<int16_t> pending_;  // decoded frames not yet played
    size_t pendingFrames_ = 0;
    uint64_t cursor_ = 0;  // 32.32 frame position inside pending_
    bool ended_ = false;   // the decoder has nothing more
    bool playing_ = false;
    bool paused_ = false;
    bool loop_ = false;
    double gain_ = 1.0;
};

// Adds 16-bit stereo samples into the accumulator with a gain.
void AddScaled(int32_t* accumulator, const int16_t* samples, size_t count, double gain);

}  // namespace platform
