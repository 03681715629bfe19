/*
 * Records a session as a stream of timed bit records and later feeds the same stream back in place
 * of the live sources. A record holds the updates passed since the one before it, a pointer or
 * command code, and its payload. While recording, window messages and the answers of file reads,
 * settings and transfers are appended to mStream in the order they happen. In playback
 * NextDueEvent hands out input records and stops at an answer record, which stays pending until
 * the matching replay call takes it. Both directions must therefore ask in the same order.
 */
#include "engine/app/DemoRecorder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/util/Strings.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"
#include "platform/window/messages.h"

namespace Plinth {

using namespace platform;

namespace {

constexpr uint32_t kDemoMagic = 0x42BEEF78;
constexpr uint32_t kDemoVersion = 2;
// The largest step the 4-bit delta field of a record header can hold.
constexpr int kFillerDelta = 15;
// Relative moves are stored as signed 6-bit numbers, -32 to 31, so a step of 32 or more on either
// axis goes out as an absolute position.
constexpr int kAbsoluteMoveDistance = 32;
constexpr int kMaxAbsoluteCoordinate = 4095;

// Commands of the input records.
enum InputCommand {
    // These numbers are stored in the demo file in a 5-bit field, so they must stay below 32, keep
    // their meaning, and not collide with the other kCmd codes used below.
    kCmdPointerTo = 0,
    kCmdActive = 1,
    kCmdMinimized = 2,
    kCmdKeyDown = 3,
    kCmdKeyUp = 4,
    kCmdChar = 5,
    kCmdClose = 6,
    kCmdPointerEnter = 7,
    kCmdPointerLeave = 8,
    kCmdWheel = 21,
    kCmdDisplay = 23,
};

// The button messages a recording keeps, with their record's code and direction.
struct Button {
    uint32_t message;
    int code;
    bool down;
};
// Searched by message when recording and by code plus direction when replaying, so a pair of code
// and direction may occur only once. Codes must fit a signed 3-bit field, -4 to 3.
constexpr Button kButtons[] = {
    {WM_LBUTTONDOWN, 1, true},  {WM_LBUTTONDBLCLK, 2, true},  {WM_MBUTTONDOWN, 3, true},
    {WM_RBUTTONDOWN, -1, true}, {WM_RBUTTONDBLCLK, -2, true}, {WM_LBUTTONUP, 1, false},
    {WM_MBUTTONUP, 3, false},   {WM_RBUTTONUP, -1, false},
};

// A cursor over the demo file's bytes that notices running past the end.
struct ByteReader {
    // Held by reference: the string has to outlive the reader.
    const std::string& bytes;
    size_t pos = 0;
    bool failed = false;

