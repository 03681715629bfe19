/*
 * Checks that a demo records input and outside answers (files, typed text, clipboard) as
 * bit-packed records timed by an update counter, and that playback hands them back at the same
 * updates. The tests advance mUpdateCount by hand, so no main loop or clock is involved. Some look
 * at mDemo->mStream bit by bit, some record with one DemoApp and replay with a second through a
 * file, and some feed hand-built file images or streams with wrong lengths or kinds. In the round
 * trips the recording or playing flag and the file name are set before InitializeApplication,
 * because startup itself takes part in the demo.
 */
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app_fixture.h"
#include "platform/system/file_faults.h"
#include "platform/system/file.h"
#include "platform/system/prompt.h"
#include "support/test_env.h"

namespace {

using namespace apptest;
using namespace platform;

// lParam goes through uint32_t, so a negative value prints as eight hex digits. Three such
// numbers, two spaces and the terminator need 27 characters, well within the buffer.
std::string MessageText(uint32_t message, uint32_t wParam, int32_t lParam) {
    char text[48];
    std::snprintf(text, sizeof text, "%x %x %x", message, wParam, static_cast<uint32_t>(lParam));
    return text;
}

// The using lines let the tests call these base class members directly. Tests tell a recording app
// from a playing one only by the flags they set on mDemo.
class DemoApp : public TestApp {
public:
    // A recording is written when the application goes; never into the working folder.
    DemoApp() { mDemo->mFileName = kandrel::test::MakeTempDir("rec") + "/unused.dmo"; }
    using PlinthAppBase::RecordDeferredMessage;
    using PlinthAppBase::ReplayDemoEvents;
    using PlinthAppBase::SteerDemoPlayback;

