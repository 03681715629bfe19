#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"
#include "platform/music/bass.h"
#include "support/audio_fixtures.h"
#include "support/restored.h"
#include "support/test_env.h"

namespace {

using namespace platform;
using kandrel::test::EnvironmentVariableSet;

int kDeviceWindow;

// The real device path: SDL's disk driver writes what the device plays into a file.
TEST(AudioDeviceTest, SoundAndModuleReachTheDevice) {
    const std::string dir = kandrel::test::MakeTempDir("disk");
    const std::string output = dir + "/out.raw";
    const EnvironmentVariableSet driver("SDL_AUDIODRIVER", "disk");
    const EnvironmentVariableSet file("SDL_DISKAUDIOFILE", output);
    SetAudioBackend(AudioBackend::Sdl);

    DirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    ds->SetCooperativeLevel(&kDeviceWindow, DSSCL_NORMAL);
    std::vector<int16_t> tone(4410);  // a tenth of a second
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 50) % 2 ? 8000 : -8000;
    WaveFormat format{WAVE_FORMAT_PCM, 1, 44100, 88200, 2, 16};
    SoundBufferDesc desc{20, DSBCAPS_STATIC, static_cast<uint32_t>(tone.size() * 2), &format};
    SoundBuffer* buffer = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(desc, &buffer), DS_OK);
    void* p = nullptr;
    uint32_t n = 0;
    buffer->Lock(0, desc.bufferBytes, &p, &n, nullptr, nullptr, 0);
    std::memcpy(p, tone.data(), n);
    buffer->Unlock(p, n, nullptr, 0);
    EXPECT_FALSE(IsAudioDeviceOpen());  // opened only when something plays
    buffer->Play(0, 0, 0);
    ASSERT_TRUE(IsAudioDeviceOpen());

    kandrel::test::WriteFileBytes(dir + "/song.mod", kandrel::test::TrackerModule());
    ASSERT_TRUE(bass::BASS_Init(1, 44100, 0, &kDeviceWindow, nullptr));
    bass::HMUSIC music = bass::BASS_MusicLoad(0, (dir + "/song.mod").c_str(), 0, 0, 0x204, 0);
    ASSERT_NE(music, 0u);
    bass::BASS_MusicPlayEx(music, 0, 4, 1);

    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    uint32_t status = 1;
    buffer->GetStatus(&status);
    EXPECT_EQ(status, 0u);  // the tone played out on the device thread
    CloseAudioDevice();
    bass::BASS_Free();
    buffer->Release();
    ds->Release();

    const std::string bytes = kandrel::test::ReadFileBytes(output);
    ASSERT_GT(bytes.size(), 44100u);  // at least a quarter second of S16 stereo
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    int head = 0;
    int tail = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        int& peak = i < 2 * 4410 ? head : tail;
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    }
    EXPECT_GT(head, 4000);  // the tone (and the module)
    EXPECT_GT(tail, 1000);  // the module alone, after the tone ended
}

// Where no device opens, asking again does not try again (each try can take a tenth of a second);
// closing forgets the failure.
TEST(AudioDeviceTest, AFailedOpenIsNotRetriedUntilClosed) {
    const EnvironmentVariableSet driver("SDL_AUDIODRIVER", "no-such-driver");
    SetAudioBackend(AudioBackend::Sdl);
    EXPECT_TRUE(EnsureAudioDevice());  // under way
    EXPECT_FALSE(IsAudioDeviceOpen());
    EXPECT_FALSE(EnsureAudioDevice());
    CloseAudioDevice();
    driver.set("dummy");
    EXPECT_TRUE(EnsureAudioDevice());
    EXPECT_TRUE(IsAudioDeviceOpen());
    CloseAudioDevice();
    EXPECT_FALSE(IsAudioDeviceOpen());
}

// The audio shuts down when its last producer goes: the device closes and its opener thread is
// joined, also when the open is still under way.
TEST(AudioDeviceTest, RemovingTheLastSourceClosesTheDevice) {
    const EnvironmentVariableSet driver("SDL_AUDIODRIVER", "dummy");
    SetAudioBackend(AudioBackend::Sdl);
    auto silent = [](int32_t*, size_t) {};
    const int sound = AddAudioSource(silent);
    const int music = AddAudioSource(silent);
    EXPECT_TRUE(EnsureAudioDevice());
    RemoveAudioSource(sound);
    EXPECT_TRUE(IsAudioDeviceOpen());
    RemoveAudioSource(music);
    EXPECT_FALSE(IsAudioDeviceOpen());

    const int early = AddAudioSource(silent);
    EXPECT_TRUE(EnsureAudioDevice());  // under way
    RemoveAudioSource(early);
    EXPECT_FALSE(IsAudioDeviceOpen());
    EXPECT_TRUE(EnsureAudioDevice());  // closed, not failed: the next producer opens it again
    EXPECT_TRUE(IsAudioDeviceOpen());
    CloseAudioDevice();
}

}  // namespace
