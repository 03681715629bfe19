#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/util/Buffer.h"

namespace Plinth {

// One input record of a demo, decoded for the application to act on.
struct DemoEvent {
    enum Kind {
        kPointerMove,    // x, y: the pointer's new place
        kPointerButton,  // x, y, code (1 left, 2 left double, 3 middle, -1 right, -2 right double), down
        kActive,         // flag
        kMinimized,      // flag
        kKeyDown,        // value: the key code
        kKeyUp,          // value
        kChar,           // value
        kClose,
        kPointerEnter,
        kPointerLeave,  // x, y
        kLoadingDone,
        kWheel,    // value: notches
        kDisplay,  // flag: windowed; value: refresh rate
        kFiller,
    };
    Kind kind = kFiller;
    int x = 0;
    int y = 0;
    int code = 0;
    bool down = false;
    bool flag = false;
    int value = 0;
};

// The window message an input record stands for.
struct DemoMessage {
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

// The message a pointer, key, character or wheel record was recorded from; false for the rest.
bool InputMessageOf(const DemoEvent& event, DemoMessage& out);

// Records a session's input and outside answers (settings, files, transfers) into a bit stream,
// or plays one back, and keeps its file. Records carry the update they happened at as a delta
// from the previous record; the layout of stream and file is a file format.
class DemoRecorder {
public:
    // Commands of the records the application's operations make and consume themselves.
    enum Command {
        kCmdLoadingDone = 9,
        kCmdSettingRead = 11,
        kCmdSettingWrite = 12,
        kCmdFileRead = 15,
        kCmdTransfer = 17,
        kCmdBuffer = 18,
        kCmdFiller = 31,
    };

    // The recorder follows the application's update count.
    explicit DemoRecorder(const int& updateCount);
    DemoRecorder(const DemoRecorder&) = delete;
    DemoRecorder& operator=(const DemoRecorder&) = delete;

    // Writing.
    void WriteUpdateDelta();
    // Starts a command record (delta, kind and command bits).
    void WriteCommand(int command);
    // A window message as the recording keeps it. toMainWindow: it went to the main window;
    // closesApp: a close of the main or the hidden window.
    void RecordMessage(uint32_t message, uint32_t wParam, int32_t lParam, bool toMainWindow, bool closesApp);
    void RecordPointerPresence(bool inWindow);
    void RecordDisplay(bool windowed, int refreshRate);
    // The crash record, which lets a replay end where the recording did.
    void RecordCrash();

    // Reading. The next record's header, when none is pending; true when that record is due now.
    bool ReadNextRecordHeader();
    // The next input record due at this update, decoded; false when none is due, playback has
    // ended, or the next record is one an operation consumes itself. An unknown command ends
    // playback as a desync.
    bool NextDueEvent(DemoEvent& event);
    // Every record takes 10 bits or more, so fewer left over are the last byte's padding; a record
    // whose header was read still counts even when it ends the data.
    bool PlaybackEnded() const {
        return mDesynced || (mNeedHeader && mStream.BitLength() - mStream.ReadPosition() < 10);
    }
    void EndAsDesync(const std::string& reason);
    // A recorded length that the data cannot hold ends playback; true when it does.
    bool LengthInvalid(uint32_t length, uint32_t capacity);
    // Reads the header of the answer an operation asks for. A record of another kind ends playback
    // as a desync: its bits would otherwise be read as the answer. False when it does.
    bool TakeAnswerHeader(int command);

    // Outside answers, recorded or replayed.
    void RecordOrReplayBuffer(Buffer& buffer);
    void RecordOrReplayByte(uint8_t& value);
    void RecordOrReplayString(std::string& value);
    bool ReadFileThrough(const std::string& path, Buffer& out, bool bypass);
    // A transfer's result change: recorded; or, when playing, the next record if it is this
    // transfer's (false otherwise, the record left in place).
    void RecordTransfer(int id, int result, const std::string& content);
    bool TakeTransferRecord(int id, int& result, std::string& content);
    // Settings store answers. Replaying a write answers what the recording got; a read fills
    // type, data (room bytes there) and length as the recording found them.
    void RecordSettingWrite(bool written);
    bool ReplaySettingWrite();
    void RecordSettingRead(bool found, uint32_t type, const std::string& bytes);
    bool ReplaySettingRead(uint32_t& type, void* data, int room, int& length);

    // The file: magic, version, random seed, product version, marker table, length, stream.
    // Reading checks the product version; seed receives the recorded one.
    bool ReadFile(const std::string& productVersion, uint32_t& seed, std::string* message);
    // Replaces the file whole or not at all; false (and logged) when it could not be written.
    bool WriteFile(uint32_t seed, const std::string& productVersion);

    // Playback targets: a time typed as "h:m:s" counted back from the end, the marker lines
    // "name (hh:mm:ss)" still ahead, and the keys that jump back from the end.
    int JumpTargetForText(const std::string& text, int frameTime) const;
    std::vector<std::pair<std::string, int>> PendingMarkerLines(int frameTime) const;
    int TargetBeforeEnd(int milliseconds, int frameTime) const;
    // Milliseconds left to play at this update.
    int64_t RemainingMs(int frameTime) const;

    // Where a playing demo's pointer is. The cursor thread draws it while the main thread plays
    // the demo, so the point is stored whole and both it and mPlaying are atomic. Aligned to its
    // size, so every compiler loads and stores it with one instruction instead of leaving it to
    // the runtime's atomic library.
    struct alignas(2 * sizeof(int)) Point {
        int x = 0;
        int y = 0;
    };
    // The library answers lock-free from the size alone; the alignment is what makes it so.
    static_assert(alignof(Point) == sizeof(Point), "the replay pointer must be aligned to its size");
    static_assert(std::atomic<Point>::is_always_lock_free);
    Point ReplayPointer() const { return mReplayPointer.load(); }
    void SetReplayPointer(int x, int y) { mReplayPointer.store(Point{x, y}); }

    bool mRecording = false;
    std::atomic<bool> mPlaying{false};
    bool mCloseSeen = false;
    std::string mFilePrefix = "plinthapp";
    std::string mFileName;
    int mLength = 0;
    int mLastRecordUpdate = 0;
    bool mLoadingMarkerSeen = false;
    Buffer mStream;
    bool mNeedHeader = true;
    bool mNextIsPointer = false;
    int mNextCommand = 0;
    int mRecordCount = -1;
    int mRecordStart = 0;
    bool mDesynced = false;
    std::vector<std::pair<std::string, int>> mMarkers;

    // Playback controls (driven by the playback keys).
    bool mPaused = false;
    int mTargetUpdate = 0;
    bool mFastForward = false;
    bool mSingleStep = false;

private:
    void WritePointerMove(int x, int y);
    void WritePointerButton(int code, bool down);
    void SetEventPoint(DemoEvent& event) const {
        const Point p = ReplayPointer();
        event.x = p.x;
        event.y = p.y;
    }

    const int& mUpdateCount;
    std::atomic<Point> mReplayPointer{Point{}};
};

}  // namespace Plinth