    // Goes straight to the recording step without queueing the message, so the stream can be
    // examined with no window handling in between. The round trips push to mDeferredMessages
    // instead, to get both.
    void Record(uint32_t message, uint32_t wParam, int32_t lParam) {
        RecordDeferredMessage(Plinth::QueuedMessage{mMainWindow, message, wParam, lParam});
    }
    // The window messages a replay hands on, as "message wParam lParam" in hex.
    void OnReplayedInput(uint32_t message, uint32_t wParam, int32_t lParam) override {
        replayed.push_back(MessageText(message, wParam, lParam));
    }
    // In order of replay, kept separately from the calls the fake widget manager logs, so both
    // outputs of a replay can be compared.
    std::vector<std::string> replayed;
};

// Copies whole bytes, so a partly filled last byte is included: a stream of 38 bits gives five
// bytes.
std::vector<uint8_t> Bytes(const Plinth::Buffer& b) {
    return std::vector<uint8_t>(b.DataPointer(), b.DataPointer() + b.ByteLength());
}

void PutU32(std::string& out, uint32_t v) {
    // Low byte first, the order the demo file uses: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A demo file image with the given parts; the marker table and the stream are raw bytes.
std::string DemoImage(const std::string& version, const std::string& table, const std::string& stream,
                      uint32_t magic = 0x42BEEF78, uint32_t tableLength = UINT32_MAX) {
    // The defaults make a well-formed header. A test overrides one part to break just that part; a
    // tableLength of UINT32_MAX means the real size of the table.
    std::string out;
    PutU32(out, magic);
    PutU32(out, 2);
    // The random seed; HeaderChecks expects to find 1234 in mRandomSeed.
    PutU32(out, 1234);
    // The version is preceded by a 16-bit length, low byte first. A text of 300 characters gives
    // 0x2C, 0x01, so both bytes matter.
    out.push_back(static_cast<char>(version.size() & 0xFF));
    out.push_back(static_cast<char>(version.size() >> 8));
    out += version;
    PutU32(out, tableLength == UINT32_MAX ? static_cast<uint32_t>(table.size()) : tableLength);
    out += table;
    // The recorded length in updates, which a reader puts in mLength. It sits between the table
    // and the events, so a table length that is too large swallows it.
    PutU32(out, 500);
    out += stream;
    return out;
}

std::string MarkerTable(const std::vector<std::pair<std::string, int>>& markers, int count) {
    // The count is passed apart from the list so that a table can claim more entries than it
    // holds. The entries are a text and a 32-bit update, written with the same Buffer calls as the
    // count.
    Plinth::Buffer b;
    b.WriteInt32(static_cast<uint32_t>(count));
    for (auto& [name, update] : markers) {
        b.WriteText(name);
        b.WriteInt32(static_cast<uint32_t>(update));
    }
    // The length is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    return std::string(reinterpret_cast<const char*>(b.DataPointer()), b.ByteLength());
}

class DemoTest : public AppTest {};

// A record starts with a 4-bit delta to the previous record's update, so a single record can
// bridge at most 15 updates. Longer gaps need filler records in between.
TEST_F(DemoTest, GapsAreFilledWithFifteenUpdateRecords) {
    DemoApp app;
    app.mDemo->mRecording = true;
    // The last record update starts at 0, so the gap is 40 = 15 + 15 + 10.
    app.mUpdateCount = 40;
    app.Record(WM_KEYDOWN, 'A', 0);
    // Two fillers (15, kind 0, command 31), then delta 10, command 3 and the key.
    EXPECT_EQ(Bytes(app.mDemo->mStream), (std::vector<uint8_t>{0xEF, 0xBF, 0xAF, 0x46, 0x10}));
    // Three headers of 10 bits (4 delta, 1 kind, 5 command) and 8 bits for the key code.
    EXPECT_EQ(app.mDemo->mStream.BitLength(), 38);
    EXPECT_EQ(app.mDemo->mLastRecordUpdate, 40);
    EXPECT_EQ(app.mDemo->mRecordCount, 2);  // starts at -1

    // A record in the same update carries delta 0; exactly 15 needs no filler.
    app.mDemo->mStream.Reset();
    // 55 - 40 = 15, the largest delta that fits in 4 bits. One 10-bit header therefore does; a
    // filler would make it 20 bits.
    app.mUpdateCount = 55;
    app.mDemo->WriteCommand(9);
    EXPECT_EQ(app.mDemo->mStream.BitLength(), 10);
    EXPECT_EQ(app.mDemo->mStream.ReadBits(4, false), 15u);
}

// A pointer move has two forms. Offsets that fit 6 signed bits make a short relative record;
// larger ones fall back to command 0 with two 12-bit coordinates. Both sides must track the same
// last position, or relative moves drift.
TEST_F(DemoTest, PointerRecords) {
    DemoApp app;
    app.mDemo->mRecording = true;
    app.mMouseInWindow = true;
    // Fixes the position that the first offset is measured from.
    app.mDemo->SetReplayPointer(100, 100);
    // Reading has its own position while Record goes on appending at the end. Each block below
    // must therefore consume its record completely, or the next one is read from the wrong bit.
    Plinth::Buffer& s = app.mDemo->mStream;

    // 31 is the largest positive value of a signed 6-bit field, so this is the last step to the
    // right that still goes out as a relative move. The next move, by 32, is just over the limit.
    app.Record(WM_MOUSEMOVE, 0, MakeLParam(131, 69));  // (+31, -31): relative
    EXPECT_EQ(s.ReadBits(4, false), 0u);
    EXPECT_EQ(s.ReadBits(1, false), 1u);
    EXPECT_EQ(s.ReadBits(1, false), 0u);
    EXPECT_EQ(static_cast<int>(s.ReadBits(6, true)), 31);
    EXPECT_EQ(static_cast<int>(s.ReadBits(6, true)), -31);

    app.Record(WM_MOUSEMOVE, 0, MakeLParam(163, 69));  // (+32, 0): absolute
    EXPECT_EQ(s.ReadBits(4, false), 0u);
    EXPECT_EQ(s.ReadBits(1, false), 0u);
    EXPECT_EQ(s.ReadBits(5, false), 0u);
    EXPECT_EQ(s.ReadBits(12, false), 163u);
    EXPECT_EQ(s.ReadBits(12, false), 69u);

    // A captured pointer outside the window is clamped to what 12 bits hold, and the recorder
    // follows the clamped position so later relative moves stay in step.
    app.Record(WM_MOUSEMOVE, 0, MakeLParam(-5, 5000));
    // Skips the header: 4 bits of delta, 1 of kind and 5 of command.
    s.ReadBits(10, false);
    EXPECT_EQ(s.ReadBits(12, false), 0u);
    EXPECT_EQ(s.ReadBits(12, false), 4095u);
    EXPECT_EQ(app.mDemo->ReplayPointer().x, 0);
    EXPECT_EQ(app.mDemo->ReplayPointer().y, 4095);

    // A button at the same position is a button record alone; codes are 3-bit signed.
    struct Case {
        uint32_t message;
        uint32_t down;
        uint32_t bits;
        int code;
    };
    // Positive codes belong to the left button (1 single, 2 double) and the middle one (3),
    // negative codes to the right (-1 single, -2 double). The separate down bit tells a press from
    // a release, so WM_RBUTTONDOWN and WM_RBUTTONUP share the code -1.
    const Case cases[] = {{WM_LBUTTONDOWN, 1, 1, 1},  {WM_LBUTTONDBLCLK, 1, 2, 2},  {WM_MBUTTONDOWN, 1, 3, 3},
                          {WM_RBUTTONDOWN, 1, 7, -1}, {WM_RBUTTONDBLCLK, 1, 6, -2}, {WM_RBUTTONUP, 0, 7, -1},
                          {WM_LBUTTONUP, 0, 1, 1},    {WM_MBUTTONUP, 0, 3, 3}};
    for (const Case& c : cases) {
        const int start = s.BitLength();
        // (0, 4095) is where the clamped move left the recorder. At any other place a move record
        // would come first and the length would not be 10 bits.
        app.Record(c.message, 0, MakeLParam(0, 4095));
        EXPECT_EQ(s.BitLength() - start, 10) << c.message;
        EXPECT_EQ(s.ReadBits(4, false), 0u);
        EXPECT_EQ(s.ReadBits(1, false), 1u);  // pointer
        EXPECT_EQ(s.ReadBits(1, false), 1u);  // button
        EXPECT_EQ(s.ReadBits(1, false), c.down);
        EXPECT_EQ(s.ReadBits(3, false), c.bits) << c.message;
        // Checks the table itself: shifting the field up to the sign bit and back extends its
        // sign, so 7 becomes -1 and 6 becomes -2.
        EXPECT_EQ(c.code, static_cast<int>(c.bits << 29) >> 29);  // the 3-bit field read signed
    }
}

TEST_F(DemoTest, WheelAndKeyCommands) {
    DemoApp app;
    app.mDemo->mRecording = true;
    Plinth::Buffer& s = app.mDemo->mStream;
    // The wheel distance is in the high word and is stored in notches of 120: 240 becomes 2 and
    // -120 becomes -1, in a signed 8-bit field.
    app.Record(WM_MOUSEWHEEL, MakeLParam(0, 240), 0);
    app.Record(WM_MOUSEWHEEL, MakeLParam(0, static_cast<uint16_t>(-120)), 0);
    for (int expected : {2, -1}) {
        // The fields are filled from the lowest bit up, so reading all ten at once puts the
        // command above the 4 delta bits and the kind bit: 21 << 5.
        EXPECT_EQ(s.ReadBits(10, false), 21u << 5);  // delta 0, kind 0, command 21
        EXPECT_EQ(static_cast<int>(s.ReadBits(8, true)), expected);
    }
}

// A scripted session recorded on the headless backend, written, read back and replayed.
class DemoRoundTrip : public DemoTest {
protected:
    // mRecording must be set before InitializeApplication, since records made during startup, such
    // as the display record, are needed by the playback. The final Take drops what startup logged,
    // so that only scripted input is compared.
    static void StartRecording(DemoApp& app, const std::string& file) {
        app.mDemo->mRecording = true;
        app.mDemo->mFileName = file;
        app.InitializeApplication();
        app.mLoopRunning = true;
        app.fake->Take();
    }
    // Empties the fake's log and keeps only the input calls, so other calls do not affect the
    // comparison. The entries carry arguments after the name and are matched by prefix; "exit" has
    // none and must match whole.
    static std::vector<std::string> InputCalls(FakeWidgetManager* wm) {
        std::vector<std::string> out;
        for (const std::string& e : wm->Take()) {
            if (e.rfind("move", 0) == 0 || e.rfind("down", 0) == 0 || e.rfind("up", 0) == 0 ||
                e.rfind("key", 0) == 0 || e.rfind("char", 0) == 0 || e.rfind("wheel", 0) == 0 || e == "exit")
                out.push_back(e);
        }
        return out;
    }
};

TEST_F(DemoRoundTrip, ReplayReproducesTheWidgetManagerCalls) {
    const std::string file = kandrel::test::MakeTempDir("demo") + "/session.dmo";
    const std::string dataFile = kandrel::test::MakeTempDir("data") + "/level.txt";
    ASSERT_TRUE(WriteFileAtomically(dataFile, "level data"));

    struct Step {
        int update;
        uint32_t message;
        uint32_t wParam;
        int32_t lParam;
    };
    // Must stay sorted by update: the loop below looks only at the next step, and one placed too
    // late would hold up the rest. The jump from 3 to 40 makes the recorder bridge a gap of more
    // than 15 updates.
    const std::vector<Step> script = {
        {1, WM_MOUSEMOVE, 0, MakeLParam(10, 10)},
        {2, WM_MOUSEMOVE, 0, MakeLParam(20, 15)},
        {2, WM_LBUTTONDOWN, 0, MakeLParam(21, 15)},
        {3, WM_LBUTTONUP, 0, MakeLParam(300, 200)},
        {40, WM_KEYDOWN, 'Q', 0},
        {40, WM_CHAR, 'q', 0},
        {41, WM_KEYUP, 'Q', 0},
        {58, WM_MOUSEWHEEL, MakeLParam(0, 360), 0},
        {70, WM_RBUTTONDBLCLK, 0, MakeLParam(22, 16)},
        {70, WM_RBUTTONUP, 0, MakeLParam(23, 16)},
    };
    // Lies between two input steps, at 41 and 58, so the answers are recorded in the midst of the
    // input stream.
    const int fileReadUpdate = 45;

    std::vector<std::string> recorded;
    std::string recordedText;
    uint32_t seed = 0;
    {
        // The end of this scope matters: destroying the recorder writes the demo file that the
        // player below reads. The calls and the seed are copied out before that.
        DemoApp app;
        StartRecording(app, file);
        size_t next = 0;
        // Operations run inside an update; the messages are handled after it.
        for (int u = 1; u <= 80; ++u) {
            app.mUpdateCount = u;
            if (u == fileReadUpdate) {
                Plinth::Buffer b;
                ASSERT_TRUE(app.mDemo->ReadFileThrough(dataFile, b, false));
                recordedText.assign(reinterpret_cast<const char*>(b.DataPointer()), b.ByteLength());
                std::string s = "typed name";
                app.mDemo->RecordOrReplayString(s);
                // A failed read is recorded as well. The playback has to ask for it at the same
                // point, or the records that follow would no longer line up with the questions.
                EXPECT_FALSE(app.mDemo->ReadFileThrough(dataFile + ".missing", b, false));
            }
            while (next < script.size() && script[next].update == u) {
                const Step& st = script[next++];
                // Queued and processed one at a time, so a message goes through the app's normal
                // handling and is recorded on the way, unlike with DemoApp::Record.
                app.mDeferredMessages.push_back({app.mMainWindow, st.message, st.wParam, st.lParam});
                app.ProcessDeferredMessages(false);
            }
        }
        recorded = InputCalls(app.fake);
        seed = app.mRandomSeed;
    }
    ASSERT_EQ(recordedText, "level data");
    ASSERT_GT(recorded.size(), 8u);
    ASSERT_TRUE(DeleteFile(dataFile));  // playback must not need the file itself

    DemoApp app;
    app.mDemo->mPlaying = true;
    app.mDemo->mFileName = file;
    app.InitializeApplication();
    EXPECT_EQ(app.mRandomSeed, seed);
    // The update counter at the time the demo was written, not the update of the last input, which
    // was at 70.
    EXPECT_EQ(app.mDemo->mLength, 80);
    EXPECT_TRUE(app.mWindowed);  // from the display record
    app.fake->Take();
    for (int u = 1; u <= 80; ++u) {
        app.mUpdateCount = u;
        if (u == fileReadUpdate) {
            Plinth::Buffer b;
            // Playback must ask for the same answers in the same order as the recording: the file,
            // the typed text, then the missing file. The events of an update are replayed after
            // its answers, as they were recorded.
            ASSERT_TRUE(app.mDemo->ReadFileThrough(dataFile, b, false));
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.DataPointer()), b.ByteLength()),
                      "level data");
            std::string s;
            app.mDemo->RecordOrReplayString(s);
            EXPECT_EQ(s, "typed name");
            EXPECT_FALSE(app.mDemo->ReadFileThrough(dataFile + ".missing", b, false));
        }
        app.ReplayDemoEvents();
    }
    EXPECT_EQ(InputCalls(app.fake), recorded);
    // The same input as window messages, for a layer that reads the window's messages: a button
    // comes after the move to its place.
    const std::vector<std::string> messages = {
        MessageText(WM_MOUSEMOVE, 0, MakeLParam(10, 10)),
        MessageText(WM_MOUSEMOVE, 0, MakeLParam(20, 15)),
        MessageText(WM_MOUSEMOVE, 0, MakeLParam(21, 15)),
        MessageText(WM_LBUTTONDOWN, 0, MakeLParam(21, 15)),
        MessageText(WM_MOUSEMOVE, 0, MakeLParam(300, 200)),
        MessageText(WM_LBUTTONUP, 0, MakeLParam(300, 200)),
        MessageText(WM_KEYDOWN, 'Q', 0),
        MessageText(WM_CHAR, 'q', 0),
        MessageText(WM_KEYUP, 'Q', 0),
        MessageText(WM_MOUSEWHEEL, MakeWParam(0, 360), 0),
        MessageText(WM_MOUSEMOVE, 0, MakeLParam(22, 16)),
        MessageText(WM_RBUTTONDBLCLK, 0, MakeLParam(22, 16)),
        MessageText(WM_MOUSEMOVE, 0, MakeLParam(23, 16)),
        MessageText(WM_RBUTTONUP, 0, MakeLParam(23, 16)),
    };
    // Ten scripted messages come back as fourteen: the four button messages are each at a place
    // the pointer had not yet reached, so each brings a move of its own.
    EXPECT_EQ(app.replayed, messages);
    EXPECT_FALSE(app.mDemo->mDesynced);
    EXPECT_TRUE(app.mDemo->PlaybackEnded());
    // Past the last record the replay runs on to the recorded length, and holds there.
    EXPECT_EQ(app.mDemo->mLastRecordUpdate, 80);
}