    // All or nothing: a short read copies nothing and leaves pos alone. Because pos never passes
    // the end, the subtraction cannot wrap, whereas pos + count could for a huge count.
    bool Take(void* out, size_t count) {
        if (count > bytes.size() - pos) {
            failed = true;
            return false;
        }
        std::memcpy(out, bytes.data() + pos, count);
        pos += count;
        return true;
    }
    // Little-endian, so kDemoMagic lies in the file as the bytes 78 EF BE 42. A short read yields
    // 0 and sets failed, which stays set, so a caller can read several fields and test once.
    uint32_t U32() {
        uint8_t b[4] = {};
        Take(b, 4);
        // The top byte is widened before the shift, since 0x80 or more shifted by 24 does not fit
        // a signed int.
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    uint16_t U16() {
        uint8_t b[2] = {};
        Take(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    size_t Remaining() const { return bytes.size() - pos; }
};

void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Saturates, so a far-off jump target ends at the int limits instead of wrapping to the other
// sign.
int ClampToInt(int64_t v) { return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// The inverse of RecordMessage for input events. Returns false for kinds that have no input
// message here, such as kActive or kClose, and for a button pair missing from kButtons, such as
// code 2 with down false; out has been reset by then.
bool InputMessageOf(const DemoEvent& event, DemoMessage& out) {
    out = DemoMessage();
    switch (event.kind) {
        case DemoEvent::kPointerMove:
            out.message = WM_MOUSEMOVE;
            out.lParam = MakeLParam(event.x, event.y);
            return true;
        case DemoEvent::kPointerButton:
            for (const Button& b : kButtons) {
                if (b.code != event.code || b.down != event.down) continue;
                out.message = b.message;
                out.lParam = MakeLParam(event.x, event.y);
                return true;
            }
            return false;
        case DemoEvent::kKeyDown: out.message = WM_KEYDOWN; break;
        case DemoEvent::kKeyUp: out.message = WM_KEYUP; break;
        case DemoEvent::kChar: out.message = WM_CHAR; break;
        case DemoEvent::kWheel:
            out.message = WM_MOUSEWHEEL;
            out.wParam = MakeWParam(0, event.value * kWheelDeltaPerNotch);
            return true;
        default: return false;
    }
    // Reached by the three key and character cases, whose value is the recorded wParam byte.
    out.wParam = static_cast<uint32_t>(event.value);
    return true;
}

// Members are initialised in the order of their declaration, so mFilePrefix must be declared ahead
// of mFileName, which is built from it.
DemoRecorder::DemoRecorder(const int& updateCount)
    : mFileName(mFilePrefix + ".dmo"), mUpdateCount(updateCount) {}

// Starts a record; the caller must write the pointer bit and the code right after it. A gap too
// wide for 4 bits is bridged with filler records: 40 updates become two fillers of 15 and a delta
// of 10, while a gap of exactly 15 needs none.
void DemoRecorder::WriteUpdateDelta() {
    while (mUpdateCount - mLastRecordUpdate > kFillerDelta) {
        mStream.WriteBits(kFillerDelta, 4);
        mStream.WriteBits(0, 1);
        mStream.WriteBits(kCmdFiller, 5);
        mLastRecordUpdate += kFillerDelta;
        // Fillers are counted too, as ReadNextRecordHeader counts them, so the record number in a
        // desync report matches the recording.
        ++mRecordCount;
    }
    mStream.WriteBits(static_cast<uint32_t>(mUpdateCount - mLastRecordUpdate), 4);
    mLastRecordUpdate = mUpdateCount;
    ++mRecordCount;
}

void DemoRecorder::WriteCommand(int command) {
    WriteUpdateDelta();
    mStream.WriteBits(0, 1);
    mStream.WriteBits(static_cast<uint32_t>(command), 5);
}

// Appends a record without payload that replay skips, which carries the recorded time up to the
// current update.
void DemoRecorder::RecordCrash() {
    WriteUpdateDelta();
    mStream.WriteBits(0, 1);
    mStream.WriteBits(kCmdFiller, 5);
}

// Parses the next header at most once: while mNeedHeader is false the pending one is kept, and
// whoever consumes the record sets the flag again. The delta moves mLastRecordUpdate to the update
// the record is due at. With a delta of 3 read at update 100 it becomes 103, and the result is
// false until mUpdateCount gets there.
bool DemoRecorder::ReadNextRecordHeader() {
    if (mNeedHeader) {
        mRecordStart = mStream.ReadPosition();
        mLastRecordUpdate += static_cast<int>(mStream.ReadBits(4, false));
        mNextIsPointer = mStream.ReadBits(1, false) == 1;
        // A pointer record has a 1-bit kind, move or button, in place of the 5-bit command. Both
        // land in mNextCommand, so its value means nothing without mNextIsPointer.
        mNextCommand = static_cast<int>(mStream.ReadBits(mNextIsPointer ? 1 : 5, false));
        mNeedHeader = false;
        ++mRecordCount;
    }
    return mLastRecordUpdate == mUpdateCount;
}

void DemoRecorder::EndAsDesync(const std::string& reason) {
    DebugOutput("Demo playback stopped: " + reason + " (record " + std::to_string(mRecordCount) + ")\n");
    mDesynced = true;
    mNeedHeader = true;
    // A header parsed ahead may have put this in the future; it is brought back to the update
    // where playback stopped.
    mLastRecordUpdate = mUpdateCount;
}

// Claims the next record for an operation that needs its recorded answer now. On success the
// stream stands at the payload, which the caller must read completely; on a mismatch playback ends
// as desynced.
bool DemoRecorder::TakeAnswerHeader(int command) {
    // Uses the header NextDueEvent left pending, if there is one, or parses a new one.
    ReadNextRecordHeader();
    mNeedHeader = true;
    if (!mNextIsPointer && mNextCommand == command) return true;
    EndAsDesync(
        "an answer of command " + std::to_string(command) + " was asked for where the recording has " +
        (mNextIsPointer ? std::string("a pointer record") : "command " + std::to_string(mNextCommand)));
    return false;
}

// Checks a length read from the stream before anything is copied, and ends playback if it exceeds
// the capacity or the data left. True means the caller must stop.
bool DemoRecorder::LengthInvalid(uint32_t length, uint32_t capacity) {
    const int64_t remainingBits =
        static_cast<int64_t>(mStream.BitLength()) - static_cast<int64_t>(mStream.ReadPosition());
    // Multiplied in 64 bits: 0x20000000 bytes times 8 would wrap to 0 in 32 bits and pass.
    if (length <= capacity && static_cast<int64_t>(length) * 8 <= remainingBits) return false;
    EndAsDesync("a recorded length of " + std::to_string(length) + " does not fit");
    return true;
}

// Delivers one input event per call, so the caller repeats it until it returns false. False can
// mean that nothing is due yet, that an answer record is waiting, or that playback has ended.
bool DemoRecorder::NextDueEvent(DemoEvent& event) {
    while (mUpdateCount == mLastRecordUpdate && !PlaybackEnded()) {
        // Parsing a record due later has moved mLastRecordUpdate ahead, so the loop condition
        // fails and the header stays pending for a later call.
        if (!ReadNextRecordHeader()) continue;
        const int command = mNextCommand;
        if (!mNextIsPointer && (command == kCmdSettingRead || command == kCmdSettingWrite ||
                                command == kCmdFileRead || command == kCmdTransfer || command == kCmdBuffer))
            return false;  // the operation that made it consumes it
        // The record is now claimed: its payload has to be read to the last bit, because the next
        // header is parsed from wherever reading stops.
        mNeedHeader = true;
        event = DemoEvent();
        if (mNextIsPointer) {
            if (command == 0) {
                const Point from = ReplayPointer();
                const int dx = static_cast<int>(mStream.ReadBits(6, true));
                const int dy = static_cast<int>(mStream.ReadBits(6, true));
                SetReplayPointer(from.x + dx, from.y + dy);
                event.kind = DemoEvent::kPointerMove;
            } else {
                event.kind = DemoEvent::kPointerButton;
                event.down = mStream.ReadBits(1, false) != 0;
                event.code = static_cast<int>(mStream.ReadBits(3, true));
            }
            // Button records store no position of their own. RecordMessage writes any move first,
            // so the replay pointer is already in place.
            SetEventPoint(event);
            return true;
        }
        switch (command) {
            case kCmdPointerTo: {
                const int x = static_cast<int>(mStream.ReadBits(12, false));
                const int y = static_cast<int>(mStream.ReadBits(12, false));
                SetReplayPointer(x, y);
                event.kind = DemoEvent::kPointerMove;
                SetEventPoint(event);
                return true;
            }
            case kCmdActive:
                event.kind = DemoEvent::kActive;
                event.flag = mStream.ReadBits(1, false) != 0;
                return true;
            case kCmdMinimized:
                event.kind = DemoEvent::kMinimized;
                // Written with WriteFlag, unlike the single bit of kCmdActive, so it has to be
                // read with ReadFlag.
                event.flag = mStream.ReadFlag();
                return true;
            case kCmdKeyDown:
            case kCmdKeyUp:
            case kCmdChar:
                event.kind = command == kCmdKeyDown ? DemoEvent::kKeyDown
                             : command == kCmdKeyUp ? DemoEvent::kKeyUp
                                                    : DemoEvent::kChar;
                event.value = static_cast<int>(mStream.ReadBits(8, false));
                return true;
            case kCmdClose: event.kind = DemoEvent::kClose; return true;
            case kCmdPointerEnter: event.kind = DemoEvent::kPointerEnter; return true;
            case kCmdPointerLeave:
                event.kind = DemoEvent::kPointerLeave;
                SetEventPoint(event);
                return true;
            case kCmdLoadingDone:
                mLoadingMarkerSeen = true;
                event.kind = DemoEvent::kLoadingDone;
                return true;
            case kCmdWheel:
                event.kind = DemoEvent::kWheel;
                event.value = static_cast<int>(mStream.ReadBits(8, true));
                return true;
            case kCmdDisplay:
                event.kind = DemoEvent::kDisplay;
                event.flag = mStream.ReadFlag();
                event.value = mStream.ReadUInt8();
                return true;
            // Goes back to the while loop, not just out of the switch: a filler only advances time
            // and is not reported.
            case kCmdFiller: continue;
            default: EndAsDesync("unknown command " + std::to_string(command)); return false;
        }
    }
    // The recording went on without input after its last record: the replay runs as far, to the
    // recorded length, and holds there.
    if (PlaybackEnded() && !mDesynced && mLastRecordUpdate < mLength) mLastRecordUpdate = mLength;
    return false;
}

// Stores the step from the last replayed position, or nothing if the pointer did not move. From x
// 100, a move to 131 is a relative record of 18 bits, and a move to 132 is an absolute one of 34.
void DemoRecorder::WritePointerMove(int x, int y) {
    const Point from = ReplayPointer();
    const int dx = x - from.x;
    const int dy = y - from.y;
    if (dx == 0 && dy == 0) return;
    if (std::abs(dx) >= kAbsoluteMoveDistance || std::abs(dy) >= kAbsoluteMoveDistance) {
        // Only 12 bits are stored; the recorder follows what the replay will see.
        const int storedX = std::clamp(x, 0, kMaxAbsoluteCoordinate);
        const int storedY = std::clamp(y, 0, kMaxAbsoluteCoordinate);
        SetReplayPointer(storedX, storedY);
        WriteCommand(kCmdPointerTo);
        mStream.WriteBits(static_cast<uint32_t>(storedX), 12);
        mStream.WriteBits(static_cast<uint32_t>(storedY), 12);
    } else {
        WriteUpdateDelta();
        mStream.WriteBits(1, 1);
        mStream.WriteBits(0, 1);
        // The low 6 bits keep the sign, since replay reads the field as signed: -5 is stored as
        // 111011.
        mStream.WriteBits(static_cast<uint32_t>(dx), 6);
        mStream.WriteBits(static_cast<uint32_t>(dy), 6);
        SetReplayPointer(x, y);
    }
}

void DemoRecorder::WritePointerButton(int code, bool down) {
    WriteUpdateDelta();
    mStream.WriteBits(1, 1);
    mStream.WriteBits(1, 1);
    mStream.WriteBits(down ? 1 : 0, 1);
    // Negative codes for the right button survive in 3 bits because replay reads them as signed:
    // -1 is stored as 111.
    mStream.WriteBits(static_cast<uint32_t>(code), 3);
}

// Messages matching none of the branches leave no record. Window state is taken from the main
// window only, and WM_CLOSE only if it closes the application.
void DemoRecorder::RecordMessage(uint32_t msg, uint32_t wParam, int32_t lParam, bool toMainWindow,
                                 bool closesApp) {
    if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) {
        // The move must precede the button record, which has no coordinates. A mouse message that
        // is not in kButtons still leaves its move.
        WritePointerMove(SignedLowWord(static_cast<uint32_t>(lParam)),
                         SignedHighWord(static_cast<uint32_t>(lParam)));
        for (const Button& b : kButtons)
            if (b.message == msg) WritePointerButton(b.code, b.down);
    } else if (msg == WM_ACTIVATEAPP && toMainWindow) {
        WriteCommand(kCmdActive);
        mStream.WriteBits(wParam != 0 ? 1 : 0, 1);
    } else if (msg == WM_SIZE && toMainWindow) {
        WriteCommand(kCmdMinimized);
        mStream.WriteFlag(wParam == SIZE_MINIMIZED);
    } else if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        WriteCommand(kCmdKeyDown);
        mStream.WriteBits(wParam & 0xFF, 8);
    } else if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
        WriteCommand(kCmdKeyUp);
        mStream.WriteBits(wParam & 0xFF, 8);
    } else if (msg == WM_CHAR) {
        WriteCommand(kCmdChar);
        mStream.WriteBits(wParam & 0xFF, 8);
    } else if (msg == WM_CLOSE && closesApp) {
        WriteCommand(kCmdClose);
    } else if (msg == WM_MOUSEWHEEL) {
        WriteCommand(kCmdWheel);
        // Kept as whole notches in a signed byte, which InputMessageOf multiplies back: two
        // notches towards the user are stored as -2.
        mStream.WriteBits(static_cast<uint32_t>(WheelDelta(wParam) / kWheelDeltaPerNotch), 8);
    }
}

void DemoRecorder::RecordPointerPresence(bool inWindow) {
    WriteCommand(inWindow ? kCmdPointerEnter : kCmdPointerLeave);
}

void DemoRecorder::RecordDisplay(bool windowed, int refreshRate) {
    WriteCommand(kCmdDisplay);
    mStream.WriteFlag(windowed);
    mStream.WriteUInt8(static_cast<uint8_t>(refreshRate));
}

// While recording, appends the buffer's contents; in playback, replaces them with the recorded
// ones. After a close or the end of playback, or on a mismatched record, the caller's contents
// stay as they were, while an invalid length leaves the buffer empty. When neither mode is on it
// does nothing.
void DemoRecorder::RecordOrReplayBuffer(Buffer& buffer) {
    if (mPlaying) {
        if (mCloseSeen || PlaybackEnded()) return;
        if (!TakeAnswerHeader(kCmdBuffer)) return;
        const uint32_t length = mStream.ReadInt32();
        buffer.Reset();
        if (LengthInvalid(length, static_cast<uint32_t>(Buffer::kMaxBytes))) return;
        for (uint32_t i = 0; i < length; ++i) buffer.WriteUInt8(mStream.ReadUInt8());
    } else if (mRecording) {
        WriteCommand(kCmdBuffer);
        mStream.WriteInt32(static_cast<uint32_t>(buffer.ByteLength()));
        mStream.WriteRaw(buffer.DataPointer(), buffer.ByteLength());
    }
}

// Only zero or non-zero is kept, in live runs as well: a value of 7 comes back as 1.
void DemoRecorder::RecordOrReplayByte(uint8_t& value) {
    Buffer b;
    b.WriteFlag(value != 0);
    RecordOrReplayBuffer(b);
    b.RewindRead();
    value = b.ReadFlag() ? 1 : 0;
}

// The text makes the round trip through a buffer even when nothing is recorded or replayed. If
// playback has already ended, the caller's own text is read back.
void DemoRecorder::RecordOrReplayString(std::string& value) {
    Buffer b;
    b.WriteText(value);
    RecordOrReplayBuffer(b);
    b.RewindRead();
    value = b.ReadText();
}

// In playback the recorded result is returned and the disk is not touched. A given read must use
// the same bypass value in both runs, or playback asks for a record that was never written.
bool DemoRecorder::ReadFileThrough(const std::string& path, Buffer& out, bool bypass) {
    if (mPlaying && !bypass) {
        if (mCloseSeen || PlaybackEnded() || !TakeAnswerHeader(kCmdFileRead)) return false;
        if (mStream.ReadBits(1, false) == 0) return false;
        const uint32_t length = mStream.ReadInt32();
        out.Reset();
        if (LengthInvalid(length, static_cast<uint32_t>(Buffer::kMaxBytes))) return false;
        for (uint32_t i = 0; i < length; ++i) out.WriteUInt8(mStream.ReadUInt8());
        return true;
    }
    std::string bytes;
    // A file larger than a Buffer may hold counts as not found, and is recorded as such.
    const bool found = ReadWholeFile(path, bytes) && bytes.size() <= static_cast<size_t>(Buffer::kMaxBytes);
    if (found) {
        out.Reset();
        out.AssignBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
    if (mRecording && !bypass) {
        WriteCommand(kCmdFileRead);
        mStream.WriteBits(found ? 1 : 0, 1);
        if (found) {
            mStream.WriteInt32(static_cast<uint32_t>(bytes.size()));
            mStream.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
        }
    }
    return found;
}

// The result is stored in one byte, so it has to lie between 0 and 255 to come back unchanged.
void DemoRecorder::RecordTransfer(int id, int result, const std::string& content) {
    WriteCommand(kCmdTransfer);
    mStream.WriteInt32(static_cast<uint32_t>(id));
    mStream.WriteUInt8(static_cast<uint8_t>(result));
    mStream.WriteText(content);
}

// Can be polled: unlike TakeAnswerHeader it does not end playback when the next record is not due
// or belongs to something else. Until a due transfer record is taken, NextDueEvent delivers no
// input behind it.
bool DemoRecorder::TakeTransferRecord(int id, int& result, std::string& content) {
    if (mCloseSeen || PlaybackEnded() || !ReadNextRecordHeader() || mNextIsPointer ||
        mNextCommand != kCmdTransfer)
        return false;
    const int at = mStream.ReadPosition();
    if (static_cast<int>(mStream.ReadInt32()) != id) {
        // Back to the start of the payload with mNeedHeader still false, so the call for the other
        // id finds the record intact.
        mStream.SetReadPosition(at);  // another transfer's record
        return false;
    }
    result = mStream.ReadUInt8();
    content = mStream.ReadText();
    mNeedHeader = true;
    return true;
}

void DemoRecorder::RecordSettingWrite(bool written) {
    WriteCommand(kCmdSettingWrite);
    mStream.WriteBits(written ? 1 : 0, 1);
}

bool DemoRecorder::ReplaySettingWrite() {
    // After a close, writes are reported as done without using up a record, whereas the reads
    // report failure.
    if (mCloseSeen) return true;
    if (PlaybackEnded() || !TakeAnswerHeader(kCmdSettingWrite)) return false;
    return mStream.ReadBits(1, false) != 0;
}

void DemoRecorder::RecordSettingRead(bool found, uint32_t type, const std::string& bytes) {
    WriteCommand(kCmdSettingRead);
    mStream.WriteBits(found ? 1 : 0, 1);
    // A missing setting ends after this one bit, and ReplaySettingRead stops at the same place.
    if (!found) return;
    mStream.WriteInt32(type);
    mStream.WriteInt32(static_cast<uint32_t>(bytes.size()));
    mStream.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
}

// The room must not be negative, as the capacity check takes it as unsigned. A recorded value
// larger than the room ends playback instead of being cut. The type may already have been set when
// false is returned.
bool DemoRecorder::ReplaySettingRead(uint32_t& type, void* data, int room, int& length) {
    if (mCloseSeen || PlaybackEnded() || !TakeAnswerHeader(kCmdSettingRead)) return false;
    if (mStream.ReadBits(1, false) == 0) return false;
    type = mStream.ReadInt32();
    const uint32_t recorded = mStream.ReadInt32();
    if (LengthInvalid(recorded, static_cast<uint32_t>(room))) return false;
    mStream.ReadRaw(data, static_cast<int>(recorded));
    length = static_cast<int>(recorded);
    return true;
}

// Reads the fields in the order WriteFile puts them down. The message pointer may be null. On
// failure seed and mMarkers may already have changed, but mStream is replaced only once everything
// has passed.
bool DemoRecorder::ReadFile(const std::string& productVersion, uint32_t& seed, std::string* message) {
    auto fail = [message](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    std::string bytes;
    if (!ReadWholeFile(mFileName, bytes)) return fail("Demo file not found: " + mFileName);
    ByteReader in{bytes};
    if (in.U32() != kDemoMagic || in.failed) return fail("Invalid demo file.");
    const uint32_t version = in.U32();
    seed = in.U32();
    if (in.failed) return fail("Invalid demo file.");

    std::string versionText(in.U16(), '\0');
    if (in.failed || !in.Take(versionText.data(), versionText.size())) return fail("Invalid demo file.");
    if (versionText != productVersion) return fail("This demo file appears to be for '" + versionText + "'");

    mMarkers.clear();
    // Version 1 files have no marker table; the recorded length follows directly.
    if (version > 1) {
        const uint32_t tableLength = in.U32();
        // Strictly less, because the recorded length and the stream still have to follow the
        // table.
        if (in.failed || tableLength >= in.Remaining()) return fail("Invalid demo file.");
        Buffer table;
        table.AssignBytes(bytes.data() + in.pos, static_cast<int>(tableLength));
        in.pos += tableLength;
        const uint32_t count = table.ReadInt32();
        uint32_t read = 0;
        // The count comes from the file, so the loop also stops at the end of the table; coming up
        // short of the count is then rejected.
        while (read < count && !table.IsReadDone()) {
            std::string name = table.ReadText();
            const int update = static_cast<int>(table.ReadInt32());
            mMarkers.emplace_back(std::move(name), update);
            ++read;
        }
        if (read < count) return fail("Invalid demo file.");
    }

    mLength = static_cast<int>(in.U32());
    // There must be at least one byte of records, and the upper bound also has to hold before the
    // size is narrowed to int.
    if (in.failed || in.Remaining() < 1 || in.Remaining() > static_cast<size_t>(Buffer::kMaxBytes))
        return fail("Invalid demo file.");
    mStream.Reset();
    mStream.AssignBytes(bytes.data() + in.pos, static_cast<int>(in.Remaining()));
    mStream.RewindRead();
    return true;
}

bool DemoRecorder::WriteFile(uint32_t seed, const std::string& productVersion) {
    std::string out;
    PutU32(out, kDemoMagic);
    PutU32(out, kDemoVersion);
    PutU32(out, seed);
    // The length goes out as two bytes, so the text is cut to what they can express.
    const std::string version = productVersion.substr(0, 0xFFFF);
    out.push_back(static_cast<char>(version.size() & 0xFF));
    out.push_back(static_cast<char>(version.size() >> 8));
    out += version;
    Buffer table;
    // Built in its own buffer because its byte length has to be written ahead of it.
    table.WriteInt32(static_cast<uint32_t>(mMarkers.size()));
    for (const auto& [name, update] : mMarkers) {
        table.WriteText(name);
        table.WriteInt32(static_cast<uint32_t>(update));
    }
    PutU32(out, static_cast<uint32_t>(table.ByteLength()));
    if (table.ByteLength() > 0)
        out.append(reinterpret_cast<const char*>(table.DataPointer()), table.ByteLength());
    // The current update becomes mLength on reading, so it covers the quiet time after the last
    // record.
    PutU32(out, static_cast<uint32_t>(mUpdateCount));
    if (mStream.ByteLength() > 0)
        out.append(reinterpret_cast<const char*>(mStream.DataPointer()), mStream.ByteLength());
    // A full disk must not leave a cut demo in the place of the last good one.
    if (WriteFileAtomically(mFileName, out)) return true;
    DebugOutput("Demo file " + mFileName + " could not be written\n");
    return false;
}

// Reads colon-separated fields as base-60 digits, counted back from the end. At a frame time of 10
// and a length of 20000, "1:30" gives 90 seconds, then 91 * 1000 / 10 = 9100 updates back, so the
// target is 10900. Empty or non-numeric fields count as 0.
int DemoRecorder::JumpTargetForText(const std::string& text, int frameTime) const {
    int64_t total = 0;
    size_t start = 0;
    for (;;) {
        const size_t cut = text.find(':', start);
        const std::string field =
            text.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        // Clamped at every field so that any number of them cannot overflow the later
        // multiplications.
        total =
            std::clamp<int64_t>(total * 60 + std::atoi(field.c_str()), -(int64_t{1} << 40), int64_t{1} << 40);
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    // The extra second makes up for the rounding down in PendingMarkerLines. A marker at 10950 of
    // 20000 is 90.5 seconds from the end and shown as 00:01:30; going back exactly 90 seconds
    // would land at 11000, past it.
    const int64_t back = (total + 1) * 1000 / std::max(frameTime, 1);
    return ClampToInt(mLength - back);
}

// Lengths and marker updates come from the file: differences are taken wide.
int DemoRecorder::TargetBeforeEnd(int milliseconds, int frameTime) const {
    // A frame time of zero or less is taken as 1 to keep the division valid; 5000 ms at 10 ms per
    // update is 500 updates before the end.
    return ClampToInt(int64_t{mLength} - milliseconds / std::max(frameTime, 1));
}

// Becomes negative once the update count has passed the recorded length.
int64_t DemoRecorder::RemainingMs(int frameTime) const {
    return (int64_t{mLength} - mUpdateCount) * frameTime;
}

// Lists the markers still ahead, in stored order, each with its update. The time shown is the
// distance to the end of the recording, the same measure JumpTargetForText accepts, not the time
// from now.
std::vector<std::pair<std::string, int>> DemoRecorder::PendingMarkerLines(int frameTime) const {
    std::vector<std::pair<std::string, int>> lines;
    for (const auto& [name, update] : mMarkers) {
        if (update <= mUpdateCount) continue;
        const int64_t seconds = (int64_t{mLength} - update) * frameTime / 1000;
        lines.emplace_back(FormatText("%s (%02d:%02d:%02d)", name.c_str(), static_cast<int>(seconds / 3600),
                                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)),
                           update);
    }
    return lines;
}

}  // namespace Plinth
