#include "platform/dsound/mixer.h"

#include <algorithm>
#include <cmath>

namespace platform {

int32_t GainFromHundredthsDb(int32_t hundredths) {
    if (hundredths <= -10000) return 0;
    if (hundredths >= 0) return 65536;
    return static_cast<int32_t>(std::lround(std::pow(10.0, hundredths / 2000.0) * 65536.0));
}

void PanGains(int32_t volume, int32_t pan, int32_t* left, int32_t* right) {
    volume = std::clamp(volume, -10000, 0);
    pan = std::clamp(pan, -10000, 10000);
    *left = GainFromHundredthsDb(volume - std::max(pan, 0));
    *right = GainFromHundredthsDb(volume - std::max(-pan, 0));
}

namespace {

inline int32_t SampleAt(const MixVoice& v, uint32_t frame, int channel) {
    const uint32_t index = frame * v.channels + static_cast<uint32_t>(channel);
    if (v.bits == 8) return (static_cast<int32_t>(v.data[index]) - 128) << 8;
    const uint8_t* p = v.data + index * 2;
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
}

void MixOne(MixVoice& v, int32_t* acc, size_t frames, uint32_t outputRate) {
    if (v.data == nullptr || v.frames == 0 || v.frequency == 0) {
        v.playing = false;
        return;
    }
    int32_t gainL = 0;
    int32_t gainR = 0;
    PanGains(v.volume, v.pan, &gainL, &gainR);
    const uint64_t step = (static_cast<uint64_t>(v.frequency) << 32) / outputRate;
    const uint64_t end = static_cast<uint64_t>(v.frames) << 32;
    const uint32_t loopStart = v.loopStart < v.frames ? v.loopStart : 0;
    const uint64_t loopBegin = static_cast<uint64_t>(loopStart) << 32;
    const uint64_t loopLength = end - loopBegin;
    const int rightChannel = v.channels == 2 ? 1 : 0;
    uint64_t pos = v.position;
    for (size_t i = 0; i < frames; ++i) {
        if (pos >= end) {
            if (!v.looping) {
                v.playing = false;
                pos = 0;
                break;
            }
            pos = loopBegin + (pos - end) % loopLength;
        }
        const uint32_t frame = static_cast<uint32_t>(pos >> 32);
        const int32_t frac = static_cast<int32_t>((pos >> 16) & 0xFFFF);
        uint32_t next = frame + 1;
        if (next >= v.frames) next = v.looping ? loopStart : frame;
        const int32_t l0 = SampleAt(v, frame, 0);
        const int32_t l1 = SampleAt(v, next, 0);
        const int32_t l = l0 + static_cast<int32_t>((static_cast<int64_t>(l1 - l0) * frac) >> 16);
        int32_t r = l;
        if (rightChannel) {
            const int32_t r0 = SampleAt(v, frame, 1);
            const int32_t r1 = SampleAt(v, next, 1);
            r = r0 + static_cast<int32_t>((static_cast<int64_t>(r1 - r0) * frac) >> 16);
        }
        acc[2 * i] += static_cast<int32_t>((static_cast<int64_t>(l) * gainL) >> 16);
        acc[2 * i + 1] += static_cast<int32_t>((static_cast<int64_t>(r) * gainR) >> 16);
        pos += step;
    }
    if (v.playing && pos >= end && !v.looping) {
        v.playing = false;
        pos = 0;
    }
    v.position = pos;
}

}  // namespace

void MixVoices(MixVoice* voices, size_t count, int32_t* accumulator, size_t frames, uint32_t outputRate) {
    if (outputRate == 0) return;
    for (size_t i = 0; i < count; ++i) {
        if (voices[i].playing) MixOne(voices[i], accumulator, frames, outputRate);
    }
}

void FinishMix(const int32_t* accumulator, int16_t* out, size_t samples, double gain) {
    const int64_t g = static_cast<int64_t>(std::lround(std::clamp(gain, 0.0, 1.0) * 65536.0));
    for (size_t i = 0; i < samples; ++i) {
        const int64_t s = (static_cast<int64_t>(accumulator[i]) * g) >> 16;
        out[i] = static_cast<int16_t>(std::clamp<int64_t>(s, -32768, 32767));
    }
}

}  // namespace platform
