#pragma once
// The mixing core: a pure function from voices to a stereo accumulator. No device, no locks.
#include <cstddef>
#include <cstdint>

namespace platform {

constexpr uint32_t kMixRate = 44100;

struct MixVoice {
    const uint8_t* data = nullptr;  // PCM: 8-bit unsigned or 16-bit signed, interleaved
    uint32_t frames = 0;
    uint16_t channels = 1;       // 1 or 2
    uint16_t bits = 16;          // 8 or 16
    uint32_t frequency = 44100;  // playback rate of the data
    int32_t volume = 0;          // hundredths of a dB, -10000 (silent) .. 0
    int32_t pan = 0;             // -10000 (left only) .. 10000 (right only)
    bool looping = false;
    uint32_t loopStart = 0;  // frame a looping voice wraps back to
    bool playing = false;
    uint64_t position = 0;  // frame position, 32.32 fixed point
};

// Linear gain of an attenuation in hundredths of a dB, 16.16 fixed point; -10000 or less is 0.
int32_t GainFromHundredthsDb(int32_t hundredths);
// Left and right gains (16.16) of a volume and pan: a pan to one side attenuates the other.
void PanGains(int32_t volume, int32_t pan, int32_t* left, int32_t* right);

// Adds each playing voice into accumulator (frames stereo pairs) at outputRate, with linear
// interpolation between source frames; advances positions. A non-looping voice that reaches its end
// stops and rewinds; a looping one wraps.
void MixVoices(MixVoice* voices, size_t count, int32_t* accumulator, size_t frames, uint32_t outputRate);

// Scales the accumulator by a final gain (0..1) and clamps into 16-bit samples.
void FinishMix(const int32_t* accumulator, int16_t* out, size_t samples, double gain);

}  // namespace platform
