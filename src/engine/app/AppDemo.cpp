/*
 * Ties the application to its demo recorder: live input and clipboard text are written to the
 * demo, and in playback the recorded ones stand in for the real ones. The main loop calls
 * ReplayDemoEvents, which takes the due events from the recorder and passes them to the widget
 * manager and the window state as if they had just happened. The random seed travels in the demo
 * file, so a replay starts from the seed of the recording. Jumps in playback set the recorder's
 * target update, and the loop then runs updates without waiting until mUpdateCount reaches it, so
 * a jump can only go forward.
 */
#include "engine/app/PlinthAppBase.h"
#include "engine/app/DemoRecorder.h"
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

// The longest stored jump text offered again.
constexpr size_t kMaxStoredJumpText = 1000;

}  // namespace

// Does nothing unless a demo is playing. mShuttingDown is tested again before each event, so once
// a shutdown has begun the remaining due events are left unapplied.
void PlinthAppBase::ReplayDemoEvents() {
    if (!mDemo->mPlaying) return;
    DemoEvent e;
    DemoMessage m;
    while (!mShuttingDown && mDemo->NextDueEvent(e)) {
        ApplyDemoEvent(e);
        // The event has already taken effect when the hook runs, and the hook sees only those
        // events that InputMessageOf can express as a window message.
        if (InputMessageOf(e, m)) OnReplayedInput(m.message, m.wParam, m.lParam);
    }
}

void PlinthAppBase::ApplyDemoEvent(const DemoEvent& e) {
    switch (e.kind) {
        case DemoEvent::kPointerMove: mWidgetManager->HandlePointerMove(e.x, e.y); break;
        case DemoEvent::kPointerButton:
            if (e.down)
                mWidgetManager->HandlePointerDown(e.x, e.y, e.code);
            else
                mWidgetManager->HandlePointerUp(e.x, e.y, e.code);
            break;
        case DemoEvent::kActive:
            mActive = e.flag;
            UpdateFocusState();
            // Only a full-screen window is repainted whole when it becomes active again.
            if (mActive && !mWindowIsWindowed) mWidgetManager->SetAllDirty();
            // Losing activation while a link is pending is taken as the sign that the link did
            // open.
            if (mLinkPending && !mActive) OnLinkOpenSucceeded(mLastLink);
            break;
        case DemoEvent::kMinimized:
            // A repeated event with the state already in force is dropped, so ApplyMinimizedState
            // runs on real changes only.
            if (!mShuttingDown && e.flag != mMinimized) ApplyMinimizedState(e.flag);
            break;
        case DemoEvent::kKeyDown: mWidgetManager->HandleKeyDown(e.value); break;
        case DemoEvent::kKeyUp: mWidgetManager->HandleKeyUp(e.value); break;
        case DemoEvent::kChar: mWidgetManager->HandleChar(static_cast<char>(e.value)); break;
        case DemoEvent::kClose: RequestShutdown(); break;
        case DemoEvent::kPointerEnter:
            mMouseInWindow = true;
            ApplyCursor();
            break;
        case DemoEvent::kPointerLeave:
            // The widgets hear of the exit while mMouseInWindow is still true; the cursor is
            // chosen afterwards, from the new value.
            mWidgetManager->HandlePointerExit(e.x, e.y);
            mMouseInWindow = false;
            ApplyCursor();
            break;
        case DemoEvent::kWheel: mWidgetManager->HandleWheel(e.value); break;
        // Only the recorded settings are taken over here. mWindowIsWindowed, which the drawing
        // code tests, keeps its value.
        case DemoEvent::kDisplay:
            mWindowed = e.flag;
            mRefreshRate = e.value;
            break;
        // Neither kind needs work here: StepUpdate acts on the end of loading through the
        // recorder's mLoadingMarkerSeen.
        case DemoEvent::kLoadingDone:
        case DemoEvent::kFiller: break;
    }
}

void PlinthAppBase::RecordDeferredMessage(const QueuedMessage& m) {
    mDemo->RecordMessage(m.message, m.wParam, m.lParam, m.window == mMainWindow,
                         m.window == mMainWindow || m.window == mInvisibleWindow);
}

void PlinthAppBase::RecordDisplayOpened() {
    if (mDemo->mRecording) mDemo->RecordDisplay(mWindowed, mRefreshRate);
}

// On failure the current seed and the random generator stay as they were. On success mRandomSeed
// is replaced too, not just the generator's state, because WriteDemoFile stores that field.
bool PlinthAppBase::ReadDemoFile(std::string* message) {
    uint32_t seed = 0;
    if (!mDemo->ReadFile(mProductVersion, seed, message)) return false;
    mRandomSeed = seed;
    SeedRandom(mRandomSeed);
    return true;
}

