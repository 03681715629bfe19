/*
 * Exercises the audio decoders, the two music libraries (BASS and FMOD style calls) and the lookup
 * of library entries by name. Tones and modules are read from fixtures or written to a temporary
 * folder, opened through the interface under test, and then rendered on demand with RenderAudio,
 * so the tests decide how far playback has advanced. Loudness is judged by the peak sample: zero
 * means silence, a threshold means sound. Sources, library state and overrides are shared by the
 * process, so the tests free or close what they start before they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/wave_file.h"
#include "platform/music/bass.h"
#include "platform/music/decoders.h"
#include "platform/music/fmod.h"
#include "platform/music/library.h"
#include "platform/music/music_tracks.h"
#include "support/audio_fixtures.h"
#include "support/test_env.h"

namespace {

using namespace platform;
using kandrel::test::DataDir;
using kandrel::test::MakeTempDir;
using kandrel::test::WriteFileBytes;

// Only its address matters: it stands in for a window handle.
int kWindow;

// Peak absolute sample over frames rendered from every source.
int RenderPeak(size_t frames) {
    // The output is interleaved stereo, two samples for each frame. Every pass fills the first
    // 2048 samples again, so frames must be at least 1024.
    std::vector<int16_t> out(frames * 2);
    int peak = 0;
    // Rendering goes in whole blocks of 1024, so the count is rounded up: 44100 frames become 44
    // blocks, or 45056 frames. Playback moves on by that much, and the next call continues from
    // there.
    for (size_t done = 0; done < frames; done += 1024) {
        RenderAudio(out.data(), 1024);
        for (size_t i = 0; i < 2048; ++i) peak = std::max(peak, std::abs(static_cast<int>(out[i])));
    }
    return peak;
}

std::string ToneOgg() { return DataDir() + "/audio/tone.ogg"; }

class MusicTest : public ::testing::Test {
protected:
    // Each test pulls its sound through RenderAudio on its own thread, so nothing depends on a
    // real device or on timing.
    void SetUp() override { SetAudioBackend(AudioBackend::Headless); }
};

TEST_F(MusicTest, OggDecoderReadsTheFixture) {
    auto decoder = OpenOggDecoder(ToneOgg());
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 1);
    EXPECT_EQ(decoder->Rate(), 22050u);
    EXPECT_NEAR(static_cast<double>(decoder->TotalFrames()), 22050 / 4, 2);
    std::vector<int16_t> pcm(4096);
    long total = 0;
    int peak = 0;
    // Read takes and returns bytes, not samples: 8192 bytes fill the 4096 samples of the buffer.
    // Zero or a negative result ends the loop.
    for (long got; (got = decoder->Read(pcm.data(), 8192)) > 0;) {
        total += got;
        for (long i = 0; i < got / 2; ++i) peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    }
    // The fixture is mono with 16-bit output, so two bytes make one frame.
    EXPECT_EQ(total / 2, decoder->TotalFrames());
    EXPECT_GT(peak, 8000);
    EXPECT_EQ(OpenOggDecoder(DataDir() + "/audio/README.md"), nullptr);
    EXPECT_EQ(OpenOggDecoder(DataDir() + "/audio/missing.ogg"), nullptr);
}

TEST_F(MusicTest, WavDecoderWidensEightBitAndRefusesDamage) {
    using namespace kandrel::test;
    const std::string dir = MakeTempDir();
    // The explicit length of 4 keeps the zero byte inside the string, which would otherwise end it
    // early.
    WriteFileBytes(dir + "/eight.wav", WaveFile(RiffChunk("fmt ", FmtBody(1, 2, 8000, 8)) +
                                                RiffChunk("data", std::string("\x80\xFF\x00\x81", 4))));
    auto decoder = OpenWavDecoder(dir + "/eight.wav");
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 2);
    EXPECT_EQ(decoder->TotalFrames(), 2);
    int16_t pcm[8] = {};
    EXPECT_EQ(decoder->Read(pcm, sizeof pcm), 8);
    EXPECT_EQ(pcm[0], 0);
    // Eight-bit WAV samples are unsigned with silence at 0x80, so each becomes (byte - 128) * 256:
    // 0x80 gives 0, 0xFF gives 32512, 0x00 gives -32768 and 0x81 gives 256.
    EXPECT_EQ(pcm[1], 127 << 8);
    EXPECT_EQ(pcm[2], -32768);
    EXPECT_EQ(pcm[3], 256);
    EXPECT_EQ(decoder->Read(pcm, sizeof pcm), 0);

    std::string truncated =
        WaveFile(RiffChunk("fmt ", FmtBody(1, 1, 8000, 16)) + RiffChunk("data", Pcm16({1, 2})));
    // The last sample is cut off after the chunk was built for two, so the data is shorter than
    // declared. The decoder has to refuse the file rather than play what is left.
    truncated.resize(truncated.size() - 2);
    WriteFileBytes(dir + "/short.wav", truncated);
    EXPECT_EQ(OpenWavDecoder(dir + "/short.wav"), nullptr);
}

TEST_F(MusicTest, GeneratedModulePlaysThroughTheModulePlayer) {
    const std::string path = MakeTempDir() + "/song.mod";
    WriteFileBytes(path, kandrel::test::TrackerModule());
    ASSERT_TRUE(bass::BASS_Init(1, 44100, 0, &kWindow, nullptr));
    bass::HMUSIC music = bass::BASS_MusicLoad(0, path.c_str(), 0, 0, 0x204, 0);
    ASSERT_NE(music, 0u);
    EXPECT_EQ(bass::BASS_ChannelIsActive(music), bass::BASS_ACTIVE_STOPPED);
    // A loaded module is silent until it is told to play.
    EXPECT_EQ(RenderPeak(4096), 0);
    ASSERT_TRUE(bass::BASS_MusicPlayEx(music, 0, 4, 1));
    EXPECT_EQ(bass::BASS_ChannelIsActive(music), bass::BASS_ACTIVE_PLAYING);
    EXPECT_GT(RenderPeak(8192), 1000);
    bass::BASS_ChannelPause(music);
    EXPECT_EQ(bass::BASS_ChannelIsActive(music), bass::BASS_ACTIVE_PAUSED);
    EXPECT_EQ(RenderPeak(4096), 0);
    bass::BASS_ChannelResume(music);
    // In BASS, -1 for the rate and -101 for the panning mean "leave as it is", so only the volume
    // changes, to 0. The module is playing again by now, so the silence comes from the volume and
    // not from the pause.
    bass::BASS_ChannelSetAttributes(music, -1, 0, -101);
    EXPECT_EQ(RenderPeak(4096), 0);
    EXPECT_TRUE(bass::BASS_MusicFree(music));
    // The handle is dead after the first call, so freeing it again must report failure.
    EXPECT_FALSE(bass::BASS_MusicFree(music));
    EXPECT_EQ(bass::BASS_MusicLoad(0, ToneOgg().c_str(), 0, 0, 0, 0), 0u);
    bass::BASS_Free();
}

TEST_F(MusicTest, ModuleWithoutLoopEnds) {
    const std::string path = MakeTempDir() + "/song.mod";
    WriteFileBytes(path, kandrel::test::TrackerModule(1));
    ASSERT_TRUE(bass::BASS_Init(1, 44100, 0, &kWindow, nullptr));
    bass::HMUSIC music = bass::BASS_MusicLoad(0, path.c_str(), 0, 0, 0, 0);
    ASSERT_NE(music, 0u);
    // The flags are 0 here, where the test above passes 4, so the module must stop at its end.
    bass::BASS_MusicPlayEx(music, 0, 0, 1);
    RenderPeak(44100 * 8);  // one pattern at the default speed lasts about 5 seconds
    EXPECT_EQ(bass::BASS_ChannelIsActive(music), bass::BASS_ACTIVE_STOPPED);
    bass::BASS_Free();
}

TEST_F(MusicTest, OggStreamPlaysOnceOrLoops) {
    ASSERT_TRUE(bass::BASS_Init(1, 44100, 0, &kWindow, nullptr));
    bass::HSTREAM stream = bass::BASS_StreamCreateFile(0, ToneOgg().c_str(), 0, 0, 0);
    ASSERT_NE(stream, 0u);
    ASSERT_TRUE(bass::BASS_StreamPlay(stream, 1, 0));
    // The tone lasts about 11025 output frames, so these 4096 fall well inside it.
    EXPECT_GT(RenderPeak(4096), 8000);
    RenderPeak(44100);  // past its quarter second
    EXPECT_EQ(bass::BASS_ChannelIsActive(stream), bass::BASS_ACTIVE_STOPPED);

    bass::BASS_StreamPlay(stream, 1, bass::BASS_SAMPLE_LOOP);
    // The same length that ended the single play above must leave a looping stream active.
    RenderPeak(44100);
    EXPECT_EQ(bass::BASS_ChannelIsActive(stream), bass::BASS_ACTIVE_PLAYING);
    EXPECT_GT(RenderPeak(4096), 8000);
    // The global stream volume scales it.
    bass::BASS_SetConfig(bass::BASS_CONFIG_GVOL_STREAM, 0);
    EXPECT_EQ(RenderPeak(4096), 0);
    // The setting is global and not tied to this stream, so it is put back before other tests play
    // streams.
    bass::BASS_SetConfig(bass::BASS_CONFIG_GVOL_STREAM, 100);
    EXPECT_TRUE(bass::BASS_StreamFree(stream));
    EXPECT_EQ(bass::BASS_StreamCreateFile(0, (DataDir() + "/audio/missing.ogg").c_str(), 0, 0, 0), 0u);
    bass::BASS_Free();
}

TEST_F(MusicTest, SamplesAndSongsOfTheSecondLibrary) {
    ASSERT_TRUE(fmod::FSOUND_Init(44100, 64, 2));
    fmod::FSOUND_SAMPLE* sample = fmod::FSOUND_Sample_Load(fmod::FSOUND_FREE, ToneOgg().c_str(), 0, 0);
    ASSERT_NE(sample, nullptr);
    const unsigned mode = fmod::FSOUND_Sample_GetMode(sample);
    EXPECT_TRUE(mode & fmod::FSOUND_MONO);
    EXPECT_FALSE(mode & fmod::FSOUND_8BITS);
    int rate = 0;
    // Null is passed for each default that is not wanted.
    fmod::FSOUND_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    EXPECT_EQ(rate, 22050);
    EXPECT_NEAR(fmod::FSOUND_Sample_GetLength(sample), 22050 / 4, 2);
    // Asking for a given channel returns that same number, which the later calls use to reach the
    // sound.
    EXPECT_EQ(fmod::FSOUND_PlaySound(5, sample), 5);
    EXPECT_TRUE(fmod::FSOUND_IsPlaying(5));
    EXPECT_GT(RenderPeak(4096), 8000);
    fmod::FSOUND_SetVolume(5, 0);
    // Only 6144 of the tone's roughly 11025 output frames have been rendered after this, so the
    // silence is due to the volume and not to the tone's end.
    EXPECT_EQ(RenderPeak(2048), 0);
    fmod::FSOUND_StopSound(5);
    EXPECT_FALSE(fmod::FSOUND_IsPlaying(5));
    fmod::FSOUND_Sample_Free(sample);

    const std::string path = MakeTempDir() + "/song.mod";
    WriteFileBytes(path, kandrel::test::TrackerModule());
    fmod::FMUSIC_MODULE* song = fmod::FMUSIC_LoadSong(path.c_str());
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(fmod::FMUSIC_IsPlaying(song));
    fmod::FMUSIC_PlaySong(song);
    EXPECT_TRUE(fmod::FMUSIC_IsPlaying(song));
    EXPECT_GT(RenderPeak(8192), 1000);
    EXPECT_TRUE(fmod::FMUSIC_FreeSong(song));
    fmod::FSOUND_Close();
}

TEST_F(MusicTest, LoopPointsRepeatTheTail) {
    // Four mono samples at 44100 Hz match the output rate, so one sample becomes one output frame
    // and the values can be compared exactly.
    fmod::FSOUND_SAMPLE* s = fmod::FSOUND_Sample_Alloc(
        fmod::FSOUND_FREE, 4, fmod::FSOUND_16BITS | fmod::FSOUND_MONO, 44100, 255, 128, 0);
    ASSERT_NE(s, nullptr);
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    ASSERT_TRUE(fmod::FSOUND_Sample_Lock(s, 0, 8, &p1, &p2, &n1, &n2));
    // Offset and length are in bytes: 2 + 8 passes the end of the 8-byte sample, so the lock is
    // refused. The copy below still uses p1 from the first lock, so a refused call must leave it
    // alone.
    EXPECT_FALSE(fmod::FSOUND_Sample_Lock(s, 2, 8, &p1, &p2, &n1, &n2));
    const int16_t data[] = {1000, 2000, 3000, 4000};
    std::memcpy(p1, data, 8);
    fmod::FSOUND_Sample_Unlock(s, p1, p2, n1, n2);
    // Loop points count samples and include both ends: 2 to 3 repeats 3000 and 4000 after the
    // first full pass.
    fmod::FSOUND_Sample_SetLoopPoints(s, 2, 3);
    ASSERT_TRUE(fmod::FSOUND_Init(44100, 64, 2));
    fmod::FSOUND_PlaySound(0, s);
    fmod::FSOUND_SetLoopMode(0, fmod::FSOUND_LOOP_NORMAL);
    std::vector<int16_t> out(16);
    RenderAudio(out.data(), 8);
    const int16_t expected[] = {1000, 2000, 3000, 4000, 3000, 4000, 3000, 4000};
    // Even elements are the left channel.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[2 * i], expected[i]) << i;
    fmod::FSOUND_Sample_Free(s);
    // Nothing stopped the channel by hand: freeing a sample also ends the sound that plays it.
    EXPECT_FALSE(fmod::FSOUND_IsPlaying(0));
    fmod::FSOUND_Close();
}

TEST_F(MusicTest, LibrariesAreFoundByNameAndCanBeReplaced) {
    // The name is matched without regard to case; further down the same library is asked for in
    // lower case.
    LibraryHandle bassModule = LoadLibraryModule("BASS.DLL");
    ASSERT_NE(bassModule, nullptr);
    EXPECT_EQ(FindLibraryEntry(bassModule, "BASS_ChannelIsActive"),
              reinterpret_cast<void*>(bass::BASS_ChannelIsActive));
    EXPECT_EQ(FindLibraryEntry(bassModule, "BASS_SetGlobalVolumes"), nullptr);
    FreeLibraryModule(bassModule);
    LibraryHandle fmodModule = LoadLibraryModule("fmod.dll");
    // This is the decorated 32-bit stdcall form, a leading underscore and the argument size in
    // bytes after the @; it must lead to the same function as the plain name.
    EXPECT_EQ(FindLibraryEntry(fmodModule, "_FMUSIC_IsPlaying@4"),
              reinterpret_cast<void*>(fmod::FMUSIC_IsPlaying));
    FreeLibraryModule(fmodModule);
    EXPECT_EQ(LoadLibraryModule("nothing.dll"), nullptr);

    // Static storage lets the lambda use the marker without capturing it.
    static int marker;
    OverrideLibrary("bass.dll",
                    [](const std::string& entry) -> void* { return entry == "X" ? &marker : nullptr; });
    bassModule = LoadLibraryModule("bass.dll");
    EXPECT_EQ(FindLibraryEntry(bassModule, "X"), &marker);
    // An override replaces the library as a whole: names it does not know are not looked up in the
    // built-in one.
    EXPECT_EQ(FindLibraryEntry(bassModule, "BASS_Init"), nullptr);
    FreeLibraryModule(bassModule);
    // Null removes the override. Without this, later lookups in the same process would still get
    // the replacement.
    OverrideLibrary("bass.dll", nullptr);
    bassModule = LoadLibraryModule("bass.dll");
    EXPECT_NE(FindLibraryEntry(bassModule, "BASS_Init"), nullptr);
    FreeLibraryModule(bassModule);
}

}  // namespace

namespace {

// MPEG-1 layer III frames with empty side information decode to silence.
TEST_F(MusicTest, Mp3DecoderOpensFramesAndReadsThemOut) {
    // A frame is 144 * 128000 / 44100 = 417.96 bytes, cut to 417 when there is no padding. With
    // another length the next header would not be where the decoder expects it.
    std::string frame(417, '\0');
    frame[0] = static_cast<char>(0xFF);
    frame[1] = static_cast<char>(0xFB);  // MPEG-1, layer III, no CRC
    frame[2] = static_cast<char>(0x90);  // 128 kbit/s, 44100 Hz, no padding
    frame[3] = static_cast<char>(0x00);  // stereo
    std::string file;
    for (int i = 0; i < 20; ++i) file += frame;
    const std::string path = MakeTempDir() + "/quiet.mp3";
    WriteFileBytes(path, file);
    auto decoder = OpenMp3Decoder(path);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->Channels(), 2);
    EXPECT_EQ(decoder->Rate(), 44100u);
    std::vector<int16_t> pcm(8192);
    long total = 0;
    for (long got; (got = decoder->Read(pcm.data(), 16384)) > 0;) total += got;
    // Four bytes make one stereo frame. Twenty MP3 frames of 1152 hold 23040, so asking for more
    // than 11520 leaves room for frames the decoder does not return.
    EXPECT_GT(total / 4, 1152 * 10);
    EXPECT_EQ(OpenMp3Decoder(DataDir() + "/audio/README.md"), nullptr);
}

// A stream's rate sets how much is decoded per rendered frame: rates beyond what sound effects
// accept are refused when the track opens.
TEST_F(MusicTest, StreamsRefuseSampleRatesOutsideTheEffectsRange) {
    const std::string dir = MakeTempDir("rates");
    const int16_t samples[4] = {1, 2, 3, 4};
    struct Case {
        uint32_t rate;
        bool opens;
    } cases[] = {{8000, true},        {100000, true}, {100, true},         {100001, false},
                 {1400000000, false}, {99, false},    {0xFFFFFFFFu, false}};
    // Both limits are inclusive: 100 and 100000 open, 99 and 100001 do not. The largest value
    // would be -1 as a signed 32-bit number, and it must be refused as well.
    for (const Case& c : cases) {
        const std::string path = dir + "/r" + std::to_string(c.rate) + ".wav";
        WriteFileBytes(path, WavFileBytes(1, c.rate, 16, "", samples, sizeof samples));
        EXPECT_EQ(StreamTrack::Open(path) != nullptr, c.opens) << c.rate;
    }
}

}  // namespace