// A handler that reads the clipboard, as a paste does.
class PastingManager : public FakeWidgetManager {
public:
    explicit PastingManager(Plinth::PlinthAppBase* app) : FakeWidgetManager(app, nullptr), app_(app) {}
    bool HandleChar(char c) override {
        FakeWidgetManager::HandleChar(c);
        // 22 is the control character that Ctrl+V produces. The clipboard is asked for while the
        // char is still being handled, which is what puts one record right behind the other.
        if (c == 22) pasted.push_back(app_->GetClipboardText());
        return true;
    }
    std::vector<std::string> pasted;

private:
    Plinth::PlinthAppBase* app_;
};

// The clipboard record a paste makes follows the paste's own record, so the replay goes on past it.
TEST_F(DemoRoundTrip, ARecordedPasteReplaysAndWhatFollowsItToo) {
    const std::string file = kandrel::test::MakeTempDir("demo") + "/paste.dmo";
    // Replaces the app's widget manager before startup. Both pointers have to change, since
    // app.fake would otherwise still point at the deleted object. The manager is also returned as
    // its own type, to give access to pasted.
    auto usePasting = [](DemoApp& app) {
        auto* manager = new PastingManager(&app);
        delete app.mWidgetManager;
        app.mWidgetManager = app.fake = manager;
        return manager;
    };
    // A plain character between two pastes shows that playback finds its way past the first
    // clipboard record and can still answer the second.
    const std::vector<std::pair<int, uint32_t>> chars = {{2, 22}, {3, 'x'}, {5, 22}};
    std::vector<std::string> recorded;
    {
        DemoApp app;
        PastingManager* manager = usePasting(app);
        app.mDemo->mRecording = true;
        app.mDemo->mFileName = file;
        app.InitializeApplication();
        app.mLoopRunning = true;
        // Set through the platform, not the app, so the text can reach the demo only by way of the
        // handler's read.
        platform::SetClipboardText("pasted text");
        for (int u = 1; u <= 8; ++u) {
            app.mUpdateCount = u;
            for (auto [update, c] : chars)
                if (update == u) {
                    app.mDeferredMessages.push_back({app.mMainWindow, WM_CHAR, c, 0});
                    app.ProcessDeferredMessages(false);
                }
        }
        ASSERT_EQ(manager->pasted, (std::vector<std::string>{"pasted text", "pasted text"}));
        recorded = InputCalls(manager);
    }
    // With another text on the clipboard, the player can get "pasted text" only from the
    // recording.
    platform::SetClipboardText("something else");
    DemoApp app;
    PastingManager* manager = usePasting(app);
    app.mDemo->mPlaying = true;
    app.mDemo->mFileName = file;
    app.InitializeApplication();
    for (int u = 1; u <= 8; ++u) {
        app.mUpdateCount = u;
        app.ReplayDemoEvents();
    }
    // 120 is the code of 'x'.
    EXPECT_EQ(recorded, (std::vector<std::string>{"char 22", "char 120", "char 22"}));
    EXPECT_EQ(InputCalls(manager), recorded);
    EXPECT_EQ(manager->pasted, (std::vector<std::string>{"pasted text", "pasted text"}));
    EXPECT_FALSE(app.mDemo->mDesynced);
}