void PlinthAppBase::RecordOrReplayByte(uint8_t& value) { mDemo->RecordOrReplayByte(value); }

void PlinthAppBase::RecordOrReplayString(std::string& value) { mDemo->RecordOrReplayString(value); }

bool PlinthAppBase::WriteDemoFile() {
    return mDemo->mRecording && mDemo->WriteFile(mRandomSeed, mProductVersion);
}

void PlinthAppBase::SetClipboardText(const std::string& text) {
    // Playback leaves the user's real clipboard alone.
    if (mDemo->mPlaying) return;
    // The platform:: prefix is needed: the bare name would find this method first and call it
    // again without end.
    platform::SetClipboardText(text);
}

// In playback the real clipboard isn't read; the text starts empty and the recorder fills it in.
// In a recording the text is cut before it is stored, so the caller gets the same string in both
// runs.
std::string PlinthAppBase::GetClipboardText() {
    std::string text;
    if (!mDemo->mPlaying) text = platform::GetClipboardText();
    // The demo stores texts with a 16-bit length read back signed: a longer one is cut so the
    // replay sees what the recording saw.
    if (text.size() > static_cast<size_t>(Buffer::kMaxTextLength)) text.resize(Buffer::kMaxTextLength);
    mDemo->RecordOrReplayString(text);
    return text;
}

// Playback controls.

void PlinthAppBase::SteerDemoPlayback(int character) {
    DemoRecorder& demo = *mDemo;
    auto before = [&](int ms) { demo.mTargetUpdate = demo.TargetBeforeEnd(ms, mFrameTime); };
    switch (character) {
        // The factors of '+' and '-' undo each other: from 1.0 one '+' gives 1.5 and one '-' leads
        // back to 1.0. Multiplying never brings a positive speed down to a zero or negative
        // setting in ordinary use.
        case '+': mSpeed *= 1.5; break;
        case '-': mSpeed *= 2.0 / 3.0; break;
        case '=': mSpeed = 1.0; break;
        case '0': demo.mTargetUpdate = demo.mLength; break;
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
        case 'm': demo.mFastForward = true; break;
        case 'N':
        case 'n':
            // The target lies one update ahead. mSingleStep makes RunFastForwardUpdates paint
            // straight after that update and keeps FastForwardDemo from muting the sound for it.
            demo.mTargetUpdate = mUpdateCount + 1;
            demo.mSingleStep = true;
            break;
        case 'P':
        case 'p':
            demo.mPaused = !demo.mPaused;
            // The clock starts afresh on both pausing and resuming, so the length of the pause
            // isn't owed as updates.
            mTimeOwed = 0;
            mLastSample = TickCount();
            break;
        case 'S':
        case 's': ToggleDemoSound(); break;
        default: break;
    }
}

// Each volume is judged by itself: a level other than zero is saved and silenced, a zero level
// gets its saved value back.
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
    return mDemo->JumpTargetForText(text, mFrameTime);
}

void PlinthAppBase::ShowJumpToTime() {
    PromptRequest request;
    request.caption = "Jump To Time";
    request.maxLength = 500;
    // Kept even without a registry key: the last jump is offered again in every run.
    const std::string key = "SOFTWARE\\" + mRegistryKey;
    RegistryStore store;
    store.ReadString(key, "DemoJumpTime", request.text);
    if (request.text.size() > kMaxStoredJumpText) request.text.resize(kMaxStoredJumpText);
    const PromptAnswer answer = ShowPrompt(request);
    // A cancelled prompt leaves both the stored text and the target as they were.
    if (!answer.ok) return;
    store.WriteString(key, "DemoJumpTime", answer.text);
    mDemo->mTargetUpdate = JumpTargetForText(answer.text);
}

void PlinthAppBase::ShowMarkerList() {
    const auto lines = PendingMarkerLines();
    PromptRequest request;
    request.caption = "Marker List";
    request.list = true;
    for (const auto& line : lines) request.items.push_back(line.first);
    const PromptAnswer answer = ShowPrompt(request);
    if (!answer.ok || answer.item >= static_cast<int>(lines.size())) return;
    // The items were added in the order of the lines, so the chosen index also finds the line's
    // update number.
    const int update = lines[static_cast<size_t>(answer.item)].second;
    if (update > mUpdateCount) mDemo->mTargetUpdate = update;
}

std::vector<std::pair<std::string, int>> PlinthAppBase::PendingMarkerLines() const {
    return mDemo->PendingMarkerLines(mFrameTime);
}

}  // namespace Plinth
