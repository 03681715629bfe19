/*
 * Drives the DirectSound layer through its public calls on the headless backend. The fixture gives
 * each test a new device at priority level; a helper creates a buffer and fills it through Lock
 * and Unlock, and the test then pulls frames itself with MixInto. The tests count on play
 * positions moving only when they mix, so the number of frames asked for decides which sample
 * comes next. The last test pulls through RenderAudio instead, to take in the wave volume as well.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"

namespace {

using namespace platform;

int kWindow;  // any non-null window

class DirectSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetAudioBackend(AudioBackend::Headless);
        ASSERT_EQ(DirectSoundCreate(nullptr, &ds_, nullptr), DS_OK);
        ASSERT_EQ(ds_->SetCooperativeLevel(&kWindow, DSSCL_PRIORITY), DS_OK);
    }
    void TearDown() override { ds_->Release(); }

    // Builds a 16-bit mono buffer, so one frame is 2 bytes and the byte rate is twice the sample
    // rate. The samples must not be empty, because creation refuses a size of zero. The caller
    // owns the result and has to Release it.
    SoundBuffer* Make(const std::vector<int16_t>& samples, uint32_t rate = 44100,
                      uint32_t flags = DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
                                       DSBCAPS_CTRLFREQUENCY) {
        WaveFormat f{WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16};
        SoundBufferDesc desc{20, flags, static_cast<uint32_t>(samples.size() * 2), &f};
        SoundBuffer* b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(desc, &b), DS_OK);
        void* p1 = nullptr;
        uint32_t n1 = 0;
        // The lock starts at 0 and covers the whole buffer, so it cannot wrap and needs no second
        // region.
        EXPECT_EQ(b->Lock(0, desc.bufferBytes, &p1, &n1, nullptr, nullptr, 0), DS_OK);
        std::memcpy(p1, samples.data(), n1);
        EXPECT_EQ(b->Unlock(p1, n1, nullptr, 0), DS_OK);
        return b;
    }

    // The accumulator is interleaved stereo: frame i has its left value at 2 * i and its right
    // value at 2 * i + 1. Mixing also moves playing buffers on, which is how the tests let time
    // pass.
    std::vector<int32_t> Mix(uint32_t frames) {
        std::vector<int32_t> acc(frames * 2, 0);
        ds_->MixInto(acc.data(), frames);
        return acc;
    }

    DirectSound* ds_ = nullptr;
};

TEST_F(DirectSoundTest, StatusEndsByItselfAndPlayRestartsFromTheStart) {
    SoundBuffer* b = Make({1, 2, 3, 4});
    // Starts at a value that no check expects, so reading 0 shows that GetStatus really wrote it.
    uint32_t status = 99;
    ASSERT_EQ(b->GetStatus(&status), DS_OK);
    EXPECT_EQ(status, 0u);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    Mix(3);
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING);
    // Only one of the four frames is left, so this block runs past the end and the buffer stops by
    // itself.
    Mix(3);
    b->GetStatus(&status);
    EXPECT_EQ(status, 0u);
    b->Play(0, 0, DSBPLAY_LOOPING);
    b->GetStatus(&status);
    EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
    // Reading 1, the first sample, shows that the new Play began at the start again.
    EXPECT_EQ(Mix(1)[0], 1);
    b->Stop();
    EXPECT_EQ(Mix(1)[0], 0);
    b->Release();
}

TEST_F(DirectSoundTest, DuplicatesShareDataButNotPlayState) {
    SoundBuffer* original = Make({1000, 1000, 1000, 1000});
    SoundBuffer* dup = nullptr;
    ASSERT_EQ(ds_->DuplicateSoundBuffer(original, &dup), DS_OK);
    uint32_t frequency = 0;
    dup->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);

    // Writing through the original changes what the duplicate plays.
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // With DSBLOCK_ENTIREBUFFER the size of 0 is ignored and all 4 samples, 8 bytes, are locked.
    ASSERT_EQ(original->Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    EXPECT_EQ(n1, 8u);
    static_cast<int16_t*>(p1)[0] = 2000;
    original->Unlock(p1, n1, nullptr, 0);

    // Full right pan silences the duplicate's left side, so the left output can only come from the
    // original.
    dup->SetPan(DSBPAN_RIGHT);
    dup->Play(0, 0, 0);
    auto out = Mix(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 2000);
    original->Play(0, 0, 0);
    // The duplicate is now on its second frame and adds 1000 on the right only, while the original
    // starts with 2000 on both sides: 2000 left, 3000 right.
    out = Mix(1);
    EXPECT_EQ(out[0], 2000);  // original from its start, duplicate muted on the left
    EXPECT_EQ(out[1], 3000);

    // The data outlives the original.
    original->Release();
    // Two frames have been played, so without the rewind the next sample would be 1000 and not the
    // changed one.
    dup->SetCurrentPosition(0);
    dup->Play(0, 0, 0);
    EXPECT_EQ(Mix(1)[1], 2000);
    dup->Release();
}

TEST_F(DirectSoundTest, ControlsCheckRangesAndCapabilities) {
    SoundBuffer* b = Make({0, 0, 0, 0});
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10000), DS_OK);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(100000), DS_OK);
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    uint32_t frequency = 0;
    b->GetFrequency(&frequency);
    EXPECT_EQ(frequency, 44100u);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    // The buffer is 8 bytes long, so offset 8 is already one past the last byte.
    EXPECT_EQ(b->Lock(8, 1, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 9, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    void* p2 = nullptr;
    uint32_t n2 = 0;
    ASSERT_EQ(b->Lock(6, 4, &p1, &n1, &p2, &n2, 0), DS_OK);  // wraps to the start
    // Bytes 6 and 7 form the first region, and the remaining two come from bytes 0 and 1.
    EXPECT_EQ(n1, 2u);
    EXPECT_EQ(n2, 2u);
    b->Release();

    SoundBuffer* plain = Make({0, 0}, 22050, DSBCAPS_STATIC);
    // Volume 0 is in range; the refusal comes from the missing DSBCAPS_CTRLVOLUME flag.
    EXPECT_EQ(plain->SetVolume(0), DSERR_CONTROLUNAVAIL);
    plain->Release();
}

TEST_F(DirectSoundTest, RejectsBadFormats) {
    // Rejected formats vary the tag, channel count, sample width, rate, or a block size that
    // doesn't equal channels * bits / 8. The last two rows have a valid format and fail on the
    // byte count alone. An average byte rate of 0 is accepted, as the second row shows.
    struct Case {
        WaveFormat format;
        uint32_t bytes;
        HRESULT result;
    } cases[] = {
        {{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16}, 4, DS_OK},
        {{WAVE_FORMAT_PCM, 2, 44100, 0, 2, 8}, 4, DS_OK},
        {{2, 1, 22050, 44100, 2, 16}, 4, DSERR_BADFORMAT},
        {{WAVE_FORMAT_PCM, 3, 22050, 0, 6, 16}, 12, DSERR_BADFORMAT},
        {{WAVE_FORMAT_PCM, 1, 22050, 0, 3, 24}, 12, DSERR_BADFORMAT},
        {{WAVE_FORMAT_PCM, 1, 50, 0, 2, 16}, 4, DSERR_BADFORMAT},
        {{WAVE_FORMAT_PCM, 1, 22050, 0, 1, 16}, 4, DSERR_BADFORMAT},
        {{WAVE_FORMAT_PCM, 1, 22050, 0, 2, 16}, 0, DSERR_INVALIDPARAM},
        {{WAVE_FORMAT_PCM, 1, 22050, 0, 2, 16}, DSBSIZE_MAX + 1, DSERR_INVALIDPARAM},
    };
    for (const Case& c : cases) {
        SoundBufferDesc desc{20, DSBCAPS_STATIC, c.bytes, &c.format};
        SoundBuffer* b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(desc, &b), c.result)
            << c.format.channels << " " << c.format.bitsPerSample;
        if (b != nullptr) b->Release();
    }
}

TEST_F(DirectSoundTest, PrimaryBufferTakesAFormatAtPriorityLevel) {
    SoundBufferDesc desc{20, DSBCAPS_PRIMARYBUFFER, 0, nullptr};
    SoundBuffer* primary = nullptr;
    ASSERT_EQ(ds_->CreateSoundBuffer(desc, &primary), DS_OK);
    WaveFormat f{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16};
    EXPECT_EQ(primary->SetFormat(f), DS_OK);
    WaveFormat back;
    primary->GetFormat(&back);
    EXPECT_EQ(back.samplesPerSec, 44100u);
    EXPECT_EQ(back.avgBytesPerSec, 176400u);
    void* p1 = nullptr;
    uint32_t n1 = 0;
    EXPECT_EQ(primary->Lock(0, 4, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDCALL);
    // The level is checked at each SetFormat call, so lowering it affects a primary buffer that
    // already exists.
    ds_->SetCooperativeLevel(&kWindow, DSSCL_NORMAL);
    EXPECT_EQ(primary->SetFormat(f), DSERR_PRIOLEVELNEEDED);
    primary->Release();
}

TEST_F(DirectSoundTest, RendersThroughTheDeviceMixWithTheWaveVolume) {
    SoundBuffer* b = Make({20000, 20000});
    b->Play(0, 0, 0);
    SetWaveOutVolume(65535 / 2);
    std::vector<int16_t> out(4);
    RenderAudio(out.data(), 2);
    // The volume is not set through the fixture's device, so it is put back here to keep later
    // tests at full level.
    SetWaveOutVolume(65535);
    // About half of 20000, with 1 allowed for rounding.
    EXPECT_NEAR(out[0], 10000, 1);
    EXPECT_NEAR(out[3], 10000, 1);
    b->Release();
}

}  // namespace