// The pointer leaving the window and coming back is recorded at its update: the replay hands the
// leave to the widgets and holds the pointer inside or outside as the recording had it.
TEST_F(DemoRoundTrip, ThePointerLeavingAndComingBackReplaysAtItsUpdates) {
    const std::string file = kandrel::test::MakeTempDir("demo") + "/presence.dmo";
    constexpr int kUpdates = 8;
    auto step = [this](DemoApp& app, int u) {
        if (u == 2 || u == 6) {
            app.mDeferredMessages.push_back({app.mMainWindow, WM_MOUSEMOVE, 0, MakeLParam(10 * u, 10)});
        } else if (u == 4) {
            // Moves the backend's pointer outside without any mouse message. The timer message
            // that follows merely gives the app something to process, during which it finds the
            // pointer gone.
            hb->MovePointer(app.mMainWindow, -40, -40);
            app.mDeferredMessages.push_back({app.mMainWindow, WM_TIMER, 0, 0});
        } else {
            return;
        }
        app.ProcessDeferredMessages(false);
    };
    std::vector<bool> insideRecorded, insideReplayed;
    std::vector<std::string> recorded;
    {
        DemoApp app;
        StartRecording(app, file);
        for (int u = 1; u <= kUpdates; ++u) {
            app.mUpdateCount = u;
            step(app, u);
            insideRecorded.push_back(app.mMouseInWindow);
        }
        recorded = InputCalls(app.fake);
    }
    // No move has arrived at update 1, so the pointer starts outside. It is inside from 2, outside
    // from 4 and inside again from 6; updates without a step keep the state before them.
    ASSERT_EQ(insideRecorded, (std::vector<bool>{false, true, true, false, false, true, true, true}));
    ASSERT_EQ(recorded, (std::vector<std::string>{"move 20,10", "exit", "move 60,10"}));

    DemoApp app;
    app.mDemo->mPlaying = true;
    app.mDemo->mFileName = file;
    app.InitializeApplication();
    app.fake->Take();
    for (int u = 1; u <= kUpdates; ++u) {
        app.mUpdateCount = u;
        // step is not called here and the backend's pointer is not moved, so the changes in
        // mMouseInWindow have to come from the demo.
        app.ReplayDemoEvents();
        insideReplayed.push_back(app.mMouseInWindow);
    }
    EXPECT_EQ(insideReplayed, insideRecorded);
    EXPECT_EQ(InputCalls(app.fake), recorded);
    EXPECT_FALSE(app.mDemo->mDesynced);
}

