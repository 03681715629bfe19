/*
 * Checks the mixer's arithmetic without a device: gains, panning, sample conversion, resampling,
 * looping and the final clamp. Voices are built over plain byte vectors and added into a 32-bit
 * stereo accumulator at 44100 Hz, and FinishMix turns such sums into 16-bit output. Mixing updates
 * each voice's position and playing flag in place, so the tests read the voice as well as the
 * samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/dsound/mixer.h"

namespace {

using platform::MixVoice;

std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> bytes(samples.size() * 2);
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

// The voice keeps a bare pointer into data, so the vector must outlive it and must not be resized.
// The frame count is bytes over frame size: 8 bytes of 16-bit mono give 4 frames.
MixVoice Voice(const std::vector<uint8_t>& data, uint16_t channels, uint16_t bits, uint32_t frequency) {
    MixVoice v;
    v.data = data.data();
    v.channels = channels;
    v.bits = bits;
    v.frames = static_cast<uint32_t>(data.size() / (channels * bits / 8));
    v.frequency = frequency;
    v.playing = true;
    return v;
}

std::vector<int32_t> Mix(MixVoice& v, size_t frames) {
    std::vector<int32_t> acc(frames * 2, 0);
    platform::MixVoices(&v, 1, acc.data(), frames, 44100);
    return acc;
}

TEST(MixerGainTest, HundredthsOfADecibel) {
    // A gain of 65536 stands for 1.0, and the curve is 10^(hundredths / 2000), so -600 gives
    // 0.501187. Positive values are held at 1.0.
    struct Case {
        int32_t hundredths;
        double linear;
    } cases[] = {{0, 1.0},      {-600, 0.501187}, {-2000, 0.1}, {-6000, 0.001},
                 {-10000, 0.0}, {-12000, 0.0},    {300, 1.0}};
    for (const Case& c : cases) {
        EXPECT_NEAR(platform::GainFromHundredthsDb(c.hundredths) / 65536.0, c.linear, 1e-4) << c.hundredths;
    }
}

TEST(MixerGainTest, PanAttenuatesTheOtherSide) {
    // Pan lowers the opposite side only and adds to the volume: volume -600 with pan -600 leaves
    // the left at -600 and puts the right at -1200, or 0.251189.
    struct Case {
        int32_t volume, pan;
        double left, right;
    } cases[] = {
        {0, 0, 1.0, 1.0},
        {0, 10000, 0.0, 1.0},
        {0, -10000, 1.0, 0.0},
        {0, 600, 0.501187, 1.0},
        {-600, -600, 0.501187, 0.251189},
        {-10000, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        int32_t l = 0, r = 0;
        platform::PanGains(c.volume, c.pan, &l, &r);
        EXPECT_NEAR(l / 65536.0, c.left, 1e-4) << c.volume << " " << c.pan;
        EXPECT_NEAR(r / 65536.0, c.right, 1e-4) << c.volume << " " << c.pan;
    }
}

TEST(MixerTest, MonoGoesToBothSidesWithGainAndPan) {
    auto data = Pcm16({10000, 10000, 10000, 10000});
    MixVoice v = Voice(data, 1, 16, 44100);
    v.volume = -600;
    v.pan = 10000;
    auto out = Mix(v, 2);
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[1], 5012, 1);
}

TEST(MixerTest, StereoAndEightBitSamples) {
    auto stereo = Pcm16({1000, -2000, 3000, -4000});
    MixVoice s = Voice(stereo, 2, 16, 44100);
    EXPECT_EQ(Mix(s, 2), (std::vector<int32_t>{1000, -2000, 3000, -4000}));

    std::vector<uint8_t> eight = {128, 255, 0, 129};
    MixVoice e = Voice(eight, 1, 8, 44100);
    // Eight-bit samples are unsigned around 128 and scaled by 256: 255 becomes 127 * 256, 0
    // becomes -32768 and 129 becomes 256.
    EXPECT_EQ(Mix(e, 4), (std::vector<int32_t>{0, 0, 127 << 8, 127 << 8, -32768, -32768, 256, 256}));
}

TEST(MixerTest, ResamplesByFrequencyWithLinearInterpolation) {
    auto data = Pcm16({0, 1000, 2000, 3000, 4000, 5000, 6000, 7000});
    MixVoice half = Voice(data, 1, 16, 22050);
    auto out = Mix(half, 4);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 500);  // halfway between the first two frames
    EXPECT_EQ(out[4], 1000);
    EXPECT_EQ(out[6], 1500);
    // The whole frame number is in the upper 32 bits of position; four steps of half a frame make
    // 2.
    EXPECT_EQ(half.position >> 32, 2u);

    MixVoice twice = Voice(data, 1, 16, 88200);
    out = Mix(twice, 3);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[2], 2000);
    EXPECT_EQ(out[4], 4000);
    // Three steps of two frames reach frame 6 of 8, so the voice has not ended.
    EXPECT_TRUE(twice.playing);
}

TEST(MixerTest, NonLoopingVoiceStopsAtItsEndAndRewinds) {
    auto data = Pcm16({100, 200, 300, 400});
    MixVoice v = Voice(data, 1, 16, 44100);
    auto out = Mix(v, 8);
    EXPECT_EQ(out[6], 400);
    for (size_t i = 8; i < out.size(); ++i) EXPECT_EQ(out[i], 0) << i;
    EXPECT_FALSE(v.playing);
    EXPECT_EQ(v.position, 0u);

    // A voice ending exactly at the block's end stops then, not one block later.
    MixVoice exact = Voice(data, 1, 16, 44100);
    Mix(exact, 4);
    EXPECT_FALSE(exact.playing);
}

TEST(MixerTest, LoopingVoiceWraps) {
    auto data = Pcm16({100, 200, 300});
    MixVoice v = Voice(data, 1, 16, 44100);
    v.looping = true;
    auto out = Mix(v, 7);
    const int32_t expected[] = {100, 200, 300, 100, 200, 300, 100};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
    EXPECT_TRUE(v.playing);
    // Seven frames over a loop of three leave the position at frame 1.
    EXPECT_EQ(v.position >> 32, 1u);
}

TEST(MixerTest, VoicesAddAndTheFinalStageClampsWithGain) {
    auto a = Pcm16({30000, -30000});
    MixVoice voices[2] = {Voice(a, 1, 16, 44100), Voice(a, 1, 16, 44100)};
    std::vector<int32_t> acc(4, 0);
    platform::MixVoices(voices, 2, acc.data(), 2, 44100);
    // The sum goes past the 16-bit range and must stay whole here, as clamping is left to
    // FinishMix.
    EXPECT_EQ(acc[0], 60000);
    std::vector<int16_t> out(4);
    platform::FinishMix(acc.data(), out.data(), 4, 1.0);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[2], -32768);
    // Gain is applied before the clamp: 60000 * 0.25 is 15000, whereas clamping first would give
    // about 8191.
    platform::FinishMix(acc.data(), out.data(), 4, 0.25);
    EXPECT_EQ(out[0], 15000);
    EXPECT_EQ(out[2], -15000);
    platform::FinishMix(acc.data(), out.data(), 4, 0.0);
    EXPECT_EQ(out[0], 0);
}

}  // namespace
