/*
 * Renders music into a 32-bit stereo accumulator from two kinds of track. ModuleTrack lets libxmp
 * produce stereo at the mix rate and adds it with a gain, while StreamTrack pulls PCM from a
 * decoder through Refill and resamples it in Render. Both use playing, paused and ended flags that
 * Play resets and Render updates at the end of the music. Neither takes a lock, so callers must
 * keep control calls and Render from overlapping.
 */
#include "platform/music/music_tracks.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>

#include "platform/dsound/mixer.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"

namespace platform {

// Adds samples at a gain held as 16.16 fixed point: 0.5 becomes 32768, and a sample of 1000 adds
// 500. The gain is limited to 0 to 4, and sums aren't clipped here.
void AddScaled(int32_t* accumulator, const int16_t* samples, size_t count, double gain) {
    const auto g = static_cast<int32_t>(std::lround(std::clamp(gain, 0.0, 4.0) * 65536.0));
    if (g == 0) return;
    for (size_t i = 0; i < count; ++i)
        accumulator[i] += static_cast<int32_t>((static_cast<int64_t>(samples[i]) * g) >> 16);
}

// ---- modules ----

std::unique_ptr<ModuleTrack> ModuleTrack::Load(const std::string& path) {
    xmp_context ctx = xmp_create_context();
    if (ctx == nullptr) return nullptr;
    std::string native = NativePath(path);
    if (xmp_load_module(ctx, native.data()) != 0) {
        xmp_free_context(ctx);
        return nullptr;
    }
    // Each failure releases just what was set up so far. A track is created only once the player
    // runs, so the destructor can undo all three steps.
    if (xmp_start_player(ctx, static_cast<int>(kMixRate), 0) != 0) {
        xmp_release_module(ctx);
        xmp_free_context(ctx);
        return nullptr;
    }
    std::unique_ptr<ModuleTrack> track(new ModuleTrack);
    track->context_ = ctx;
    return track;
}

ModuleTrack::~ModuleTrack() {
    auto ctx = static_cast<xmp_context>(context_);
    // Reverse of the order in Load: player, module, context.
    xmp_end_player(ctx);
    xmp_release_module(ctx);
    xmp_free_context(ctx);
}

// A negative order keeps the current position, so a stopped track carries on from there.
void ModuleTrack::Play(int order, bool loop) {
    auto ctx = static_cast<xmp_context>(context_);
    if (ended_) {
        // A player that reached the end only restarts cleanly from a fresh start.
        xmp_end_player(ctx);
        xmp_start_player(ctx, static_cast<int>(kMixRate), 0);
        ended_ = false;
    }
    if (order >= 0) xmp_set_position(ctx, order);
    loop_ = loop;
    playing_ = true;
    paused_ = false;
}

// Only halts rendering; the player's position stays.
void ModuleTrack::Stop() { playing_ = false; }

void ModuleTrack::SetOrder(int order) {
    if (order >= 0) xmp_set_position(static_cast<xmp_context>(context_), order);
}

void ModuleTrack::Render(int32_t* accumulator, size_t frames) {
    if (!playing_ || paused_) return;
    // Two samples per frame, zeroed so that whatever the player doesn't fill stays silent.
    scratch_.assign(frames * 2, 0);
    // The size is in bytes, 4 per stereo frame. A last argument of 0 turns off libxmp's loop
    // check, so the module repeats; 1 stops it after one pass.
    const int result = xmp_play_buffer(static_cast<xmp_context>(context_), scratch_.data(),
                                       static_cast<int>(frames * 4), loop_ ? 0 : 1);
    if (result != 0) {  // the end (or a player error)
        playing_ = false;
        // Tells the next Play to restart the player first.
        ended_ = true;
    }
    AddScaled(accumulator, scratch_.data(), frames * 2, gain_);
}

// ---- streams ----

std::unique_ptr<StreamTrack> StreamTrack::Open(const std::string& path) {
    auto decoder = OpenDecoderByExtension(path);
    if (decoder == nullptr || decoder->Channels() < 1 || decoder->Channels() > 2) return nullptr;
    // Each render decodes rate / mix-rate frames per output frame: a file claiming gigahertz
    // would hold the music lock for seconds. Streams get the range sound effects get.
    if (decoder->Rate() < kMinStreamRate || decoder->Rate() > kMaxStreamRate) {
        DebugOutput("music " + path + ": a sample rate of " + std::to_string(decoder->Rate()) +
                    " Hz is refused\n");
        return nullptr;
    }
    auto track = std::make_unique<StreamTrack>();
    track->channels_ = decoder->Channels();
    track->rate_ = decoder->Rate();
    // Must follow the two lines above, as the move leaves decoder empty.
    track->decoder_ = std::move(decoder);
    return track;
}

void StreamTrack::Play(bool restart, bool loop) {
    if (restart) SetPosition(0);
    loop_ = loop;
    playing_ = true;
    paused_ = false;
}

// Takes a byte offset in 16-bit PCM and rounds down to a frame: for stereo, 1003 / 4 gives frame
// 250. If the seek fails, the buffered audio and cursor are kept.
bool StreamTrack::SetPosition(uint64_t bytes) {
    const uint64_t frame = bytes / (2 * static_cast<uint64_t>(channels_));
    if (!decoder_->SeekFrame(static_cast<int64_t>(frame))) return false;
    pending_.clear();
    pendingFrames_ = 0;
    cursor_ = 0;
    ended_ = false;
    return true;
}

// Drops consumed frames and decodes until wantFrames are buffered or the stream ends. cursor_ is
// 32.32 fixed point, counted in frames from the start of pending_.
void StreamTrack::Refill(size_t wantFrames) {
    const size_t done = static_cast<size_t>(cursor_ >> 32);
    if (done > 0) {  // drop what has been played
        const size_t keep = pendingFrames_ > done ? pendingFrames_ - done : 0;
        std::copy(pending_.begin() + static_cast<long>((pendingFrames_ - keep) * channels_),
                  pending_.begin() + static_cast<long>(pendingFrames_ * channels_), pending_.begin());
        pendingFrames_ = keep;
        // Rebases the cursor but keeps its fraction: at 10.5 with 100 frames buffered, 10 are
        // dropped, 90 stay and the cursor becomes 0.5.
        cursor_ -= static_cast<uint64_t>(done) << 32;
    }
    bool rewound = false;
    while (pendingFrames_ < wantFrames && !ended_) {
        const size_t chunk = 4096;
        pending_.resize((pendingFrames_ + chunk) * channels_);
        const long got = decoder_->Read(pending_.data() + pendingFrames_ * channels_,
                                        static_cast<int>(chunk * channels_ * 2));
        if (got > 0) {
            pendingFrames_ += static_cast<size_t>(got) / (2 * channels_);
            rewound = false;
        } else if (loop_ && !rewound && decoder_->SeekFrame(0)) {
            rewound = true;  // a second empty read right after rewinding means an empty stream
        } else {
            ended_ = true;
        }
    }
    // Cuts the unread part of the last chunk.
    pending_.resize(pendingFrames_ * channels_);
}

void StreamTrack::Render(int32_t* accumulator, size_t frames) {
    if (!playing_ || paused_) return;
    // Source frames per output frame in 32.32 fixed point. At half the mix rate it is 0.5, so each
    // source frame spans two output frames.
    const uint64_t step = (static_cast<uint64_t>(rate_) << 32) / kMixRate;
    // The 2 extra frames cover the frame the cursor reaches and the neighbour it is blended with.
    Refill(static_cast<size_t>(((cursor_ + step * frames) >> 32) + 2));
    const auto g = static_cast<int32_t>(std::lround(std::clamp(gain_, 0.0, 4.0) * 65536.0));
    for (size_t i = 0; i < frames; ++i) {
        const size_t frame = static_cast<size_t>(cursor_ >> 32);
        // Refill comes up short only when the stream has ended. The rest of the output is left as
        // it was, and clearing ended_ lets the next Play decode again.
        if (frame >= pendingFrames_) {
            playing_ = false;
            ended_ = false;
            decoder_->SeekFrame(0);  // the next play starts from the top
            pending_.clear();
            pendingFrames_ = 0;
            cursor_ = 0;
            return;
        }
        // The very last frame has no successor and is blended with itself.
        const size_t next = frame + 1 < pendingFrames_ ? frame + 1 : frame;
        // The top 16 bits of the cursor's fraction, the weight of the next frame: between 100 and
        // 200, a weight of 32768 gives 150.
        const auto frac = static_cast<int32_t>((cursor_ >> 16) & 0xFFFF);
        for (int c = 0; c < 2; ++c) {
            // Mono feeds its single channel to both outputs.
            const int ch = channels_ == 2 ? c : 0;
            const int32_t a = pending_[frame * channels_ + ch];
            const int32_t b = pending_[next * channels_ + ch];
            const int32_t s = a + static_cast<int32_t>((static_cast<int64_t>(b - a) * frac) >> 16);
            accumulator[2 * i + c] += static_cast<int32_t>((static_cast<int64_t>(s) * g) >> 16);
        }
        cursor_ += step;
    }
}

}  // namespace platform