class DemoFileTest : public DemoTest {
protected:
    void SetUp() override {
        DemoTest::SetUp();
        file = kandrel::test::MakeTempDir("demo") + "/d.dmo";
    }
    // Folds result and message into one string, so a caller can check success and the exact error
    // text with a single comparison. Each call overwrites the same file.
    std::string Read(DemoApp& app, const std::string& image) {
        EXPECT_TRUE(WriteFileAtomically(file, image));
        app.mDemo->mFileName = file;
        std::string message;
        return app.ReadDemoFile(&message) ? "ok" : message;
    }
    std::string file;
};

TEST_F(DemoFileTest, HeaderChecks) {
    DemoApp app;
    app.mProductVersion = "1.1";
    // An empty table is four bytes, just the count of 0. The table lengths tried below are
    // measured against that.
    const std::string table = MarkerTable({}, 0);
    EXPECT_EQ(Read(app, DemoImage("1.1", table, "x")), "ok");
    EXPECT_EQ(app.mRandomSeed, 1234u);
    EXPECT_EQ(app.mDemo->mLength, 500);
    EXPECT_EQ(Read(app, DemoImage("1.0", table, "x")), "This demo file appears to be for '1.0'");
    EXPECT_EQ(Read(app, DemoImage("1.1", table, "x", 0x42BEEF77)), "Invalid demo file.");
    EXPECT_EQ(Read(app, DemoImage("1.1", table, "")), "Invalid demo file.");  // no events
    EXPECT_EQ(Read(app, DemoImage("1.1", table, "xy", 0x42BEEF78, 40)),
              "Invalid demo file.");  // table too long
    // A table claiming every byte that is left leaves no room for the length and the events.
    EXPECT_EQ(Read(app, DemoImage("1.1", table, "x", 0x42BEEF78, 9)), "Invalid demo file.");
    // After the table length come 9 bytes: 4 of table, 4 of demo length and 1 of events. A claim
    // of 9 leaves nothing, and a claim of 8 leaves one byte, too few even for the demo length.
    EXPECT_EQ(Read(app, DemoImage("1.1", table, "x", 0x42BEEF78, 8)), "Invalid demo file.");
    // The table claims three markers but holds one, so reading the second runs out of data.
    EXPECT_EQ(Read(app, DemoImage("1.1", MarkerTable({{"a", 5}}, 3), "x")), "Invalid demo file.");  // too few
    // The fixed fields before the version take 14 bytes, so the cut falls after the first
    // character of the version text.
    EXPECT_EQ(Read(app, DemoImage("1.1", table, "x").substr(0, 15)), "Invalid demo file.");  // cut short
    app.mDemo->mFileName = file + ".none";
    std::string message;
    EXPECT_FALSE(app.ReadDemoFile(&message));
    EXPECT_EQ(message, "Demo file not found: " + file + ".none");
}

TEST_F(DemoFileTest, LongVersionTextsAreReadWhole) {
    DemoApp app;
    app.mProductVersion = std::string(300, 'v');
    EXPECT_EQ(Read(app, DemoImage(app.mProductVersion, MarkerTable({}, 0), "x")), "ok");
    // Differs only in the last of 300 characters. A comparison or message that used a shortened
    // text would not show the difference.
    const std::string other = std::string(299, 'v') + "w";
    EXPECT_EQ(Read(app, DemoImage(other, MarkerTable({}, 0), "x")),
              "This demo file appears to be for '" + other + "'");
}

