// CPU time to mix one second of audio: 32 sound voices plus a playing tracker module.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/mixer.h"
#include "platform/music/bass.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"

namespace {

using namespace platform;

// Only its address is used, as the window handle for the sound device and for BASS.
int kWindow;

// The four-channel test module: one looping square-wave instrument, a few notes per pattern.
std::string Module() {
    std::string m(20, '\0');
    for (int i = 0; i < 31; ++i) {
        std::string h(30, '\0');
        // Only the first of the 31 instruments has data. Lengths are in 16-bit words, so 32 means
        // the 64 sample bytes appended at the end; the loop covers them all, at the full volume of
        // 64.
        if (i == 0) {
            h[23] = 32;
            h[25] = 64;
            h[29] = 32;
        }
        m += h;
    }
    // The song is four positions long, and all 128 order entries are zero, so each position plays
    // the one pattern stored below.
    m.push_back(4);
    m.push_back(127);
    m += std::string(128, '\0');
    m += "M.K.";
    std::string pattern(1024, '\0');
    for (int row = 0; row < 64; row += 2) {
        for (int ch = 0; ch < 4; ++ch) {
            const size_t at = static_cast<size_t>(row) * 16 + static_cast<size_t>(ch) * 4;
            const uint16_t period = static_cast<uint16_t>(214 + 50 * ch + 20 * (row % 8));
            // The period is split over two bytes: row 2, channel 1 gives 214 + 50 + 40 = 304,
            // stored as 0x01 and 0x30 at offset 36. The largest, 484, still fits in 12 bits,
            // leaving the instrument bits above it clear.
            pattern[at] = static_cast<char>(period >> 8);
            pattern[at + 1] = static_cast<char>(period & 0xFF);
            // The upper four bits select instrument 1; the lower four, the effect, stay zero.
            pattern[at + 2] = 0x10;
        }
    }
    m += pattern;
    for (int i = 0; i < 64; ++i) m.push_back(static_cast<char>(i < 32 ? 100 : -100));
    return m;
}

struct Scene {
    DirectSound* ds = nullptr;
    std::vector<SoundBuffer*> buffers;
    bass::HMUSIC music = 0;

    Scene(int voices, bool withModule) {
        SetAudioBackend(AudioBackend::Headless);
        DirectSoundCreate(nullptr, &ds, nullptr);
        ds->SetCooperativeLevel(&kWindow, DSSCL_PRIORITY);
        for (int i = 0; i < voices; ++i) {
            // Mono and stereo alternate, and every third voice is at 44100 Hz with the rest at
            // 22050, so the mix covers several kinds of source.
            const uint16_t channels = i % 2 ? 2 : 1;
            const uint32_t rate = i % 3 ? 22050 : 44100;
            WaveFormat f{WAVE_FORMAT_PCM, channels, rate, 0, static_cast<uint16_t>(channels * 2), 16};
            const uint32_t frames = rate / 2;
            SoundBufferDesc desc{
                20, DSBCAPS_STATIC | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                frames * f.blockAlign, &f};
            SoundBuffer* b = nullptr;
            ds->CreateSoundBuffer(desc, &b);
            void* p = nullptr;
            uint32_t n = 0;
            b->Lock(0, desc.bufferBytes, &p, &n, nullptr, nullptr, 0);
            auto* s = static_cast<int16_t*>(p);
            for (uint32_t k = 0; k < n / 2; ++k)
                s[k] = static_cast<int16_t>(3000 * std::sin(k * 0.05 * (i + 1)));
            b->Unlock(p, n, nullptr, 0);
            // In hundredths of a decibel: the voices take turns at 0, -3, -6 and -9 dB.
            b->SetVolume(-300 * (i % 4));
            b->SetPan(-5000 + 300 * i);
            // Moves the voices off their buffers' own rates, by 0 Hz for voice 0 up to 1147 Hz for
            // voice 31.
            b->SetFrequency(rate + 37 * static_cast<uint32_t>(i));
            // Each buffer holds half a second, so without looping the voices would fall silent
            // during the run.
            b->Play(0, 0, DSBPLAY_LOOPING);
            buffers.push_back(b);
        }
        if (withModule) {
            const std::string path = TempFolder() + "kandrel_bench_audio.mod";
            WriteFileAtomically(path, Module());
            bass::BASS_Init(1, 44100, 0, &kWindow, nullptr);
            music = bass::BASS_MusicLoad(0, path.c_str(), 0, 0, 0x204, 0);
            bass::BASS_MusicPlayEx(music, 0, 4, 1);
            DeleteFile(path);
        }
    }
    ~Scene() {
        if (music != 0) bass::BASS_Free();
        for (SoundBuffer* b : buffers) b->Release();
        ds->Release();
    }
};

// One iteration mixes one second of output in device-sized blocks.
void MixOneSecond(benchmark::State& state, int voices, bool withModule) {
    Scene scene(voices, withModule);
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        // Whole blocks only: a rate of 44100, for example, takes 44 blocks, or 45056 frames,
        // slightly over a second.
        for (uint32_t done = 0; done < kMixRate; done += 1024) RenderAudio(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel("time per second of audio");
}

void BM_Mix32VoicesAndModule(benchmark::State& state) { MixOneSecond(state, 32, true); }
void BM_Mix32Voices(benchmark::State& state) { MixOneSecond(state, 32, false); }
void BM_MixModule(benchmark::State& state) { MixOneSecond(state, 0, true); }

BENCHMARK(BM_Mix32VoicesAndModule)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mix32Voices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MixModule)->Unit(benchmark::kMillisecond);

}  // namespace
