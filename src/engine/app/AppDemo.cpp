#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/app/PlinthAppBase.h"
#include "engine/util/Random.h"
#include "engine/util/Strings.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/clock.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"
#include "platform/system/prompt.h"
#include "platform/system/registry.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace Plinth {

using namespace platform;

namespace {

constexpr uint32_t kDemoMagic = 0x42BEEF78;
constexpr uint32_t kDemoVersion = 2;
constexpr int kFillerDelta = 15;
constexpr int kAbsoluteMoveDistance = 32;
constexpr int kMaxAbsoluteCoordinate = 4095;

enum DemoCommand {
    kCmdPointerTo = 0,
    kCmdActive = 1,
    kCmdMinimized = 2,
    kCmdKeyDown = 3,
    kCmdKeyUp = 4,
    kCmdChar = 5,
    kCmdClose = 6,
    kCmdPointerEnter = 7,
    kCmdPointerLeave = 8,
    kCmdLoadingDone = 9,
    kCmdSettingRead = 11,
    kCmdSettingWrite = 12,
    kCmdFileRead = 15,
    kCmdTransfer = 17,
    kCmdBuffer = 18,
    kCmdWheel = 21,
    kCmdDisplay = 23,
    kCmdFiller = 31,
};

// A cursor over the demo file's bytes that notices running past the end.
struct ByteReader {
    const std::string& bytes;
    size_t pos = 0;
    bool failed = false;