TEST_F(DemoFileTest, MarkersAndWriterLayout) {
    DemoApp app;
    app.mProductVersion = "2.0";
    ASSERT_EQ(Read(app, DemoImage("2.0", MarkerTable({{"Level 2", 300}, {"Boss", 450}}, 2), "\x05")), "ok");
    ASSERT_EQ(app.mDemo->mMarkers.size(), 2u);
    EXPECT_EQ(app.mDemo->mMarkers[1], (std::pair<std::string, int>{"Boss", 450}));

    // The time to the end, for markers still ahead.
    app.mFrameTime = 10;
    app.mDemo->mLength = 360500;
    app.mUpdateCount = 350;
    const auto lines = app.PendingMarkerLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, "Boss (01:00:00)");
    EXPECT_EQ(lines[0].second, 450);

    // The writer lays down exactly the documented bytes.
    DemoApp writer;
    writer.mProductVersion = "2.0";
    writer.mDemo->mRecording = true;
    writer.mRandomSeed = 0x01020304;
    writer.mDemo->mFileName = file;
    writer.mUpdateCount = 7;
    writer.mDemo->WriteCommand(9);
    writer.WriteDemoFile();
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(file, bytes));
    // The explicit sizes keep the zero bytes. The version stands in a literal of its own because
    // "\0" directly followed by "2" would be read as the octal escape \02. The last two bytes are
    // the record: delta 7, kind 0 and command 9 give 7 + (9 << 5) = 0x127, low byte first.
    const std::string expected = std::string(
                                     "\x78\xEF\xBE\x42\x02\0\0\0\x04\x03\x02\x01\x03\0"
                                     "2.0",
                                     17) +
                                 std::string("\x04\0\0\0\0\0\0\0\x07\0\0\0", 12) + "\x27\x01";
    EXPECT_EQ(bytes, expected);
    // An app writes its recording when it is destroyed; with the flag off, the file is not written
    // a second time.
    writer.mDemo->mRecording = false;
}

// Lengths and marker updates come from the file: the times and targets made from them stay defined
// at the ends of the int range.
TEST_F(DemoFileTest, LengthsAndMarkersAtTheEndsOfTheIntRange) {
    DemoApp app;
    app.mProductVersion = "2.0";
    std::string image = DemoImage("2.0", MarkerTable({{"far", INT32_MAX}, {"near", 1}}, 2), "\x05");
    // The demo length is the four bytes before the single event byte at the end of the image.
    image.replace(image.size() - 5, 4, std::string("\0\0\0\x80", 4));  // a length of INT32_MIN
    ASSERT_EQ(Read(app, image), "ok");
    ASSERT_EQ(app.mDemo->mLength, INT32_MIN);
    app.mFrameTime = 10;
    const auto lines = app.PendingMarkerLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].second, INT32_MAX);
    // (INT32_MIN - 1) * 10 ms is about -21474836 seconds, or -5965 hours, -13 minutes and -56
    // seconds. Neither the difference nor the product fits in 32 bits, so the calculation needs a
    // wider type. Division toward zero gives each part its own minus sign.
    EXPECT_EQ(lines[1].first, "near (-5965:-13:-56)");
    // Stepping back from INT32_MIN must stop there and not wrap round to a large positive target.
    // At INT32_MAX there is room, and '4' goes back its usual 12000 updates.
    struct Key {
        int key;
        int length;
        int target;
    } keys[] = {{'4', INT32_MIN, INT32_MIN},
                {'9', INT32_MIN, INT32_MIN},
                {'0', INT32_MIN, INT32_MIN},
                {'4', INT32_MAX, INT32_MAX - 12000}};
    for (const Key& k : keys) {
        app.mDemo->mLength = k.length;
        app.SteerDemoPlayback(k.key);
        EXPECT_EQ(app.mDemo->mTargetUpdate, k.target) << char(k.key);
    }
    app.mDemo->mLength = INT32_MIN;
    // At 10 ms an update, 99999 hours is about 36 billion updates, beyond 32 bits even before it
    // is subtracted from the length.
    EXPECT_EQ(app.JumpTargetForText("99999:0:0"), INT32_MIN);
}

// A demo that cannot be written whole leaves the last good file and is not attached to a report.
TEST_F(DemoFileTest, AFullDiskKeepsTheOldDemoAndAttachesNothing) {
    kandrel::test::WriteFileBytes(file, "the last good demo");
    DemoApp app;
    app.mDemo->mFileName = file;
    app.mDemo->mRecording = true;
    app.mUpdateCount = 40;
    app.mDemo->WriteCommand(9);
    // Makes writing this demo fail with "no space left on device". The fault stays in place for
    // both attempts below, the ordinary write and the one for a crash report.
    platform::InjectFileFault(platform::FileFault::Write, file, ENOSPC, 10);
    EXPECT_FALSE(app.WriteDemoFile());
    EXPECT_EQ(kandrel::test::ReadFileBytes(file), "the last good demo");
    EXPECT_EQ(app.CloseDemoForCrashReport(), "");
    EXPECT_EQ(kandrel::test::ReadFileBytes(file), "the last good demo");
    platform::ClearFileFaults();
    std::vector<platform::DirEntry> entries;
    // The folder was made for this test and holds nothing but the old demo, so a second entry
    // could only be a leftover of the failed writes.
    ASSERT_TRUE(platform::ListDirectory(file.substr(0, file.rfind('/')), entries));
    EXPECT_EQ(entries.size(), 1u);  // no temporary file left
}

