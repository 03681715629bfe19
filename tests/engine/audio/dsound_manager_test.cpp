/*
 * Exercises the sound manager end to end on a headless backend: it loads WAV, Ogg, AU and FMOD
 * samples into numbered slots, plays instances made from them and checks the cache of decoded
 * files. The shared fixture gives its tests a temp directory as current folder, a cache folder
 * beneath it and a virtual clock, and builds the manager last. Tests write small files there, load
 * them, then read the slot's buffer or mixed frames back. Folders and clock source are
 * process-wide, so tear-down has to put them back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "engine/audio/DSoundManager.h"
#include "platform/dsound/audio_device.h"
#include "platform/system/clock.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "support/audio_fixtures.h"
#include "support/restored.h"
#include "support/test_env.h"

namespace {

using namespace kandrel::test;
using Plinth::DSoundInstance;
using Plinth::DSoundManager;

// Only the address is used, as a window handle. A non-null window is what makes the manager ready;
// SoundOffAcceptsEverythingSilently passes null to get the opposite.
int kWindow;

class SoundManagerTest : public ::testing::Test {
protected:
    // The order counts: backend, clock and folders are in place before the manager is constructed,
    // and both old folders are saved before they are replaced so that TearDown can restore them.
    void SetUp() override {
        platform::SetAudioBackend(platform::AudioBackend::Headless);
        platform::SetClockSource(&clock_);
        dir_ = MakeTempDir("sounds");
        previousFolder_ = platform::CurrentFolder();
        platform::SetCurrentFolder(dir_);
        previousCacheFolder_ = DSoundManager::AppDataFolder();
        DSoundManager::SetAppDataFolder(dir_ + "/appdata/");
        manager_ = std::make_unique<DSoundManager>(&kWindow, false);
        ASSERT_TRUE(manager_->IsReady());
    }
    void TearDown() override {
        // The manager goes first, while the clock and folders it was built with are still set. The
        // clock source must be cleared before the fixture ends, because it points at the member
        // clock_.
        manager_.reset();
        platform::SetCurrentFolder(previousFolder_);
        DSoundManager::SetAppDataFolder(previousCacheFolder_);
        platform::SetClockSource(nullptr);
    }

    // Mixes the manager's playing buffers for some frames.
    void Play(uint32_t frames) {
        // Two values per frame, left and right, starting at zero. The mixed sound is thrown away;
        // the call matters because it moves the play positions forward.
        std::vector<int32_t> acc(frames * 2);
        manager_->Sound()->MixInto(acc.data(), frames);
    }

    // Copies the whole of a slot's source buffer. The bytes are copied out before Unlock, since
    // the pointer holds only while the buffer is locked. A slot without a buffer must not be
    // passed, as b is used unchecked.
    std::vector<uint8_t> SlotData(int id) {
        platform::SoundBuffer* b = manager_->SourceBuffer(id);
        void* p = nullptr;
        uint32_t n = 0;
        EXPECT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, platform::DSBLOCK_ENTIREBUFFER), platform::DS_OK);
        std::vector<uint8_t> out(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
        b->Unlock(p, n, nullptr, 0);
        return out;
    }

    platform::WaveFormat SlotFormat(int id) {
        platform::WaveFormat f;
        manager_->SourceBuffer(id)->GetFormat(&f);
        return f;
    }

    int32_t BufferVolume(Plinth::SoundInstance* instance) {
        // Starts at 1, outside the DirectSound range of -10000 to 0, so a GetVolume that wrote
        // nothing could not pass for a real volume.
        int32_t v = 1;
        static_cast<DSoundInstance*>(instance)->Buffer()->GetVolume(&v);
        return v;
    }

    platform::VirtualClock clock_;
    std::string dir_;
    std::string previousFolder_;
    std::string previousCacheFolder_;
    std::unique_ptr<DSoundManager> manager_;
};

TEST(SoundVolumeTest, Formula) {
    // The curve is not plain 20*log10: half volume gives -605 hundredths of a decibel, where that
    // formula would give -602. The neighbours 0.0431 and 0.043 pin the cut-off, one at -2000 and
    // the other dropping straight to the silent -10000. Products above 1 stay at 0 and negative
    // ones are silent.
    struct Case {
        double product;
        int32_t hundredths;
    } cases[] = {{1.0, 0},        {0.5, -605}, {0.0, -10000}, {0.0431, -2000},
                 {0.043, -10000}, {2.0, 0},    {-1.0, -10000}};
    for (const Case& c : cases)
        EXPECT_EQ(Plinth::SoundVolumeToDirectSound(c.product), c.hundredths) << c.product;
}

TEST(MuLawTest, Values) {
    // The top bit of a code is its sign, set for positive, so 0x80 and 0x00 are the extremes 32124
    // and -32124. Zero has two codes, 0xFF and 0x7F.
    struct Case {
        uint8_t code;
        int16_t sample;
    } cases[] = {{0xFF, 0},    {0x7F, 0},        {0x80, 32124},    {0x00, -32124}, {0xF0, 120},
                 {0x70, -120}, {0x81, 4 * 7648}, {0xA0, 4 * 1952}, {0xEF, 4 * 32}};
    for (const Case& c : cases) EXPECT_EQ(Plinth::MuLawToPcm16(c.code), c.sample) << int(c.code);
}

TEST(SoundCachePathTest, RelativeNamesOnly) {
    // This is a plain TEST with no TearDown to put the app data folder back, so the getter and
    // setter are handed to a local object instead.
    const Restored cache_folder(&DSoundManager::AppDataFolder, &DSoundManager::SetAppDataFolder);
    const std::string folder = MakeTempDir("appdata") + "/";
    DSoundManager::SetAppDataFolder(folder);
    // The folder is joined as it stands, so it has to end in a separator. The name keeps its own
    // backslashes after "cached\\".
    EXPECT_EQ(DSoundManager::CachePathFor("sounds\\click"), folder + "cached\\sounds\\click.wav");
    EXPECT_EQ(DSoundManager::CachePathFor("abc"), folder + "cached\\abc.wav");
    // An empty path means "do not cache". Refused here are a name under three characters, a
    // leading separator of either kind, a drive colon, and ".." at the start or further in.
    for (const char* name : {"ab", "\\sounds\\x", "/sounds/x", "c:sounds", "../x/y", "sounds\\..\\..\\x"})
        EXPECT_EQ(DSoundManager::CachePathFor(name), "") << name;
    // Sixteen folder levels and 255 bytes are the most a cached name has.
    std::string deep = "s";
    // Sixteen "d/" prefixes make a name of only 33 bytes, so it is the level count and not the
    // length that refuses the next one.
    for (int i = 0; i < 16; ++i) deep = "d/" + deep;
    EXPECT_NE(DSoundManager::CachePathFor(deep), "");
    EXPECT_EQ(DSoundManager::CachePathFor("d/" + deep), "");
    EXPECT_NE(DSoundManager::CachePathFor(std::string(255, 'n')), "");
    EXPECT_EQ(DSoundManager::CachePathFor(std::string(256, 'n')), "");
}

TEST_F(SoundManagerTest, WavChunkTable) {
    // The arguments are format tag, channels, rate and bits. With two 8-bit channels, the six data
    // bytes are three frames.
    const std::string fmt = RiffChunk("fmt ", FmtBody(1, 2, 11025, 8));
    const std::string data = RiffChunk("data", "\x01\x02\x03\x04\x05\x06");
    // The rows differ in one thing each. A three-byte LIST body is odd, so finding the next chunk
    // depends on stepping over its pad byte. The "data past the end" row loses its last two bytes,
    // leaving a chunk that claims six bytes with four present.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"plain", WaveFile(fmt + data), true},
        {"odd chunk before data", WaveFile(RiffChunk("LIST", "abc") + fmt + data), true},
        {"no fmt", WaveFile(data), true},
        {"bad tag", WaveFile(RiffChunk("fmt ", FmtBody(3, 1, 11025, 16)) + data), false},
        {"no data", WaveFile(fmt), false},
        {"not riff", "RIFX" + WaveFile(fmt + data).substr(4), false},
        {"data past the end", WaveFile(fmt + data).substr(0, WaveFile(fmt + data).size() - 2), false},
        {"three channels", WaveFile(RiffChunk("fmt ", FmtBody(1, 3, 11025, 16)) + data), false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        // The same file and slot are reused for the rows, so only the return value is checked
        // here; the contents are checked below after a new load.
        WriteFileBytes(dir_ + "/x.wav", c.bytes);
        EXPECT_EQ(manager_->LoadWavFile(3, "x.wav"), c.loads) << c.name;
    }
    WriteFileBytes(dir_ + "/x.wav", WaveFile(RiffChunk("LIST", "abc") + fmt + data));
    ASSERT_TRUE(manager_->LoadWavFile(3, "x.wav"));
    EXPECT_EQ(SlotData(3), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(manager_->DataSize(3), 6u);
    EXPECT_EQ(SlotFormat(3).channels, 2);
    EXPECT_EQ(SlotFormat(3).bitsPerSample, 8);

    // With no format chunk the loader assumes 22050 Hz, mono, 16 bits.
    WriteFileBytes(dir_ + "/x.wav", WaveFile(data));
    ASSERT_TRUE(manager_->LoadWavFile(3, "x.wav"));
    EXPECT_EQ(SlotFormat(3).channels, 1);
    EXPECT_EQ(SlotFormat(3).samplesPerSec, 22050u);
    EXPECT_EQ(SlotFormat(3).bitsPerSample, 16);
}

TEST_F(SoundManagerTest, SlotIdsAndFindOrLoad) {
    WriteFileBytes(dir_ + "/a.wav", SineWave(22050, 100));
    WriteFileBytes(dir_ + "/b.wav", SineWave(22050, 100));
    // Slot ids run from 0 to 255. The file a.wav exists, so it is the id alone that makes these
    // loads fail.
    EXPECT_FALSE(manager_->LoadSound(256, "a"));
    EXPECT_FALSE(manager_->LoadSound(-1, "a"));
    EXPECT_EQ(manager_->CreateInstance(256), nullptr);
    EXPECT_EQ(manager_->CreateInstance(-1), nullptr);
    EXPECT_FALSE(manager_->SetSoundDefaultVolume(256, 1.0));
    EXPECT_FALSE(manager_->SetSoundDefaultPan(256, 0));

    // Slots are handed out from the top down, and asking for a loaded name again returns the slot
    // it already has.
    EXPECT_EQ(manager_->FindOrLoadSound("a"), 255);
    EXPECT_EQ(manager_->FindOrLoadSound("a"), 255);
    // A name that cannot be loaded leaves no trace, so asking again tries again.
    EXPECT_EQ(manager_->FindOrLoadSound("missing"), -1);
    // Slot 254 is the next one to be handed out, so a name left behind there would show; "b" then
    // gets that same slot.
    EXPECT_EQ(manager_->FileName(254), "");
    EXPECT_EQ(manager_->FindOrLoadSound("missing"), -1);
    EXPECT_EQ(manager_->FindOrLoadSound("b"), 254);
    EXPECT_FALSE(manager_->LoadSound(7, "missing"));
    EXPECT_EQ(manager_->FileName(7), "");
    EXPECT_EQ(manager_->SourceBuffer(7), nullptr);

    // Releasing frees the slot and forgets its name. "b" is still found at 254, while "a" has to
    // be loaded again and lands in 255, the highest free slot.
    manager_->ReleaseSound(255);
    EXPECT_EQ(manager_->SourceBuffer(255), nullptr);
    EXPECT_EQ(manager_->FindOrLoadSound("b"), 254);
    EXPECT_EQ(manager_->FindOrLoadSound("a"), 255);
}

TEST_F(SoundManagerTest, InstanceVolumePanAndPitch) {
    WriteFileBytes(dir_ + "/a.wav", SineWave(22050, 100));
    const int id = manager_->FindOrLoadSound("a");
    // Slot defaults are handed to instances created afterwards, so they are set before
    // CreateInstance. The new instance starts at 0.5, which is -605.
    manager_->SetSoundDefaultVolume(id, 0.5);
    manager_->SetSoundDefaultPan(id, -300);
    Plinth::SoundInstance* instance = manager_->CreateInstance(id);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(BufferVolume(instance), -605);
    // Pans add up: the slot's -300 plus the instance's 100 gives -200 on the buffer.
    instance->SetPan(100);
    int32_t pan = 0;
    static_cast<DSoundInstance*>(instance)->Buffer()->GetPan(&pan);
    EXPECT_EQ(pan, -200);
    // Volumes multiply: 2.0 times the default 0.5 is 1.0, which is 0 hundredths. GetVolume still
    // answers the instance's own 2.0, not the product.
    instance->SetVolume(2.0);
    EXPECT_EQ(BufferVolume(instance), 0);
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 2.0);
    // The manager's volume is a further factor and reaches instances that already exist, without
    // another call on them.
    manager_->SetVolume(0.0);
    EXPECT_EQ(BufferVolume(instance), -10000);
    manager_->SetVolume(1.0);
    instance->SetVolume(1.0);
    // Replaces the 0.5 taken from the slot, for this instance. Otherwise volume 1.0 would still
    // give -605.
    instance->SetDefaultVolume(1.0);
    EXPECT_EQ(BufferVolume(instance), 0);

    // Steps are semitones, rate * 2^(steps/12), counted from the slot's own 22050 Hz and not from
    // the previous shift: 12 gives 44100, and -12 straight after gives 11024, not 22050. The
    // result is held between 100 and 100000, so 36 steps, which would be 176400, stops at the
    // upper end.
    struct Case {
        double steps;
        uint32_t frequency;
    } pitches[] = {{0, 22050}, {12, 44100}, {-12, 11024}, {1, 23361}, {24, 88200}, {36, 100000}, {-200, 100}};
    for (const Case& c : pitches) {
        instance->ShiftPitch(c.steps);
        uint32_t f = 0;
        static_cast<DSoundInstance*>(instance)->Buffer()->GetFrequency(&f);
        EXPECT_EQ(f, c.frequency) << c.steps;
    }
}

TEST_F(SoundManagerTest, ThirtyTwoInstancesAndReclaim) {
    // 2205 frames at 22050 Hz last a tenth of a second, which is 4410 frames of 44100 Hz output.
    WriteFileBytes(dir_ + "/a.wav", SineWave(22050, 2205));
    const int id = manager_->FindOrLoadSound("a");
    std::vector<Plinth::SoundInstance*> all;
    for (int i = 0; i < 32; ++i) {
        Plinth::SoundInstance* instance = manager_->CreateInstance(id);
        ASSERT_NE(instance, nullptr) << i;
        // Looping and without auto-discard, so none of the 32 places can come free by itself
        // during the test.
        EXPECT_TRUE(instance->Start(true, false));
        all.push_back(instance);
    }
    EXPECT_EQ(manager_->CreateInstance(id), nullptr);
    EXPECT_TRUE(all[5]->IsSounding());

    // A discarded instance gives its place up.
    all[5]->Discard();
    EXPECT_FALSE(all[5]->IsSounding());
    // Takes the place just given up, which fills all 32 again; the call after it proves that.
    Plinth::SoundInstance* next = manager_->CreateInstance(id);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(manager_->CreateInstance(id), nullptr);

    // An effect started to discard itself is reclaimed once it has played out.
    next->Start(false, true);
    // Auto-discard takes effect when the sound ends, not when it starts, so until then the place
    // stays taken.
    EXPECT_FALSE(next->IsDiscarded());
    EXPECT_EQ(manager_->CreateInstance(id), nullptr);
    Play(4410);  // twice its length after resampling
    EXPECT_FALSE(next->IsSounding());
    // This new instance takes the place of next, so next must not be used from here on, and the
    // manager is full once more.
    EXPECT_NE(manager_->CreateInstance(id), nullptr);

    // Halting everything keeps auto-discard, so halted effects are still reclaimed.
    Plinth::SoundInstance* a = all[0];
    a->Start(false, true);
    manager_->HaltAllInstances();
    EXPECT_FALSE(a->IsSounding());
    // Moves the virtual clock just over a second; no real time passes.
    clock_.AdvanceMs(1001);
    EXPECT_NE(manager_->CreateInstance(id), nullptr);  // takes a's place
}

// An effect the caller halts itself is the caller's again: it is no longer reclaimed.
TEST_F(SoundManagerTest, AHaltedInstanceIsNotReclaimed) {
    WriteFileBytes(dir_ + "/a.wav", SineWave(22050, 2205));
    const int id = manager_->FindOrLoadSound("a");
    std::vector<Plinth::SoundInstance*> all;
    // None of these is started yet, and idle instances keep their places too: only an auto-discard
    // or an explicit Discard gives one up.
    for (int i = 0; i < 32; ++i) all.push_back(manager_->CreateInstance(id));
    ASSERT_NE(all.back(), nullptr);
    all[3]->Start(false, true);
    all[3]->Halt();
    // Both the play-out length and the clock advance that go with reclaiming in the test above are
    // spent here, so a null from CreateInstance shows that Halt cancelled the auto-discard.
    Play(4410);
    clock_.AdvanceMs(1001);
    EXPECT_FALSE(all[3]->IsDiscarded());
    EXPECT_EQ(manager_->CreateInstance(id), nullptr);
    EXPECT_TRUE(all[3]->Start(false, false));  // still the caller's to use
}

TEST_F(SoundManagerTest, DuplicatesPlayTheSlotDataIndependently) {
    // Mono at 44100 Hz and at a constant level, so samples reach the mix without a change of rate
    // and the expected values can be read straight off.
    WriteFileBytes(dir_ + "/a.wav", WaveFile(RiffChunk("fmt ", FmtBody(1, 1, 44100, 16)) +
                                             RiffChunk("data", Pcm16({1000, 1000, 1000, 1000}))));
    const int id = manager_->FindOrLoadSound("a");
    Plinth::SoundInstance* left = manager_->CreateInstance(id);
    Plinth::SoundInstance* right = manager_->CreateInstance(id);
    // Full pan to either side silences the other channel. acc[0] therefore comes from left alone,
    // at 1000, and acc[1] from right alone, at about 10^(-6.05/20) = 0.498 of that.
    left->SetPan(-10000);
    right->SetPan(10000);
    right->SetVolume(0.5);
    left->Start(false, false);
    right->Start(false, false);
    std::vector<int32_t> acc(4);
    manager_->Sound()->MixInto(acc.data(), 2);
    EXPECT_EQ(acc[0], 1000);
    EXPECT_NEAR(acc[1], 1000 * 0.4988, 2);  // -605 hundredths of a dB
}

TEST_F(SoundManagerTest, SystemWaveVolumeIsTheFinalGain) {
    manager_->SetSystemWaveVolume(0.5);
    // Half of 65535 is 32767.5, stored as 32767. Reading it back gives slightly less than 0.5,
    // hence the tolerance.
    EXPECT_EQ(platform::GetWaveOutVolume(), 32767u);
    EXPECT_NEAR(manager_->GetSystemWaveVolume(), 0.5, 1e-4);
    // Negative volumes are held at 0. The last call raises the process-wide volume to full again.
    manager_->SetSystemWaveVolume(-3.0);
    EXPECT_EQ(manager_->GetSystemWaveVolume(), 0.0);
    manager_->SetSystemWaveVolume(1.0);
    EXPECT_EQ(manager_->GetSystemWaveVolume(), 1.0);
}

TEST_F(SoundManagerTest, SoundOffAcceptsEverythingSilently) {
    // Without a window the manager is not ready, yet loading any name succeeds and instances are
    // still given out, so callers need no special case for sound being off.
    DSoundManager off(nullptr, false);
    EXPECT_FALSE(off.IsReady());
    EXPECT_TRUE(off.LoadSound(3, "anything"));
    Plinth::SoundInstance* instance = off.CreateInstance(3);
    ASSERT_NE(instance, nullptr);
    // Start answers false but still honours auto-discard: nothing will ever play out, so the
    // instance counts as discarded at once.
    EXPECT_FALSE(instance->Start(false, true));
    EXPECT_FALSE(instance->IsSounding());
    instance->ShiftPitch(3);
    instance->SetVolume(0.3);
    EXPECT_TRUE(instance->IsDiscarded());
    off.SetCooperativeWindow(&kWindow, true);
}

TEST_F(SoundManagerTest, AuFiles) {
    // Builds an AU file: the magic and five big-endian words make 24 bytes, with the rate fixed at
    // 8000. A larger offset is filled with zeros, so 28 leaves four bytes of annotation. An offset
    // below 24 would cut the header short.
    auto au = [](uint32_t offset, uint32_t size, uint32_t encoding, uint32_t channels,
                 const std::string& data) {
        std::string out = ".snd";
        for (uint32_t v : {offset, size, encoding, 8000u, channels}) {
            for (int shift = 24; shift >= 0; shift -= 8)
                out.push_back(static_cast<char>((v >> shift) & 0xFF));
        }
        out.resize(offset, '\0');
        return out + data;
    };
    // The explicit length keeps the zero byte inside the string. Four mu-law codes become four
    // 16-bit samples, eight bytes in the slot.
    WriteFileBytes(dir_ + "/mu.au", au(28, 4, 1, 1, std::string("\xFF\x80\x00\xF0", 4)));
    ASSERT_TRUE(manager_->LoadAuFile(1, "mu.au"));
    EXPECT_EQ(SlotFormat(1).bitsPerSample, 16);
    const std::vector<uint8_t> mu = SlotData(1);
    // Joins the low byte and then the high byte of each sample; the cast restores the sign.
    const auto at = [&](int i) { return static_cast<int16_t>(mu[2 * i] | (mu[2 * i + 1] << 8)); };
    EXPECT_EQ(at(0), 0);
    EXPECT_EQ(at(1), 32124);
    EXPECT_EQ(at(2), -32124);
    EXPECT_EQ(at(3), 120);

    // Signed 8-bit data lands in the unsigned buffer with its sign bit flipped; an unknown size
    // means the rest of the file.
    WriteFileBytes(dir_ + "/lin.au", au(24, 0xFFFFFFFFu, 2, 2, std::string("\x00\x7F\x80\xFF", 4)));
    ASSERT_TRUE(manager_->LoadAuFile(1, "lin.au"));
    EXPECT_EQ(SlotData(1), (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x7F}));
    EXPECT_EQ(SlotFormat(1).channels, 2);
    EXPECT_EQ(SlotFormat(1).bitsPerSample, 8);

    // The third row is built with offset 24 and then patched to 0x1000, or 4096, far beyond its 28
    // bytes. Patching is needed because au() would otherwise pad the file out to that offset.
    struct Case {
        const char* name;
        std::string bytes;
    } bad[] = {
        {"size past the end", au(24, 100, 2, 1, "abcd")},
        {"encoding 3", au(24, 4, 3, 1, "abcd")},
        {"offset past the end", au(24, 4, 2, 1, "abcd").replace(4, 4, std::string("\0\0\x10\0", 4))},
        {"no channels", au(24, 4, 2, 0, "abcd")},
        {"not au", "RIFF" + au(24, 4, 2, 1, "abcd").substr(4)},
    };
    for (const Case& c : bad) {
        WriteFileBytes(dir_ + "/bad.au", c.bytes);
        EXPECT_FALSE(manager_->LoadAuFile(2, "bad.au")) << c.name;
    }

    // LoadSound falls back to the AU file and caches it.
    platform::CreateDirectory(dir_ + "/fx");
    WriteFileBytes(dir_ + "/fx/beep.au", au(24, 4, 2, 1, "abcd"));
    EXPECT_TRUE(manager_->LoadSound(9, "fx/beep"));
    EXPECT_TRUE(platform::FileExists(dir_ + "/appdata/cached/fx/beep.wav"));

    // A name deeper than any real one makes no cache folders.
    std::string deep = "beep";
    // Three hundred levels, against the sixteen a cached name may have. Not even the first folder
    // "d" may appear.
    for (int i = 0; i < 300; ++i) deep = "d/" + deep;
    EXPECT_FALSE(manager_->LoadSound(10, deep));
    EXPECT_FALSE(platform::FileExists(dir_ + "/appdata/cached/d"));
}

// Adds an Ogg source with no WAV beside it, so loading "sounds/boom" has to decode and then write
// a cache file.
class SoundCacheTest : public SoundManagerTest {
protected:
    const std::string cacheFile() { return dir_ + "/appdata/cached/sounds/boom.wav"; }
    void SetUp() override {
        SoundManagerTest::SetUp();
        platform::CreateDirectory(dir_ + "/sounds");
        WriteFileBytes(dir_ + "/sounds/boom.ogg", ReadFileBytes(DataDir() + "/audio/tone.ogg"));
    }
    // Puts a marker into the cache's samples, keeping its header, so a load from the cache shows.
    void MarkCache() {
        // The cache ends with its data chunk, so the last two bytes are samples and the sizes and
        // stored write time stay valid.
        std::string bytes = ReadFileBytes(cacheFile());
        bytes[bytes.size() - 1] = 0x55;
        bytes[bytes.size() - 2] = 0x44;
        WriteFileBytes(cacheFile(), bytes);
    }
    bool SlotHasMarker(int id) {
        auto data = SlotData(id);
        return data[data.size() - 1] == 0x55 && data[data.size() - 2] == 0x44;
    }
};

TEST_F(SoundCacheTest, DecodesOnceThenUsesTheCacheUntilTheSourceChanges) {
    ASSERT_TRUE(manager_->LoadSound(1, "sounds/boom"));
    EXPECT_EQ(SlotFormat(1).samplesPerSec, 22050u);
    EXPECT_EQ(SlotFormat(1).channels, 1);
    const uint32_t size = manager_->DataSize(1);
    // The tone lasts a quarter of a second: 5512 mono frames of two bytes are 11024 bytes, give or
    // take two frames.
    EXPECT_NEAR(size, 22050 / 4 * 2, 4);

    // The cache layout, with the odd "dep " chunk padded.
    const std::string cache = ReadFileBytes(cacheFile());
    const std::string source = "sounds/boom.ogg";
    // With the 15-byte source name: 36 bytes of RIFF and fmt, 8 of "dep " header, 2 more, the name
    // from 46, an 8-byte write time from 61, one pad byte at 69, then the data header at 70 and
    // samples from 78. That is 62 + 15 + 1 before the samples.
    ASSERT_EQ(cache.size(), 62 + source.size() + 1 + size);
    EXPECT_EQ(cache.substr(0, 4), "RIFF");
    EXPECT_EQ(static_cast<uint8_t>(cache[4]) | (static_cast<uint8_t>(cache[5]) << 8),
              (cache.size() - 8) & 0xFFFF);
    EXPECT_EQ(cache.substr(36, 4), "dep ");
    // The chunk's size is 2 + 15 + 8 = 25. It leaves out the pad byte that this odd size calls
    // for.
    EXPECT_EQ(static_cast<uint8_t>(cache[40]), source.size() + 10);
    EXPECT_EQ(cache.substr(46, source.size()), source);
    EXPECT_EQ(cache.substr(46 + source.size() + 8 + 1, 4), "data");

    MarkCache();
    ASSERT_TRUE(manager_->LoadSound(1, "sounds/boom"));
    EXPECT_TRUE(SlotHasMarker(1));
    EXPECT_EQ(manager_->DataSize(1), size);

    // A new write time on the source makes the cache stale: decoded and written again.
    std::filesystem::last_write_time(
        dir_ + "/sounds/boom.ogg",
        std::filesystem::last_write_time(dir_ + "/sounds/boom.ogg") + std::chrono::seconds(5));
    ASSERT_TRUE(manager_->LoadSound(1, "sounds/boom"));
    EXPECT_FALSE(SlotHasMarker(1));
    // Everything must match the first cache except the eight write-time bytes after the name,
    // which are taken from the new file for the comparison.
    EXPECT_EQ(ReadFileBytes(cacheFile()), cache.substr(0, 46 + source.size()) +
                                              ReadFileBytes(cacheFile()).substr(46 + source.size(), 8) +
                                              cache.substr(54 + source.size()));
}

TEST_F(SoundCacheTest, AnUnpaddedCacheFromBeforeIsRebuilt) {
    ASSERT_TRUE(manager_->LoadSound(1, "sounds/boom"));
    std::string cache = ReadFileBytes(cacheFile());
    // 46 + 15 + 8 = 69, the pad byte after the write time.
    const size_t padAt = 46 + std::string("sounds/boom.ogg").size() + 8;
    ASSERT_EQ(cache[padAt], '\0');
    std::string old = cache;
    old.erase(padAt, 1);
    // The RIFF size drops by one along with the erased byte. The stored write time still matches
    // the source, so only the layout can cause the rebuild.
    old[4] = static_cast<char>(old[4] - 1);
    WriteFileBytes(cacheFile(), old);
    ASSERT_TRUE(manager_->LoadSound(1, "sounds/boom"));
    EXPECT_EQ(ReadFileBytes(cacheFile()), cache);
}

TEST_F(SoundCacheTest, WavFilesAreNotCachedAndNamesOutsideTheTreeAreNot) {
    WriteFileBytes(dir_ + "/sounds/click.wav", SineWave(22050, 100));
    ASSERT_TRUE(manager_->LoadSound(2, "sounds/click"));
    EXPECT_FALSE(platform::FileExists(dir_ + "/appdata/cached/sounds/click.wav"));
    // Leaves the temp directory and comes back in by its own name, reaching the same boom.ogg. The
    // load succeeds, but the ".." gives it no cache path.
    ASSERT_TRUE(manager_->LoadSound(3, "../" + dir_.substr(dir_.find_last_of('/') + 1) + "/sounds/boom"));
    EXPECT_FALSE(platform::FileExists(dir_ + "/appdata/cached/boom.wav"));
    EXPECT_FALSE(platform::FileExists(dir_ + "/appdata/sounds/boom.wav"));
}

TEST_F(SoundCacheTest, DamagedOggIsRefused) {
    std::string ogg = ReadFileBytes(DataDir() + "/audio/tone.ogg");
    WriteFileBytes(dir_ + "/sounds/cut.ogg", ogg.substr(0, 200));
    EXPECT_FALSE(manager_->LoadSound(4, "sounds/cut"));
    WriteFileBytes(dir_ + "/sounds/junk.ogg", std::string(500, 'x'));
    // Asks the Ogg loader directly, so no other format is tried. After both failures slot 4 still
    // has no buffer.
    EXPECT_FALSE(manager_->LoadOggFile(4, "sounds/junk.ogg"));
    EXPECT_EQ(manager_->SourceBuffer(4), nullptr);
}

}  // namespace

namespace {

// Ogg pages carry a CRC over the page with its CRC field zeroed.
uint32_t OggCrc(const std::string& page) {
    // Works from the top bit down, starting at 0 and without a final inversion, unlike the CRC-32
    // of zip files. A single byte 0x01 gives 0x04C11DB7.
    uint32_t crc = 0;
    for (unsigned char c : page) {
        crc ^= static_cast<uint32_t>(c) << 24;
        for (int i = 0; i < 8; ++i) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The tone with its last page's granule position (the stream's length) replaced.
std::string ToneWithLength(uint64_t granule) {
    std::string ogg = ReadFileBytes(DataDir() + "/audio/tone.ogg");
    // The last page runs to the end of the file. Its granule position is eight little-endian bytes
    // at offset 6, so 1000 is written as E8 03 and six zeros.
    const size_t last = ogg.rfind("OggS");
    for (int i = 0; i < 8; ++i) ogg[last + 6 + i] = static_cast<char>((granule >> (8 * i)) & 0xFF);
    std::string page = ogg.substr(last);
    // The page is copied after the new length is in, and its CRC field at offset 22 is zeroed
    // before summing. With a stale checksum the decoder would not accept the page.
    page.replace(22, 4, std::string(4, '\0'));
    const uint32_t crc = OggCrc(page);
    for (int i = 0; i < 4; ++i) ogg[last + 22 + i] = static_cast<char>((crc >> (8 * i)) & 0xFF);
    return ogg;
}

TEST_F(SoundCacheTest, OggLengthSizesTheBuffer) {
    // A length of zero is refused by both ways of loading, and no empty cache file is left behind.
    WriteFileBytes(dir_ + "/sounds/empty.ogg", ToneWithLength(0));
    EXPECT_FALSE(manager_->LoadOggFile(6, "sounds/empty.ogg"));
    EXPECT_FALSE(manager_->LoadSound(6, "sounds/empty"));
    EXPECT_FALSE(platform::FileExists(dir_ + "/appdata/cached/sounds/empty.wav"));
    // The stream still holds all its audio, but the stated length rules: 1000 mono 16-bit frames
    // make 2000 bytes.
    WriteFileBytes(dir_ + "/sounds/cut.ogg", ToneWithLength(1000));
    ASSERT_TRUE(manager_->LoadOggFile(6, "sounds/cut.ogg"));
    EXPECT_EQ(manager_->DataSize(6), 2000u);
}

TEST_F(SoundManagerTest, SamplesThroughTheSharedLibraryTable) {
    // A second manager with FMOD in use. Unlike LoadSound, LoadFModSample is given the file name
    // with its extension.
    DSoundManager withFMod(&kWindow, true);
    const std::string tone = DataDir() + "/audio/tone.ogg";
    ASSERT_TRUE(withFMod.LoadFModSample(5, tone));
    EXPECT_NEAR(withFMod.DataSize(5), 22050 / 4 * 2, 4);
    platform::WaveFormat f;
    withFMod.SourceBuffer(5)->GetFormat(&f);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.channels, 1);
    EXPECT_FALSE(withFMod.LoadFModSample(5, dir_ + "/missing.mp3"));
    EXPECT_FALSE(manager_->LoadFModSample(5, tone));  // only with FMOD in use
}

}  // namespace