    bool Take(void* out, size_t count) {
        if (count > bytes.size() - pos) {
            failed = true;
            return false;
        }
        std::memcpy(out, bytes.data() + pos, count);
        pos += count;
        return true;
    }
    uint32_t U32() {
        uint8_t b[4] = {};
        Take(b, 4);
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

}  // namespace

void PlinthAppBase::WriteUpdateDelta() {
    while (mUpdateCount - mLastRecordUpdate > kFillerDelta) {
        mDemoStream.WriteBits(kFillerDelta, 4);
        mDemoStream.WriteBits(0, 1);
        mDemoStream.WriteBits(kCmdFiller, 5);
        mLastRecordUpdate += kFillerDelta;
        ++mDemoRecordCount;
    }
    mDemoStream.WriteBits(static_cast<uint32_t>(mUpdateCount - mLastRecordUpdate), 4);
    mLastRecordUpdate = mUpdateCount;
    ++mDemoRecordCount;
}

bool PlinthAppBase::ReadNextRecordHeader() {
    if (mDemoNeedHeader) {
        mDemoRecordStart = mDemoStream.ReadPosition();
        mLastRecordUpdate += static_cast<int>(mDemoStream.ReadBits(4, false));
        mDemoNextIsPointer = mDemoStream.ReadBits(1, false) == 1;
        mDemoNextCommand = static_cast<int>(mDemoStream.ReadBits(mDemoNextIsPointer ? 1 : 5, false));
        mDemoNeedHeader = false;
        ++mDemoRecordCount;
    }
    return mLastRecordUpdate == mUpdateCount;
}

void PlinthAppBase::EndDemoAsDesync(const std::string& reason) {
    DebugOutput("Demo playback stopped: " + reason + " (record " + std::to_string(mDemoRecordCount) + ")\n");
    mDemoDesynced = true;
    mDemoNeedHeader = true;
    mLastRecordUpdate = mUpdateCount;
}

bool PlinthAppBase::DemoLengthInvalid(uint32_t length, uint32_t capacity) {
    const int64_t remainingBits =
        static_cast<int64_t>(mDemoStream.BitLength()) - static_cast<int64_t>(mDemoStream.ReadPosition());
    if (length <= capacity && static_cast<int64_t>(length) * 8 <= remainingBits) return false;
    EndDemoAsDesync("a recorded length of " + std::to_string(length) + " does not fit");
    return true;
}

void PlinthAppBase::ReplayDemoEvents() {
    if (!mPlaying) return;
    while (!mShuttingDown && mUpdateCount == mLastRecordUpdate && !DemoPlaybackEnded()) {
        if (!ReadNextRecordHeader()) continue;
        const int command = mDemoNextCommand;
        if (!mDemoNextIsPointer &&
            (command == kCmdSettingRead || command == kCmdSettingWrite || command == kCmdFileRead ||
             command == kCmdTransfer || command == kCmdBuffer))
            return;  // the operation that made it consumes it
        mDemoNeedHeader = true;
        if (mDemoNextIsPointer) {
            if (command == 0) {
                mReplayPointerX += static_cast<int>(mDemoStream.ReadBits(6, true));
                mReplayPointerY += static_cast<int>(mDemoStream.ReadBits(6, true));
                mWidgetManager->HandlePointerMove(mReplayPointerX, mReplayPointerY);
            } else {
                const bool down = mDemoStream.ReadBits(1, false) != 0;
                const int code = static_cast<int>(mDemoStream.ReadBits(3, true));
                if (down)
                    mWidgetManager->HandlePointerDown(mReplayPointerX, mReplayPointerY, code);
                else
                    mWidgetManager->HandlePointerUp(mReplayPointerX, mReplayPointerY, code);
            }
            continue;
        }
        switch (command) {
            case kCmdPointerTo:
                mReplayPointerX = static_cast<int>(mDemoStream.ReadBits(12, false));
                mReplayPointerY = static_cast<int>(mDemoStream.ReadBits(12, false));
                mWidgetManager->HandlePointerMove(mReplayPointerX, mReplayPointerY);
                break;
            case kCmdActive:
                mActive = mDemoStream.ReadBits(1, false) != 0;
                UpdateFocusState();
                if (mActive && !mWindowIsWindowed) mWidgetManager->SetAllDirty();
                if (mLinkPending && !mActive) OnLinkOpenSucceeded(mLastLink);
                break;
            case kCmdMinimized: {
                const bool minimized = mDemoStream.ReadFlag();
                if (!mShuttingDown && minimized != mMinimized) ApplyMinimizedState(minimized);
                break;
            }
            case kCmdKeyDown:
                mWidgetManager->HandleKeyDown(static_cast<int>(mDemoStream.ReadBits(8, false)));
                break;
            case kCmdKeyUp:
                mWidgetManager->HandleKeyUp(static_cast<int>(mDemoStream.ReadBits(8, false)));
                break;
            case kCmdChar:
                mWidgetManager->HandleChar(static_cast<char>(mDemoStream.ReadBits(8, false)));
                break;
            case kCmdClose: RequestShutdown(); break;
            case kCmdPointerEnter:
                mMouseInWindow = true;
                ApplyCursor();
                break;
            case kCmdPointerLeave:
                mWidgetManager->HandlePointerExit(mReplayPointerX, mReplayPointerY);
                mMouseInWindow = false;
                ApplyCursor();
                break;
            case kCmdLoadingDone: mDemoLoadingMarkerSeen = true; break;
            case kCmdWheel:
                mWidgetManager->HandleWheel(static_cast<int>(mDemoStream.ReadBits(8, true)));
                break;
            case kCmdDisplay:
                mWindowed = mDemoStream.ReadFlag();
                mRefreshRate = mDemoStream.ReadUInt8();
                break;
            case kCmdFiller: break;
            default: EndDemoAsDesync("unknown command " + std::to_string(command)); return;
        }
    }
}

void PlinthAppBase::WriteDemoCommand(int command) {
    WriteUpdateDelta();
    mDemoStream.WriteBits(0, 1);
    mDemoStream.WriteBits(static_cast<uint32_t>(command), 5);
}

void PlinthAppBase::RecordDeferredMessage(const QueuedMessage& m, bool mouseWasInWindow) {
    const uint32_t msg = m.message;
    auto command = [this](int c) { WriteDemoCommand(c); };
    if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK) {
        const int x = SignedLowWord(static_cast<uint32_t>(m.lParam));
        const int y = SignedHighWord(static_cast<uint32_t>(m.lParam));
        const int dx = x - mReplayPointerX;
        const int dy = y - mReplayPointerY;
        if (dx != 0 || dy != 0) {
            if (std::abs(dx) >= kAbsoluteMoveDistance || std::abs(dy) >= kAbsoluteMoveDistance) {
                // Only 12 bits are stored; the recorder follows what the replay will see.
                mReplayPointerX = std::clamp(x, 0, kMaxAbsoluteCoordinate);
                mReplayPointerY = std::clamp(y, 0, kMaxAbsoluteCoordinate);
                command(kCmdPointerTo);
                mDemoStream.WriteBits(static_cast<uint32_t>(mReplayPointerX), 12);
                mDemoStream.WriteBits(static_cast<uint32_t>(mReplayPointerY), 12);
            } else {
                WriteUpdateDelta();
                mDemoStream.WriteBits(1, 1);
                mDemoStream.WriteBits(0, 1);
                mDemoStream.WriteBits(static_cast<uint32_t>(dx), 6);
                mDemoStream.WriteBits(static_cast<uint32_t>(dy), 6);
                mReplayPointerX = x;
                mReplayPointerY = y;
            }
        }
        int code = 0;
        bool down = true;
        switch (msg) {
            case WM_LBUTTONDOWN: code = 1; break;
            case WM_LBUTTONDBLCLK: code = 2; break;
            case WM_MBUTTONDOWN: code = 3; break;
            case WM_RBUTTONDOWN: code = -1; break;
            case WM_RBUTTONDBLCLK: code = -2; break;
            case WM_LBUTTONUP:
                code = 1;
                down = false;
                break;
            case WM_MBUTTONUP:
                code = 3;
                down = false;
                break;
            case WM_RBUTTONUP:
                code = -1;
                down = false;
                break;
            default: break;
        }
        if (code != 0) {
            WriteUpdateDelta();
            mDemoStream.WriteBits(1, 1);
            mDemoStream.WriteBits(1, 1);
            mDemoStream.WriteBits(down ? 1 : 0, 1);
            mDemoStream.WriteBits(static_cast<uint32_t>(code), 3);
        }
    } else if (msg == WM_ACTIVATEAPP && m.window == mMainWindow) {
        command(kCmdActive);
        mDemoStream.WriteBits(m.wParam != 0 ? 1 : 0, 1);
    } else if (msg == WM_SIZE && m.window == mMainWindow) {
        command(kCmdMinimized);
        mDemoStream.WriteFlag(m.wParam == SIZE_MINIMIZED);
    } else if (msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) {
        command(kCmdKeyDown);
        mDemoStream.WriteBits(m.wParam & 0xFF, 8);
    } else if (msg == WM_KEYUP || msg == WM_SYSKEYUP) {
        command(kCmdKeyUp);
        mDemoStream.WriteBits(m.wParam & 0xFF, 8);
    } else if (msg == WM_CHAR) {
        command(kCmdChar);
        mDemoStream.WriteBits(m.wParam & 0xFF, 8);
    } else if (msg == WM_CLOSE && (m.window == mMainWindow || m.window == mInvisibleWindow)) {
        command(kCmdClose);
    } else if (msg == WM_MOUSEWHEEL) {
        command(kCmdWheel);
        mDemoStream.WriteBits(static_cast<uint32_t>(WheelDelta(m.wParam) / kWheelDeltaPerNotch), 8);
    }
    if (mMouseInWindow != mouseWasInWindow) command(mMouseInWindow ? kCmdPointerEnter : kCmdPointerLeave);
}

void PlinthAppBase::RecordDisplayOpened() {
    if (!mRecording) return;
    WriteDemoCommand(kCmdDisplay);
    mDemoStream.WriteFlag(mWindowed);
    mDemoStream.WriteUInt8(static_cast<uint8_t>(mRefreshRate));
}

void PlinthAppBase::RecordOrReplayBuffer(Buffer& buffer) {
    if (mPlaying) {
        if (mDemoCloseSeen || DemoPlaybackEnded()) return;
        ReadNextRecordHeader();
        mDemoNeedHeader = true;
        const uint32_t length = mDemoStream.ReadInt32();
        if (DemoLengthInvalid(length, static_cast<uint32_t>(Buffer::kMaxBytes))) {
            buffer.Reset();
            return;
        }
        buffer.Reset();
        for (uint32_t i = 0; i < length; ++i) buffer.WriteUInt8(mDemoStream.ReadUInt8());
    } else if (mRecording) {
        WriteDemoCommand(kCmdBuffer);
        mDemoStream.WriteInt32(static_cast<uint32_t>(buffer.ByteLength()));
        mDemoStream.WriteRaw(buffer.DataPointer(), buffer.ByteLength());
    }
}

void PlinthAppBase::RecordOrReplayByte(uint8_t& value) {
    Buffer b;
    b.WriteFlag(value != 0);
    RecordOrReplayBuffer(b);
    b.RewindRead();
    value = b.ReadFlag() ? 1 : 0;
}

void PlinthAppBase::RecordOrReplayString(std::string& value) {
    Buffer b;
    b.WriteText(value);
    RecordOrReplayBuffer(b);
    b.RewindRead();
    value = b.ReadText();
}

bool PlinthAppBase::ReadFileThroughDemo(const std::string& path, Buffer& out, bool bypass) {
    if (mPlaying && !bypass) {
        if (mDemoCloseSeen || DemoPlaybackEnded()) return false;
        ReadNextRecordHeader();
        mDemoNeedHeader = true;
        if (mDemoStream.ReadBits(1, false) == 0) return false;
        const uint32_t length = mDemoStream.ReadInt32();
        out.Reset();
        if (DemoLengthInvalid(length, static_cast<uint32_t>(Buffer::kMaxBytes))) return false;
        for (uint32_t i = 0; i < length; ++i) out.WriteUInt8(mDemoStream.ReadUInt8());
        return true;
    }
    std::string bytes;
    const bool found = ReadWholeFile(path, bytes) && bytes.size() <= static_cast<size_t>(Buffer::kMaxBytes);
    if (found) {
        out.Reset();
        out.AssignBytes(bytes.data(), static_cast<int>(bytes.size()));
    }
    if (mRecording && !bypass) {
        WriteDemoCommand(kCmdFileRead);
        mDemoStream.WriteBits(found ? 1 : 0, 1);
        if (found) {
            mDemoStream.WriteInt32(static_cast<uint32_t>(bytes.size()));
            mDemoStream.WriteRaw(bytes.data(), static_cast<int>(bytes.size()));
        }
    }
    return found;
}

bool PlinthAppBase::ReadDemoFile(std::string* message) {
    auto fail = [message](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    std::string bytes;
    if (!ReadWholeFile(mDemoFileName, bytes)) return fail("Demo file not found: " + mDemoFileName);
    ByteReader in{bytes};
    if (in.U32() != kDemoMagic || in.failed) return fail("Invalid demo file.");
    const uint32_t version = in.U32();
    mRandomSeed = in.U32();
    if (in.failed) return fail("Invalid demo file.");
    SeedRandom(mRandomSeed);

    std::string versionText(in.U16(), '\0');
    if (in.failed || !in.Take(versionText.data(), versionText.size())) return fail("Invalid demo file.");
    if (versionText != mProductVersion) return fail("This demo file appears to be for '" + versionText + "'");

    mDemoMarkers.clear();
    if (version > 1) {
        const uint32_t tableLength = in.U32();
        if (in.failed || tableLength >= in.Remaining()) return fail("Invalid demo file.");
        Buffer table;
        table.AssignBytes(bytes.data() + in.pos, static_cast<int>(tableLength));
        in.pos += tableLength;
        const uint32_t count = table.ReadInt32();
        uint32_t read = 0;
        while (read < count && !table.IsReadDone()) {
            std::string name = table.ReadText();
            const int update = static_cast<int>(table.ReadInt32());
            mDemoMarkers.emplace_back(std::move(name), update);
            ++read;
        }
        if (read < count) return fail("Invalid demo file.");
    }

    mDemoLength = static_cast<int>(in.U32());
    if (in.failed || in.Remaining() < 1 || in.Remaining() > static_cast<size_t>(Buffer::kMaxBytes))
        return fail("Invalid demo file.");
    mDemoStream.Reset();
    mDemoStream.AssignBytes(bytes.data() + in.pos, static_cast<int>(in.Remaining()));
    mDemoStream.RewindRead();
    return true;
}

void PlinthAppBase::WriteDemoFile() {
    if (!mRecording) return;
    std::string out;
    PutU32(out, kDemoMagic);
    PutU32(out, kDemoVersion);
    PutU32(out, mRandomSeed);
    const std::string version = mProductVersion.substr(0, 0xFFFF);
    out.push_back(static_cast<char>(version.size() & 0xFF));
    out.push_back(static_cast<char>(version.size() >> 8));
    out += version;
    Buffer table;
    table.WriteInt32(static_cast<uint32_t>(mDemoMarkers.size()));
    for (const auto& [name, update] : mDemoMarkers) {
        table.WriteText(name);
        table.WriteInt32(static_cast<uint32_t>(update));
    }
    PutU32(out, static_cast<uint32_t>(table.ByteLength()));
    if (table.ByteLength() > 0)
        out.append(reinterpret_cast<const char*>(table.DataPointer()), table.ByteLength());
    PutU32(out, static_cast<uint32_t>(mUpdateCount));
    if (mDemoStream.ByteLength() > 0)
        out.append(reinterpret_cast<const char*>(mDemoStream.DataPointer()), mDemoStream.ByteLength());

    NativeFile file;
    if (!file.Open(mDemoFileName, FileAccess::Write, FileCreation::OpenOrCreate, true)) return;
    file.Write(out.data(), static_cast<int64_t>(out.size()));
    file.Close();
}

void PlinthAppBase::SetClipboardText(const std::string& text) {
    if (mPlaying) return;
    platform::SetClipboardText(text);
}

std::string PlinthAppBase::GetClipboardText() {
    std::string text;
    if (!mPlaying) text = platform::GetClipboardText();
    // The demo stores texts with a 16-bit length read back signed: a longer one is cut so the
    // replay sees what the recording saw.
    if (text.size() > static_cast<size_t>(Buffer::kMaxTextLength)) text.resize(Buffer::kMaxTextLength);
    RecordOrReplayString(text);
    return text;
}

// Playback controls.

void PlinthAppBase::SteerDemoPlayback(int character) {
    const int frameTime = std::max(mFrameTime, 1);
    auto before = [&](int ms) { mDemoTargetUpdate = mDemoLength - ms / frameTime; };
    switch (character) {
        case '+': mSpeed *= 1.5; break;
        case '-': mSpeed *= 2.0 / 3.0; break;
        case '=': mSpeed = 1.0; break;
        case '0': mDemoTargetUpdate = mDemoLength; break;
        case '4': before(120000); break;
        case '5': before(90000); break;
        case '6': before(60000); break;
        case '7': before(30000); break;
        case '8': before(10000); break;
        case '9': before(5000); break;
        case 'J':
        case 'j': ShowJumpToTime(); break;
        case 'L':
        case 'l': ShowMarkerList(); break;
        case 'M':
        case 'm': mDemoFastForward = true; break;
        case 'N':
        case 'n':
            mDemoTargetUpdate = mUpdateCount + 1;
            mDemoSingleStep = true;
            break;
        case 'P':
        case 'p':
            mDemoPaused = !mDemoPaused;
            mTimeOwed = 0;
            mLastSample = TickCount();
            break;
        case 'S':
        case 's': ToggleDemoSound(); break;
        default: break;
    }
}

void PlinthAppBase::ToggleDemoSound() {
    if (MusicVolumeLevel() != 0) {
        mSavedMusicVolume = MusicVolumeLevel();
        ChangeMusicVolume(0);
    } else {
        ChangeMusicVolume(mSavedMusicVolume);
    }
    if (EffectsVolumeLevel() != 0) {
        mSavedEffectsVolume = EffectsVolumeLevel();
        ChangeEffectsVolume(0);
    } else {
        ChangeEffectsVolume(mSavedEffectsVolume);
    }
}

int PlinthAppBase::JumpTargetForText(const std::string& text) const {
    int64_t total = 0;
    size_t start = 0;
    for (;;) {
        const size_t cut = text.find(':', start);
        const std::string field =
            text.substr(start, cut == std::string::npos ? std::string::npos : cut - start);
        total =
            std::clamp<int64_t>(total * 60 + std::atoi(field.c_str()), -(int64_t{1} << 40), int64_t{1} << 40);
        if (cut == std::string::npos) break;
        start = cut + 1;
    }
    const int64_t back = (total + 1) * 1000 / std::max(mFrameTime, 1);
    return static_cast<int>(std::clamp<int64_t>(mDemoLength - back, INT32_MIN, INT32_MAX));
}

void PlinthAppBase::ShowJumpToTime() {
    PromptRequest request;
    request.caption = "Jump To Time";
    request.maxLength = 500;
    const std::string key = "SOFTWARE\\" + mRegistryKey;
    RegistryStore store;
    if (!mRegistryKey.empty()) {
        store.ReadString(key, "DemoJumpTime", request.text);
        if (request.text.size() > 1000) request.text.resize(1000);
    }
    const PromptAnswer answer = ShowPrompt(request);
    if (!answer.ok) return;
    if (!mRegistryKey.empty()) store.WriteString(key, "DemoJumpTime", answer.text);
    mDemoTargetUpdate = JumpTargetForText(answer.text);
}

void PlinthAppBase::ShowMarkerList() {
    const auto lines = PendingMarkerLines();
    PromptRequest request;
    request.caption = "Marker List";
    request.list = true;
    for (const auto& line : lines) request.items.push_back(line.first);
    const PromptAnswer answer = ShowPrompt(request);
    if (!answer.ok || answer.item >= static_cast<int>(lines.size())) return;
    const int update = lines[static_cast<size_t>(answer.item)].second;
    if (update > mUpdateCount) mDemoTargetUpdate = update;
}

std::vector<std::pair<std::string, int>> PlinthAppBase::PendingMarkerLines() const {
    std::vector<std::pair<std::string, int>> lines;
    for (const auto& [name, update] : mDemoMarkers) {
        if (update <= mUpdateCount) continue;
        const int64_t seconds = static_cast<int64_t>(mDemoLength - update) * mFrameTime / 1000;
        lines.emplace_back(FormatText("%s (%02d:%02d:%02d)", name.c_str(), static_cast<int>(seconds / 3600),
                                      static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)),
                           update);
    }
    return lines;
}

}  // namespace Plinth