// Recorded lengths are checked against the data before anything is copied.
TEST_F(DemoTest, LengthsBeyondTheDataEndPlaybackAsDesync) {
    for (int command : {15, 18}) {
        DemoApp app;
        app.mDemo->mPlaying = true;
        Plinth::Buffer& s = app.mDemo->mStream;
        // A hand-made record header: delta 0, kind 0, then the command. Command 15, a file read,
        // has a found bit before its length; command 18, a buffer, has the length at once.
        s.WriteBits(0, 4);
        s.WriteBits(0, 1);
        s.WriteBits(static_cast<uint32_t>(command), 5);
        if (command == 15) s.WriteBits(1, 1);
        // Claims nearly 2 GB where a single byte follows. Allocating or copying by this length
        // before checking it would fail or run past the stream.
        s.WriteInt32(0x7FFFFFF0);
        s.WriteUInt8(1);
        s.WriteBits(3, 4);  // a later record that must never be read
        Plinth::Buffer out;
        // Something already in the buffer, to show that a failed answer empties it and does not
        // leave old contents for the caller.
        out.WriteUInt8(9);
        if (command == 15) {
            EXPECT_FALSE(app.mDemo->ReadFileThrough("any", out, false));
        } else {
            app.mDemo->RecordOrReplayBuffer(out);
        }
        EXPECT_EQ(out.ByteLength(), 0) << command;
        EXPECT_TRUE(app.mDemo->mDesynced);
        EXPECT_EQ(app.mDemo->mLastRecordUpdate, app.mUpdateCount);  // holds here
        app.ReplayDemoEvents();
        // Still 0: had the later record's header been taken up, its delta of 3 would have moved
        // this on.
        EXPECT_EQ(app.mDemo->mLastRecordUpdate, 0);
    }
}

// An answer asked for where the recording has a record of another kind ends playback there: that
// record's bits are never read as the answer, and the live answer stands.
TEST_F(DemoTest, AnAnswerAskedForWhereTheRecordingHasAnotherRecordEndsPlaybackAsDesync) {
    constexpr int kSettingRead = 11, kSettingWrite = 12, kFileRead = 15, kBuffer = 18;
    constexpr int kKeyDown = 3, kFiller = 31;
    for (int asked : {kSettingRead, kSettingWrite, kFileRead, kBuffer}) {
        // The third choice is another kind of answer, picked so that it never equals the one asked
        // for. A record that also carries a length is the easiest to mistake for the right one.
        for (int recorded : {kFiller, kKeyDown, asked == kBuffer ? kFileRead : kBuffer}) {
            SCOPED_TRACE(std::to_string(asked) + " asked, " + std::to_string(recorded) + " recorded");
            DemoApp app;
            app.mDemo->mPlaying = true;
            Plinth::Buffer& s = app.mDemo->mStream;
            s.WriteBits(0, 4);
            s.WriteBits(0, 1);
            s.WriteBits(static_cast<uint32_t>(recorded), 5);
            // Bits that would pass for a found, written or one-byte answer.
            s.WriteBits(1, 1);
            for (int i = 0; i < 3; ++i) s.WriteInt32(1);
            // 4 bits of delta, 1 of kind and 5 of command. The read position must stop right here,
            // which shows that none of the payload was consumed.
            const int header = 10;
            switch (asked) {
                case kBuffer: {
                    Plinth::Buffer live;
                    live.WriteUInt8(9);
                    app.mDemo->RecordOrReplayBuffer(live);
                    // Unlike a bad length in a matching record, which empties the buffer, a record
                    // of another kind leaves the caller's own value alone.
                    EXPECT_EQ(Bytes(live), std::vector<uint8_t>{9});
                    break;
                }
                case kFileRead: {
                    Plinth::Buffer out;
                    EXPECT_FALSE(app.mDemo->ReadFileThrough("any", out, false));
                    break;
                }
                case kSettingWrite: EXPECT_FALSE(app.mDemo->ReplaySettingWrite()); break;
                case kSettingRead: {
                    uint32_t type = 0;
                    char data[8] = {};
                    int length = -1;
                    EXPECT_FALSE(app.mDemo->ReplaySettingRead(type, data, sizeof data, length));
                    // The output length keeps the value it had before the call, so a refused
                    // answer does not look like an empty setting.
                    EXPECT_EQ(length, -1);
                    break;
                }
            }
            EXPECT_TRUE(app.mDemo->mDesynced);
            EXPECT_EQ(app.mDemo->mStream.ReadPosition(), header);
            EXPECT_TRUE(app.mDemo->PlaybackEnded());
        }
    }
}

TEST_F(DemoTest, PlaybackKeys) {
    DemoApp app;
    app.mDemo->mPlaying = true;
    app.mFrameTime = 10;
    app.mDemo->mLength = 100000;
    app.mUpdateCount = 50;
    struct Case {
        int key;
        int target;
    };
    // Targets count back from the end of the demo, not from the current update. At 10 ms an
    // update, '4' is 120 seconds or 12000 updates before the end, '9' is 5 seconds or 500 updates,
    // and '0' is the end itself.
    for (const Case& c : {Case{'0', 100000}, Case{'4', 88000}, Case{'5', 91000}, Case{'6', 94000},
                          Case{'7', 97000}, Case{'8', 99000}, Case{'9', 99500}}) {
        app.SteerDemoPlayback(c.key);
        EXPECT_EQ(app.mDemo->mTargetUpdate, c.target) << static_cast<char>(c.key);
    }
    app.SteerDemoPlayback('n');
    // One past the current update 50, so playback advances by a single update.
    EXPECT_EQ(app.mDemo->mTargetUpdate, 51);
    EXPECT_TRUE(app.mDemo->mSingleStep);
    app.SteerDemoPlayback('+');
    app.SteerDemoPlayback('+');
    EXPECT_DOUBLE_EQ(app.mSpeed, 2.25);
    app.SteerDemoPlayback('=');
    EXPECT_DOUBLE_EQ(app.mSpeed, 1.0);
    app.SteerDemoPlayback('P');
    EXPECT_TRUE(app.mDemo->mPaused);
    app.SteerDemoPlayback('m');
    EXPECT_TRUE(app.mDemo->mFastForward);

    // "1:30" counts 91 seconds back from the end.
    EXPECT_EQ(app.JumpTargetForText("1:30"), 100000 - 9100);
    EXPECT_EQ(app.JumpTargetForText("0:1:30"), 100000 - 9100);
    EXPECT_EQ(app.JumpTargetForText("abc"), 100000 - 100);
}

