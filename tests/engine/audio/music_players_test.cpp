/*
 * Checks the BASS and FMOD music players by the exact library calls they make. Tables of fake
 * entry points replace bass.dll and fmod.dll; the fakes append text to one global log, and tests
 * compare that log after each step. Other globals steer what the fakes answer, so the fixtures
 * reset them before a test. Take empties the log, which makes each comparison cover only the calls
 * since the one before. The last test runs without fakes and listens to rendered audio instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/BassMusicInterface.h"
#include "engine/audio/DSoundManager.h"
#include "engine/audio/FModMusicInterface.h"
#include "platform/dsound/audio_device.h"
#include "platform/music/library.h"
#include "support/audio_fixtures.h"
#include "support/test_env.h"

namespace {

using namespace Plinth;
namespace bass = platform::bass;
namespace fmod = platform::fmod;

// Only the address matters: the fakes compare the window they get with it and log "W" on a match.
int kWindow;

// Every call the players make into a replaced library, in order.
std::vector<std::string> calls;
// The handle the fake load functions return next; 0 makes a load fail. Tests change it between
// loads so the log tells tracks apart.
bass::DWORD nextHandle = 0;
// What the fake BASS_ChannelIsActive answers.
bass::DWORD activeAnswer = bass::BASS_ACTIVE_PLAYING;

// Writes a call as its name and comma-separated arguments, so Log("MusicLoad", 0, 0, 0, 4) stores
// "MusicLoad(0,0,0,4)". std::to_string takes numbers only; fakes with text to add put it after the
// bracket through calls.back().
template <typename... A>
void Log(const char* name, A... args) {
    std::string s = std::string(name) + "(";
    bool first = true;
    ((s += (first ? "" : ",") + std::to_string(args), first = false), ...);
    calls.push_back(s + ")");
}

// Reads the pointer as a C string, which fits only loads from a named file, not loads from memory.
std::string Str(const void* p) { return p == nullptr ? "null" : static_cast<const char*>(p); }

// Turns a function pointer into the untyped address a library lookup returns. The unary plus on
// the lambdas makes that pointer, which works only without captures; this is why the fakes keep
// their state in globals.
template <typename F>
void* Entry(F* f) {
    return reinterpret_cast<void*>(f);
}

// Builds one of two fake BASS libraries. The common entries are the same in both; volume control
// differs, and Init and MusicLoad take one parameter more in the second version. The player calls
// through untyped addresses, so each signature here must match the one it uses.
std::map<std::string, void*> BassEntries(bool version2) {
    std::map<std::string, void*> e = {
        {"BASS_Free", Entry(+[]() -> bass::BOOL {
             Log("Free");
             return 1;
         })},
        {"BASS_Stop", Entry(+[]() -> bass::BOOL {
             Log("Stop");
             return 1;
         })},
        {"BASS_Start", Entry(+[]() -> bass::BOOL {
             Log("Start");
             return 1;
         })},
        {"BASS_MusicSetAmplify", Entry(+[](bass::DWORD h, bass::DWORD a) -> bass::BOOL {
             Log("MusicSetAmplify", h, a);
             return 1;
         })},
        {"BASS_ChannelStop", Entry(+[](bass::DWORD h) -> bass::BOOL {
             Log("ChannelStop", h);
             return 1;
         })},
        {"BASS_ChannelPause", Entry(+[](bass::DWORD h) -> bass::BOOL {
             Log("ChannelPause", h);
             return 1;
         })},
        {"BASS_ChannelResume", Entry(+[](bass::DWORD h) -> bass::BOOL {
             Log("ChannelResume", h);
             return 1;
         })},
        {"BASS_ChannelSetAttributes", Entry(+[](bass::DWORD h, int f, int v, int p) -> bass::BOOL {
             Log("ChannelSetAttributes", h, f, v, p);
             return 1;
         })},
        {"BASS_ChannelSetPosition", Entry(+[](bass::DWORD h, bass::QWORD p) -> bass::BOOL {
             Log("ChannelSetPosition", h, p);
             return 1;
         })},
        {"BASS_ChannelIsActive", Entry(+[](bass::DWORD h) -> bass::DWORD {
             Log("ChannelIsActive", h);
             return activeAnswer;
         })},
        {"BASS_MusicPlay", Entry(+[](bass::HMUSIC h) -> bass::BOOL {
             Log("MusicPlay", h);
             return 1;
         })},
        {"BASS_MusicPlayEx", Entry(+[](bass::HMUSIC h, bass::DWORD p, int f, bass::BOOL r) -> bass::BOOL {
             Log("MusicPlayEx", h, p, f, r);
             return 1;
         })},
        {"BASS_MusicFree", Entry(+[](bass::HMUSIC h) -> bass::BOOL {
             Log("MusicFree", h);
             return 1;
         })},
        {"BASS_StreamCreateFile", Entry(+[](bass::BOOL m, const void* f, bass::DWORD o, bass::DWORD l,
                                            bass::DWORD fl) -> bass::HSTREAM {
             Log("StreamCreateFile", m, o, l, fl);
             // The file name follows the bracket, as in "StreamCreateFile(0,0,0,0)a.wav".
             calls.back() += Str(f);
             return nextHandle;
         })},
        {"BASS_StreamFree", Entry(+[](bass::HSTREAM h) -> bass::BOOL {
             Log("StreamFree", h);
             return 1;
         })},
        {"BASS_StreamPlay", Entry(+[](bass::HSTREAM h, bass::BOOL fl, bass::DWORD f) -> bass::BOOL {
             Log("StreamPlay", h, fl, f);
             return 1;
         })},
    };
    if (version2) {
        e["BASS_SetConfig"] = Entry(+[](bass::DWORD o, bass::DWORD v) -> bass::DWORD {
            Log("SetConfig", o, v);
            return v;
        });
        e["BASS_SetVolume"] = Entry(+[](bass::DWORD v) -> bass::BOOL {
            Log("SetVolume", v);
            return 1;
        });
        e["BASS_Init"] =
            Entry(+[](int d, bass::DWORD f, bass::DWORD fl, void* w, const void* c) -> bass::BOOL {
                Log("Init", d, f, fl);
                // Logs whether the window is the test's own and whether the extra last argument is
                // null, giving "Wnull" when both hold.
                calls.back() += std::string(w == &kWindow ? "W" : "?") + (c == nullptr ? "null" : "?");
                return 1;
            });
        e["BASS_MusicLoad"] = Entry(+[](bass::BOOL m, const void* f, bass::DWORD o, bass::DWORD l,
                                        bass::DWORD fl, bass::DWORD fr) -> bass::HMUSIC {
            Log("MusicLoad", m, o, l, fl, fr);
            calls.back() += Str(f);
            return nextHandle;
        });
    } else {
        e["BASS_SetGlobalVolumes"] = Entry(+[](int a, int b, int c) { Log("SetGlobalVolumes", a, b, c); });
        e["BASS_Init"] = Entry(+[](int d, bass::DWORD f, bass::DWORD fl, void* w) -> bass::BOOL {
            Log("Init", d, f, fl);
            calls.back() += w == &kWindow ? "W" : "?";
            return 1;
        });
        e["BASS_MusicLoad"] = Entry(
            +[](bass::BOOL m, const void* f, bass::DWORD o, bass::DWORD l, bass::DWORD fl) -> bass::HMUSIC {
                Log("MusicLoad", m, o, l, fl);
                calls.back() += Str(f);
                return nextHandle;
            });
    }
    return e;
}

// Puts a table in place of a library. The lambda keeps its own copy of the entries, so the
// caller's map may go away. An unknown name answers null, which is how a player finds out that an
// entry is absent.
void UseLibrary(const std::string& name, std::map<std::string, void*> entries) {
    platform::OverrideLibrary(name, [entries](const std::string& entry) -> void* {
        auto it = entries.find(entry);
        return it == entries.end() ? nullptr : it->second;
    });
}

class BassPlayerTest : public ::testing::Test {
protected:
    // The log and the answers are globals shared by all tests in the program, so they are reset
    // here before the fake library goes in.
    void SetUp() override {
        calls.clear();
        nextHandle = 0x100;
        activeAnswer = bass::BASS_ACTIVE_PLAYING;
        UseLibrary("bass.dll", BassEntries(true));
    }
    void TearDown() override { platform::OverrideLibrary("bass.dll", nullptr); }
    // Returns the log and leaves it empty. Calling it without using the result discards the calls
    // of a set-up step.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(calls);
        return out;
    }
    using Calls = std::vector<std::string>;
};

TEST_F(BassPlayerTest, StartUpAndShutDown) {
    // An unusual value, so a player that touched the system's wave volume at start-up would show.
    // The last line of the test sets it to full again, since it outlives the player.
    platform::SetWaveOutVolume(30000);
    {
        BassMusicInterface music(&kWindow);
        EXPECT_EQ(Take(), (Calls{"Init(1,44100,0)Wnull", "SetConfig(0,2000)", "Start()"}));
        EXPECT_EQ(platform::GetWaveOutVolume(), 30000u);
        // Volume goes out as a whole percentage, so 0.5 is sent as 50 in two settings.
        music.SetMusicVolume(0.5);
        EXPECT_EQ(Take(), (Calls{"SetConfig(6,50)", "SetConfig(5,50)"}));
    }
    // The inner scope has ended, so these calls come from the destructor: stop the output first,
    // then free the library.
    EXPECT_EQ(Take(), (Calls{"Stop()", "Free()"}));
    platform::SetWaveOutVolume(65535);
}

TEST_F(BassPlayerTest, OldCallingForms) {
    // Replaces the table that SetUp installed, before the player is constructed and looks its
    // entries up.
    UseLibrary("bass.dll", BassEntries(false));
    BassMusicInterface music(&kWindow);
    // The older form gets another device number, no fifth argument and no SetConfig call.
    EXPECT_EQ(Take(), (Calls{"Init(-1,44100,0)W", "Start()"}));
    music.SetMusicVolume(1.0);
    // Full volume is 40 on this path, not 100, and one call carries it three times.
    EXPECT_EQ(Take(), (Calls{"SetGlobalVolumes(40,40,40)"}));
    ASSERT_TRUE(music.OpenTrack(1, "music/theme.xm"));
    EXPECT_EQ(Take(), (Calls{"MusicLoad(0,0,0,4)music/theme.xm"}));
    music.StartTrack(1, 0, false);
    // Handle 0x100 appears as 256 in the log. The order is volume, stop, play, so the track starts
    // at its new volume.
    EXPECT_EQ(Take(),
              (Calls{"ChannelSetAttributes(256,-1,100,-101)", "ChannelStop(256)", "MusicPlayEx(256,0,4,1)"}));
}

TEST_F(BassPlayerTest, ExtensionsChooseStreamOrModule) {
    BassMusicInterface music(&kWindow);
    Take();
    // Only the text after the last dot of the file part decides, whatever its case. No extension
    // means a module, and the dot in the folder name "music.v2" does not count as one.
    struct Case {
        const char* file;
        const char* call;
    } cases[] = {
        {"music/theme.OGG", "StreamCreateFile(0,0,0,0)music/theme.OGG"},
        {"a.wav", "StreamCreateFile(0,0,0,0)a.wav"},
        {"a.Mp3", "StreamCreateFile(0,0,0,0)a.Mp3"},
        {"music/theme.mod", "MusicLoad(0,0,0,516,0)music/theme.mod"},
        {"music/theme", "MusicLoad(0,0,0,516,0)music/theme"},
        {"music.v2/theme", "MusicLoad(0,0,0,516,0)music.v2/theme"},
    };
    int id = 0;
    for (const Case& c : cases) {
        EXPECT_TRUE(music.OpenTrack(++id, c.file));
        EXPECT_EQ(Take(), Calls{c.call}) << c.file;
    }
    // A zero handle is how BASS reports failure. OpenTrack then answers false and keeps no entry
    // for the id.
    nextHandle = 0;
    EXPECT_FALSE(music.OpenTrack(50, "refused.it"));
    EXPECT_EQ(music.FindTrack(50), nullptr);
}

TEST_F(BassPlayerTest, StartHaltAndStreamsFromAnOffset) {
    BassMusicInterface music(&kWindow);
    ASSERT_TRUE(music.OpenTrack(1, "theme.mod"));
    // Gives the stream a handle of its own, 512 in the log, beside the module's 256.
    nextHandle = 0x200;
    ASSERT_TRUE(music.OpenTrack(2, "theme.ogg"));
    Take();
    music.StartTrack(1, 3, true);
    // Module flags are 512 alone here, as the third argument is true. The 4 that is part of 516
    // when the module is loaded is left out.
    EXPECT_EQ(Take(), (Calls{"ChannelSetAttributes(256,-1,100,-101)", "ChannelStop(256)",
                             "MusicPlayEx(256,3,512,1)"}));
    // A stream has no start position in its play call, so it is started first and moved to 1000
    // afterwards.
    music.StartTrack(2, 1000, false);
    EXPECT_EQ(Take(), (Calls{"ChannelSetAttributes(512,-1,100,-101)", "ChannelStop(512)",
                             "StreamPlay(512,1,4)", "ChannelSetPosition(512,1000)"}));
    // An offset of -1 means "from where it is": the flush argument becomes 0 and no position is
    // set.
    music.StartTrack(2, -1, false);
    EXPECT_EQ(Take(),
              (Calls{"ChannelSetAttributes(512,-1,100,-101)", "ChannelStop(512)", "StreamPlay(512,0,4)"}));
    EXPECT_TRUE(music.IsPlaying(2));
    // A paused channel counts as not playing, and so does an id that was never opened. The Take
    // below drops the queries these checks have logged.
    activeAnswer = bass::BASS_ACTIVE_PAUSED;
    EXPECT_FALSE(music.IsPlaying(2));
    EXPECT_FALSE(music.IsPlaying(99));
    Take();
    music.Halt(1);
    // Halting also sets the stored volume to 0. No attribute call is logged for it, so the change
    // stays in the player's own record.
    EXPECT_EQ(music.FindTrack(1)->volume, 0.0);
    music.Hold(2);
    music.Continue(2);
    // An unknown id is ignored; the log below holds nothing for it.
    music.Halt(99);
    EXPECT_EQ(Take(), (Calls{"ChannelStop(256)", "ChannelPause(512)", "ChannelResume(512)"}));
    music.SetTrackAmplification(1, 0.5);
    EXPECT_EQ(Take(), (Calls{"MusicSetAmplify(256,50)"}));
    music.ReleaseAll();
    // Every channel is stopped before any is freed, and each handle goes back through the function
    // for its kind, MusicFree or StreamFree.
    EXPECT_EQ(Take(), (Calls{"ChannelStop(256)", "ChannelStop(512)", "MusicFree(256)", "StreamFree(512)"}));
    EXPECT_EQ(music.FindTrack(1), nullptr);
}

TEST_F(BassPlayerTest, ReopeningAnIdReleasesTheOldTrack) {
    BassMusicInterface music(&kWindow);
    ASSERT_TRUE(music.OpenTrack(1, "one.mod"));
    music.StartTrack(1, 0, false);
    Take();
    nextHandle = 0x300;
    ASSERT_TRUE(music.OpenTrack(1, "two.ogg"));
    // The old track is stopped and freed before the new file is opened. The log shows the old
    // handle 256, though nextHandle has already changed.
    EXPECT_EQ(Take(), (Calls{"ChannelStop(256)", "MusicFree(256)", "StreamCreateFile(0,0,0,0)two.ogg"}));
    // A track holds either a stream or a module. Changing kind has to zero the other handle, or it
    // would be used after being freed.
    EXPECT_EQ(music.FindTrack(1)->stream, 0x300u);
    EXPECT_EQ(music.FindTrack(1)->music, 0u);
}

TEST_F(BassPlayerTest, FadeArithmetic) {
    BassMusicInterface music(&kWindow);
    ASSERT_TRUE(music.OpenTrack(1, "theme.mod"));
    music.StartTrack(1, 0, false);
    music.FadeOut(1, true, 0.25);
    Take();
    // Steps of 0.25 down from 1.0 are exact in binary, so plain equality works here; the rising
    // values below need a tolerant comparison.
    const double expected[] = {0.75, 0.5, 0.25, 0.0};
    for (double v : expected) {
        music.StepFades();
        EXPECT_EQ(music.FindTrack(1)->volume, v);
    }
    EXPECT_EQ(Take().size(), 4u);  // four volume changes, no stop yet
    // The stop comes one step after the volume has reached 0, so four steps fade and the fifth
    // halts. A sixth finds nothing left to do.
    music.StepFades();
    EXPECT_EQ(Take(), (Calls{"ChannelStop(256)", "ChannelSetAttributes(256,-1,0,-101)"}));
    music.StepFades();
    EXPECT_TRUE(Take().empty());

    // Fading in after a halt rises from 0 by the speed up to the cap.
    music.Halt(1);
    music.SetTrackVolumeCap(1, 0.5);
    Take();
    // An offset of -1 on a module uses MusicPlay, not MusicPlayEx. The channel is set to volume 0
    // before it plays, so nothing is heard ahead of the first step.
    music.FadeIn(1, -1, 0.2, false);
    EXPECT_EQ(Take(), (Calls{"ChannelStop(256)", "ChannelSetAttributes(256,-1,0,-101)", "MusicPlay(256)"}));
    // The third step would reach 0.6 and is held at the cap of 0.5. The step size then becomes 0,
    // so later calls leave the volume alone.
    const double rising[] = {0.2, 0.4, 0.5, 0.5};
    for (double v : rising) {
        music.StepFades();
        EXPECT_DOUBLE_EQ(music.FindTrack(1)->volume, v);
    }
    EXPECT_EQ(music.FindTrack(1)->volumeStep, 0.0);

    // A fade out of a silent track sets no step.
    music.SetTrackVolume(1, 0.0);
    music.FadeOut(1, false, 0.1);
    EXPECT_EQ(music.FindTrack(1)->volumeStep, 0.0);

    // The cap lowers a louder track at once.
    music.SetTrackVolumeCap(1, 1.0);
    music.SetTrackVolume(1, 0.8);
    Take();
    music.SetTrackVolumeCap(1, 0.5);
    EXPECT_EQ(music.FindTrack(1)->volume, 0.5);
    EXPECT_EQ(Take(), (Calls{"ChannelSetAttributes(256,-1,50,-101)"}));

    // Track 2 is opened but never started, and fading everything out still gives it a step.
    nextHandle = 0x400;
    ASSERT_TRUE(music.OpenTrack(2, "b.ogg"));
    music.FadeAllOut(true, 0.1);
    EXPECT_EQ(music.FindTrack(1)->volumeStep, -0.1);
    EXPECT_EQ(music.FindTrack(2)->volumeStep, -0.1);
}

using BassDeathTest = BassPlayerTest;

// A gtest suite whose name ends in DeathTest runs ahead of the others. The threadsafe style runs
// the test again in a new process, so the program's exit does not end the test run.
TEST_F(BassDeathTest, MissingEntriesEndTheProgram) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto entries = BassEntries(true);
    entries.erase("BASS_ChannelStop");
    UseLibrary("bass.dll", entries);
    // The expected text is matched against what the child prints to stderr. The exit code is 0
    // even though start-up failed, so a caller can't tell from the code.
    EXPECT_EXIT(BassMusicInterface music(&kWindow), ::testing::ExitedWithCode(0),
                "BASS_ChannelStop function not found in bass.dll");
    entries = BassEntries(false);
    // The older table never had BASS_SetVolume, so after this neither way of setting the volume is
    // there.
    entries.erase("BASS_SetGlobalVolumes");
    UseLibrary("bass.dll", entries);
    EXPECT_EXIT(BassMusicInterface music(&kWindow), ::testing::ExitedWithCode(0),
                "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
}

// ---- the FMOD-shaped player against a recording library ----

struct FakeSample {
    // Raw bytes of 16-bit mono samples, so the length in samples is half the size. The player sees
    // the struct only as an opaque FSOUND_SAMPLE pointer.
    std::vector<uint8_t> data;
    unsigned mode = fmod::FSOUND_16BITS | fmod::FSOUND_MONO;
    int rate = 22050;
    // Counted in samples, not bytes, as given to Sample_SetLoopPoints.
    uint32_t loopStart = 0;
};
std::map<std::string, FakeSample> sampleFiles;  // what Sample_Load finds by name
// Counts loaded songs. Each song carries its number, which the log shows in place of a pointer.
int fakeSongs = 0;
// Makes Sample_Alloc return null after logging the call.
bool failAlloc = false;
signed char channelPlaying = 1;

// The names carry the 32-bit stdcall decoration, where the figure after "@" is the size of the
// arguments in bytes: four arguments of four bytes give "@16". The lookup compares whole names, so
// a changed parameter list needs a changed name too.
std::map<std::string, void*> FModEntries() {
    using S = fmod::FSOUND_SAMPLE;
    using M = fmod::FMUSIC_MODULE;
    // Static, so that the captureless lambdas below may use it.
    static auto asFake = [](S* s) { return reinterpret_cast<FakeSample*>(s); };
    return {
        {"_FSOUND_SetBufferSize@4", Entry(+[](int ms) -> signed char {
             Log("SetBufferSize", ms);
             return 1;
         })},
        {"_FSOUND_SetHWND@4", Entry(+[](void* w) -> signed char {
             calls.push_back(w == &kWindow ? "SetHWND(W)" : "SetHWND(?)");
             return 1;
         })},
        {"_FSOUND_Init@12", Entry(+[](int rate, int channels, unsigned flags) -> signed char {
             Log("Init", rate, channels, flags);
             return 1;
         })},
        {"_FSOUND_Close@0", Entry(+[]() { Log("Close"); })},
        {"_FSOUND_Sample_Load@16", Entry(+[](int, const char* name, unsigned, int) -> S* {
             calls.push_back(std::string("Sample_Load ") + name);
             auto it = sampleFiles.find(name);
             // Each load gives out a new copy, as the real library does, so every returned sample
             // has to be freed once by whoever holds it.
             return it == sampleFiles.end() ? nullptr : reinterpret_cast<S*>(new FakeSample(it->second));
         })},
        {"_FSOUND_Sample_Alloc@28", Entry(+[](int, int length, unsigned mode, int rate, int, int, int) -> S* {
             Log("Sample_Alloc", length, mode, rate);
             if (failAlloc) return nullptr;
             auto* s = new FakeSample;
             s->mode = mode;
             s->rate = rate;
             // The length is in samples of two bytes each, so 5 samples get 10 bytes, filled with
             // zeros.
             s->data.resize(static_cast<size_t>(length) * 2);
             return reinterpret_cast<S*>(s);
         })},
        {"_FSOUND_Sample_Free@4", Entry(+[](S* s) {
             calls.push_back("Sample_Free");
             delete asFake(s);
         })},
        {"_FSOUND_Sample_Lock@28", Entry(+[](S* s, int offset, int length, void** p1, void** p2, unsigned* n1,
                                             unsigned* n2) -> signed char {
             FakeSample* f = asFake(s);
             // Offset and length are bytes. A range past the end is refused; otherwise it comes
             // back as one piece, with the second piece null and empty.
             if (static_cast<size_t>(offset + length) > f->data.size()) return 0;
             *p1 = f->data.data() + offset;
             *n1 = static_cast<unsigned>(length);
             *p2 = nullptr;
             *n2 = 0;
             return 1;
         })},
        {"_FSOUND_Sample_Unlock@20",
         Entry(+[](S*, void*, void*, unsigned, unsigned) -> signed char { return 1; })},
        {"_FSOUND_Sample_SetLoopPoints@12", Entry(+[](S* s, int a, int b) -> signed char {
             Log("Sample_SetLoopPoints", a, b);
             asFake(s)->loopStart = static_cast<uint32_t>(a);
             return 1;
         })},
        {"_FSOUND_Sample_GetLength@4",
         Entry(+[](S* s) -> unsigned { return static_cast<unsigned>(asFake(s)->data.size() / 2); })},
        {"_FSOUND_Sample_GetDefaults@20", Entry(+[](S* s, int* rate, int*, int*, int*) -> signed char {
             *rate = asFake(s)->rate;
             return 1;
         })},
        {"_FSOUND_Sample_GetMode@4", Entry(+[](S* s) -> unsigned { return asFake(s)->mode; })},
        {"_FSOUND_PlaySound@8", Entry(+[](int ch, S*) -> int {
             Log("PlaySound", ch);
             return ch;
         })},
        {"_FSOUND_StopSound@4", Entry(+[](int ch) -> signed char {
             Log("StopSound", ch);
             return 1;
         })},
        {"_FSOUND_SetVolume@8", Entry(+[](int ch, int v) -> signed char {
             Log("SetVolume", ch, v);
             return 1;
         })},
        {"_FSOUND_SetPaused@8", Entry(+[](int ch, signed char p) -> signed char {
             Log("SetPaused", ch, int(p));
             return 1;
         })},
        {"_FSOUND_SetLoopMode@8", Entry(+[](int ch, unsigned m) -> signed char {
             Log("SetLoopMode", ch, m);
             return 1;
         })},
        {"_FSOUND_IsPlaying@4", Entry(+[](int ch) -> signed char {
             Log("IsPlaying", ch);
             return channelPlaying;
         })},
        {"_FSOUND_Stream_OpenFile@12",
         Entry(+[](const char*, unsigned, int) -> fmod::FSOUND_STREAM* { return nullptr; })},
        {"_FSOUND_Stream_Close@4", Entry(+[](fmod::FSOUND_STREAM*) -> signed char { return 0; })},
        {"_FSOUND_Stream_Play@8", Entry(+[](int, fmod::FSOUND_STREAM*) -> int { return -1; })},
        {"_FMUSIC_LoadSong@4", Entry(+[](const char* name) -> M* {
             calls.push_back(std::string("LoadSong ") + name);
             // Any name loads. The "module" is just a heap integer with the song's number, deleted
             // again by FreeSong.
             ++fakeSongs;
             return reinterpret_cast<M*>(new int(fakeSongs));
         })},
        {"_FMUSIC_FreeSong@4", Entry(+[](M* m) -> signed char {
             Log("FreeSong", *reinterpret_cast<int*>(m));
             delete reinterpret_cast<int*>(m);
             return 1;
         })},
        {"_FMUSIC_PlaySong@4", Entry(+[](M* m) -> signed char {
             Log("PlaySong", *reinterpret_cast<int*>(m));
             return 1;
         })},
        {"_FMUSIC_StopSong@4", Entry(+[](M* m) -> signed char {
             Log("StopSong", *reinterpret_cast<int*>(m));
             return 1;
         })},
        {"_FMUSIC_SetLooping@8", Entry(+[](M* m, unsigned char l) -> signed char {
             Log("SetLooping", *reinterpret_cast<int*>(m), int(l));
             return 1;
         })},
        {"_FMUSIC_SetOrder@8", Entry(+[](M* m, int o) -> signed char {
             Log("SetOrder", *reinterpret_cast<int*>(m), o);
             return 1;
         })},
        {"_FMUSIC_SetPaused@8", Entry(+[](M* m, signed char p) -> signed char {
             Log("SongPaused", *reinterpret_cast<int*>(m), int(p));
             return 1;
         })},
        {"_FMUSIC_SetMasterVolume@8", Entry(+[](M* m, int v) -> signed char {
             Log("SetMasterVolume", *reinterpret_cast<int*>(m), v);
             return 1;
         })},
        {"_FMUSIC_IsPlaying@4", Entry(+[](M* m) -> signed char {
             Log("SongIsPlaying", *reinterpret_cast<int*>(m));
             return 1;
         })},
    };
}

// Adds a fake fmod.dll to the BASS fixture and shares its log, Take and Calls. Base set-up runs
// first and tear-down undoes things in the reverse order.
class FModPlayerTest : public BassPlayerTest {
protected:
    void SetUp() override {
        BassPlayerTest::SetUp();
        sampleFiles.clear();
        fakeSongs = 0;
        failAlloc = false;
        channelPlaying = 1;
        UseLibrary("fmod.dll", FModEntries());
        dir_ = kandrel::test::MakeTempDir("music");
    }
    void TearDown() override {
        platform::OverrideLibrary("fmod.dll", nullptr);
        BassPlayerTest::TearDown();
    }
    // An Ogg "file" the fake library decodes, and a real file beside it so it has a write time.
    void AddOgg(const std::string& name, std::vector<uint8_t> data) {
        kandrel::test::WriteFileBytes(name + ".ogg", "not really");
        FakeSample s;
        s.data = std::move(data);
        sampleFiles[name + ".ogg"] = s;
    }
    std::string dir_;
};

TEST_F(FModPlayerTest, SongCallsAndFixedOperations) {
    FModMusicInterface music(&kWindow);
    ASSERT_TRUE(music.OpenTrack(1, "theme.mod"));
    ASSERT_TRUE(music.OpenTrack(2, "other.mod"));
    Take();
    music.StartTrack(1, 2, true);
    // SetOrder follows PlaySong, so the start position is applied to a song that is already
    // playing.
    EXPECT_EQ(Take(), (Calls{"SetMasterVolume(1,100)", "SetLooping(1,1)", "PlaySong(1)", "SetOrder(1,2)"}));
    music.SetMusicVolume(0.5);
    // Each track is sent its own volume times the new one: 1.0 * 0.5 is 50 for track 1, while
    // track 2, never started, gets 0.
    EXPECT_EQ(Take(), (Calls{"SetMasterVolume(1,50)", "SetMasterVolume(2,0)"}));
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_FALSE(music.IsPlaying(7));
    music.Hold(1);
    music.Continue(1);
    Take();

    // Fading all out reaches every track.
    music.FadeAllOut(true, 0.5);
    EXPECT_EQ(music.FindTrack(1)->volumeStep, -0.5);
    EXPECT_EQ(music.FindTrack(2)->volumeStep, -0.5);
    // With steps of 0.5, two calls bring track 1 from 1.0 to 0 and the third one stops it.
    music.StepFades();
    music.StepFades();
    music.StepFades();
    const Calls fades = Take();
    // The log also holds volume calls, so the test looks for the stops by name and does not
    // compare the whole list.
    EXPECT_NE(std::find(fades.begin(), fades.end(), "StopSong(1)"), fades.end());
    EXPECT_NE(std::find(fades.begin(), fades.end(), "StopSong(2)"), fades.end());

    // Reopening and releasing free the songs.
    ASSERT_TRUE(music.OpenTrack(2, "again.mod"));
    // As in the BASS player, the old song is stopped and freed before the new one is loaded.
    EXPECT_EQ(Take(), (Calls{"StopSong(2)", "FreeSong(2)", "LoadSong again.mod"}));
    music.Release(1);
    EXPECT_EQ(Take(), (Calls{"StopSong(1)", "FreeSong(1)"}));
    EXPECT_EQ(music.FindTrack(1), nullptr);
}

TEST_F(FModPlayerTest, SampleTracksUseTheirChannel) {
    const std::string name = dir_ + "/theme";
    AddOgg(name, {1, 0, 2, 0});
    FModMusicInterface music(&kWindow);
    // The track id doubles as the FMOD channel number, so id 4 plays, loops and stops on channel
    // 4.
    ASSERT_TRUE(music.OpenSampleTrack(4, name, true));
    Take();
    music.StartTrack(4, 0, false);
    EXPECT_EQ(Take(), (Calls{"PlaySound(4)", "SetLoopMode(4,2)", "SetVolume(4,100)"}));
    channelPlaying = 0;
    EXPECT_FALSE(music.IsPlaying(4));
    EXPECT_EQ(Take(), (Calls{"IsPlaying(4)"}));
    // A fade-in asks first whether the channel is playing. The fake now answers no, so the sample
    // is started again; that is why channelPlaying was cleared above.
    music.FadeIn(4, -1, 0.1, false);
    EXPECT_EQ(Take(), (Calls{"IsPlaying(4)", "PlaySound(4)", "SetLoopMode(4,2)", "SetVolume(4,100)"}));
    music.Halt(4);
    EXPECT_EQ(Take(), (Calls{"StopSound(4)"}));
    music.ReleaseAll();
    // The channel is stopped once more although it was halted before, and only then is its sample
    // freed.
    EXPECT_EQ(Take(), (Calls{"StopSound(4)", "Sample_Free"}));
}

TEST_F(FModPlayerTest, CachedSampleIsWrittenUsedAndRefreshed) {
    // The prefix goes in front of the last part of the name only. Both kinds of separator count,
    // whichever comes last.
    EXPECT_EQ(FModMusicInterface::CachedSampleName("music\\theme"), "music\\cached_theme.wav");
    EXPECT_EQ(FModMusicInterface::CachedSampleName("a/b\\theme"), "a/b\\cached_theme.wav");
    EXPECT_EQ(FModMusicInterface::CachedSampleName("theme"), "cached_theme.wav");

    const std::string name = dir_ + "/theme";
    const std::string cache = dir_ + "/cached_theme.wav";
    AddOgg(name, {1, 0, 2, 0, 3, 0});
    FModMusicInterface music(&kWindow);
    // There is no cache yet, so the Ogg file is loaded and its samples are written out beside it.
    fmod::FSOUND_SAMPLE* first = music.LoadCachedSample(name);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Take(), (Calls{"Sample_Load " + name + ".ogg"}));
    const std::string written = kandrel::test::ReadFileBytes(cache);
    // A 44-byte WAV header and six bytes of samples. The RIFF size at byte 4 leaves out its first
    // eight bytes, giving 36 + 6 = 42.
    EXPECT_EQ(written.size(), 44u + 6);
    EXPECT_EQ(written.substr(0, 4), "RIFF");
    EXPECT_EQ(written[4], 36 + 6);
    EXPECT_EQ(written.substr(36, 4), "data");
    EXPECT_EQ(static_cast<uint8_t>(written[24]), 22050 & 0xFF);
    // The loaded sample belongs to the caller, not to a track, so the test deletes it itself.
    delete reinterpret_cast<FakeSample*>(first);

    // The cache is used while it is newer than its Ogg file.
    sampleFiles[cache] = FakeSample{};
    Take();
    fmod::FSOUND_SAMPLE* second = music.LoadCachedSample(name);
    EXPECT_EQ(Take(), (Calls{"Sample_Load " + cache}));
    delete reinterpret_cast<FakeSample*>(second);

    // A changed Ogg file makes it stale.
    std::filesystem::last_write_time(name + ".ogg",
                                     std::filesystem::last_write_time(cache) + std::chrono::seconds(10));
    fmod::FSOUND_SAMPLE* third = music.LoadCachedSample(name);
    EXPECT_EQ(Take(), (Calls{"Sample_Load " + name + ".ogg"}));
    delete reinterpret_cast<FakeSample*>(third);
}

TEST_F(FModPlayerTest, IntroAndLoopJoinsOrFailsCleanly) {
    const std::string intro = dir_ + "/intro";
    const std::string body = dir_ + "/body";
    AddOgg(intro, {1, 0, 2, 0});
    AddOgg(body, {3, 0, 4, 0, 5, 0});
    FModMusicInterface music(&kWindow);
    ASSERT_TRUE(music.OpenTrackIntroAndLoop(1, intro, body, true));
    const FakeSample* joined = reinterpret_cast<const FakeSample*>(music.FindTrack(1)->sample);
    // Two intro samples followed by three body samples. The loop starts at 2, the length of the
    // intro, so the intro is heard once and the body repeats.
    EXPECT_EQ(joined->data, (std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 4, 0, 5, 0}));
    EXPECT_EQ(joined->loopStart, 2u);
    EXPECT_TRUE(joined->mode & fmod::FSOUND_LOOP_NORMAL);
    EXPECT_TRUE(music.FindTrack(1)->loop);

    // Any failure answers false and leaves nothing behind.
    auto frees = [] { return std::count(calls.begin(), calls.end(), "Sample_Free"); };
    Take();
    failAlloc = true;
    EXPECT_FALSE(music.OpenTrackIntroAndLoop(2, intro, body, true));
    // Both parts had been loaded by the time the joined sample could not be allocated, so two are
    // freed.
    EXPECT_EQ(frees(), 2);
    failAlloc = false;
    Take();
    // The two parts now differ in rate, 22050 against 44100, and cannot be joined. The cached copy
    // of the body is removed so that the changed Ogg entry is the one loaded.
    sampleFiles[body + ".ogg"].rate = 44100;
    std::filesystem::remove(dir_ + "/cached_body.wav");
    EXPECT_FALSE(music.OpenTrackIntroAndLoop(2, intro, body, true));
    EXPECT_EQ(frees(), 2);
    Take();
    EXPECT_FALSE(music.OpenTrackIntroAndLoop(2, intro, dir_ + "/missing", true));
    // The second part never loaded, so only the intro has to be freed.
    EXPECT_EQ(frees(), 1);
    EXPECT_EQ(music.FindTrack(2), nullptr);
}

TEST_F(FModPlayerTest, SoundManagerStartsAndClosesTheSharedLibrary) {
    platform::SetAudioBackend(platform::AudioBackend::Headless);
    {
        DSoundManager sounds(&kWindow, true);
        // The sound manager alone starts the library: window, then buffer size, then Init. The
        // music player made next adds no calls of its own to the log.
        EXPECT_EQ(Take(), (Calls{"SetHWND(W)", "SetBufferSize(200)", "Init(44100,64,2)"}));
        FModMusicInterface music(&kWindow);
        EXPECT_EQ(GetFModInstance(), GetFModInstance());  // one shared table
        // The shared table is counted: two gets are matched by two releases, and the manager and
        // player still hold theirs. Close therefore appears only once, after the block has ended.
        ReleaseFModInstance();
        ReleaseFModInstance();
    }
    EXPECT_EQ(Take(), (Calls{"Close()"}));
    // Without a window there is no sound object and no library.
    DSoundManager off(nullptr, true);
    EXPECT_TRUE(Take().empty());
}

// ---- the real libraries, end to end ----

TEST(MusicPlaybackTest, GeneratedModuleAndOggPlayThroughTheDefaultLibrary) {
    platform::SetAudioBackend(platform::AudioBackend::Headless);
    const std::string dir = kandrel::test::MakeTempDir("play");
    kandrel::test::WriteFileBytes(dir + "/song.mod", kandrel::test::TrackerModule());
    // No library is replaced here, so this player and the two tracks below use real decoding and
    // mixing.
    BassMusicInterface music(&kWindow);
    ASSERT_TRUE(music.OpenTrack(1, dir + "/song.mod"));
    ASSERT_TRUE(music.OpenTrack(2, kandrel::test::DataDir() + "/audio/tone.ogg"));
    EXPECT_FALSE(music.OpenTrack(3, dir + "/missing.mod"));
    music.SetMusicVolume(1.0);
    music.StartTrack(1, 0, false);
    music.StartTrack(2, 0, true);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_TRUE(music.IsPlaying(2));
    // Two 16-bit values for each of the 4096 frames.
    std::vector<int16_t> out(4096 * 2);
    platform::RenderAudio(out.data(), 4096);
    int peak = 0;
    // Widened to int first, because the absolute value of -32768 does not fit in 16 bits.
    for (int16_t s : out) peak = std::max(peak, std::abs(static_cast<int>(s)));
    EXPECT_GT(peak, 4000);
    music.HaltAll();
    EXPECT_FALSE(music.IsPlaying(1));
    platform::RenderAudio(out.data(), 4096);
    // After HaltAll the next block must be zero throughout, with no tail left over from either
    // track.
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