// A recorded close ends the replaying program; a recorded deactivation while a link was being
// opened counts as the link having opened.
TEST_F(DemoTest, ReplayedCloseAndDeactivation) {
    struct Case {
        uint32_t message, wParam;
        bool shutDown, linkPending;
    } cases[] = {
        {WM_CLOSE, 0, true, true}, {WM_ACTIVATEAPP, 0, false, false}, {WM_ACTIVATEAPP, 1, false, true}};
    for (const Case& c : cases) {
        int update = 0;
        // A recorder of its own makes the stream, so nothing but the message under test, and any
        // records its gap needs, is replayed.
        Plinth::DemoRecorder recording(update);
        recording.mRecording = true;
        update = 2;
        recording.RecordMessage(c.message, c.wParam, 0, true, true);
        DemoApp app;
        app.mDemo->mStream = recording.mStream;
        app.mDemo->mPlaying = true;
        app.mLinkPending = true;
        app.mLastLink = "https://example.invalid/";
        for (int u = 0; u <= 2; ++u) {
            app.mUpdateCount = u;
            app.ReplayDemoEvents();
        }
        // Only the close shuts the program down, and it leaves the link pending. WM_ACTIVATEAPP
        // with wParam 0 is a deactivation and settles the link; with 1 the app is being activated,
        // which says nothing about the link.
        EXPECT_EQ(app.mShuttingDown.load(), c.shutDown) << c.message << " " << c.wParam;
        EXPECT_EQ(app.mLinkPending, c.linkPending) << c.message << " " << c.wParam;
        app.mDemo->mPlaying = false;
    }
}

// The sound key of a replay silences music and effects, remembering both, and gives them back.
TEST_F(DemoTest, TheSoundKeyTogglesMusicAndEffects) {
    DemoApp app;
    app.mDemo->mPlaying = true;
    app.ChangeMusicVolume(0.6);
    app.ChangeEffectsVolume(0.3);
    app.SteerDemoPlayback('s');
    EXPECT_EQ(app.mMusicVolume, 0.0);
    EXPECT_EQ(app.mEffectsVolume, 0.0);
    // The second press must restore the two volumes separately, which is why they were set to
    // different values. Either case of the letter works.
    app.SteerDemoPlayback('S');
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.6);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 0.3);
    app.mDemo->mPlaying = false;
}

TEST_F(DemoTest, JumpAndMarkerPrompts) {
    DemoApp app;
    app.mDemo->mPlaying = true;
    app.mFrameTime = 10;
    app.mDemo->mLength = 10000;
    app.mDemo->mMarkers = {{"early", 10}, {"late", 9000}};
    app.mUpdateCount = 100;
    std::vector<PromptRequest> seen;
    PromptAnswer reply;
    // The handler captures reply by reference, so assigning to it below decides how the next
    // prompt is answered, and seen collects what the user would have been shown.
    SetPromptHandler([&](const PromptRequest& r) {
        seen.push_back(r);
        return reply;
    });
    reply = {true, "0:10", -1};
    app.SteerDemoPlayback('j');
    // "0:10" is 10 seconds plus the added one: 11 seconds at 100 updates each is 1100.
    EXPECT_EQ(app.mDemo->mTargetUpdate, 10000 - 1100);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].caption, "Jump To Time");

    reply = {false, "", -1};  // cancelled
    app.SteerDemoPlayback('J');
    EXPECT_EQ(app.mDemo->mTargetUpdate, 10000 - 1100);
    // The last jump is offered again, also without a registry key.
    ASSERT_TRUE(app.mRegistryKey.empty());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, "0:10");

    // Picks the first item of the list as shown. "early" at 10 is behind update 100 and not
    // listed, so item 0 is "late", although it is the second entry of mMarkers. The target must
    // come from the shown list.
    reply = {true, "", 0};
    app.SteerDemoPlayback('l');
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].caption, "Marker List");
    EXPECT_EQ(seen[2].items, (std::vector<std::string>{"late (00:00:10)"}));
    EXPECT_EQ(app.mDemo->mTargetUpdate, 9000);
    // The handler refers to local variables of this test, so it has to be removed before they go
    // out of scope.
    SetPromptHandler(nullptr);
}

}  // namespace

namespace {

using namespace apptest;

class ClipboardDemoTest : public AppTest {};

// A clipboard text longer than a demo text holds replays exactly as the recording saw it.
TEST_F(ClipboardDemoTest, LongClipboardTextsReplayAsRecorded) {
    DemoApp recorder;
    // Startup comes before mRecording is set, so no startup records get into the stream. The
    // player below is not initialized either and finds the clipboard record where it expects it.
    recorder.InitializeApplication();
    recorder.mDemo->mRecording = true;
    const std::string text(70000, 'c');
    recorder.SetClipboardText(text);
    const std::string seen = recorder.GetClipboardText();
    // The recording app gets the shortened text too, not just the demo. If it saw all 70000
    // characters while the demo kept fewer, the replay would behave differently from the
    // recording.
    EXPECT_EQ(seen.size(), static_cast<size_t>(Plinth::Buffer::kMaxTextLength));

    DemoApp player;
    player.mDemo->mPlaying = true;
    // Hands the stream over in memory, without writing and reading a demo file.
    player.mDemo->mStream.AssignBytes(recorder.mDemo->mStream.DataPointer(),
                                      recorder.mDemo->mStream.ByteLength());
    EXPECT_EQ(player.GetClipboardText(), seen);
    EXPECT_FALSE(player.mDemo->mDesynced);
    recorder.mDemo->mRecording = false;
}

}  // namespace
