/*
 * Carries the application's sound levels, display mode changes, message boxes and browser links.
 * Mutes are counted, and a muted application keeps its chosen volumes while zero is applied. A
 * mode change either reopens the display on the present window or builds a new window, and a
 * failed 3-D start falls back to 2-D. Message boxes sit between a begin and an end call that reset
 * timing and held input. A link stays pending until a lost activation or a timer check settles it.
 */
#include <chrono>
#include <cstdio>
#include <ctime>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/DDInterface.h"
#include "engine/util/Strings.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/clock.h"
#include "platform/system/links.h"
#include "platform/system/msgbox.h"
#include "platform/system/version.h"

namespace Plinth {

using namespace platform;

// Volumes and muting.

double PlinthAppBase::MusicVolumeLevel() { return mMusicVolume; }
double PlinthAppBase::EffectsVolumeLevel() { return mEffectsVolume; }
bool PlinthAppBase::SoundIsMuted() { return mMuteCount > 0; }

// The level is stored even while muted, so that unmuting can bring it back: 0.6 set during a mute
// is kept as 0.6 but applied as 0.
void PlinthAppBase::ChangeMusicVolume(double volume) {
    mMusicVolume = volume;
    ApplyMusicVolume(mMuteCount > 0 ? 0.0 : volume);
}

void PlinthAppBase::ChangeEffectsVolume(double volume) {
    mEffectsVolume = volume;
    ApplyEffectsVolume(mMuteCount > 0 ? 0.0 : volume);
}

// Mutes nest: a plain mute makes the count 1, a lost focus makes it 2, and the returning focus
// takes it back to 1, still silent. Automatic mutes are also counted apart so that SaveSettings
// can leave them out.
void PlinthAppBase::SilenceAudio(bool automatic) {
    ++mMuteCount;
    if (automatic) ++mAutoMuteCount;
    ChangeMusicVolume(mMusicVolume);
    ChangeEffectsVolume(mEffectsVolume);
}

void PlinthAppBase::RestoreAudio(bool automatic) {
    if (mMuteCount <= 0) return;
    --mMuteCount;
    if (automatic) --mAutoMuteCount;
    ChangeMusicVolume(mMusicVolume);
    ChangeEffectsVolume(mEffectsVolume);
}

// Screen mode.

void PlinthAppBase::ChangeScreenMode(bool windowed, bool use3D, bool force) {
    if (mWindowedUnavailable) windowed = false;
    if (windowed == mWindowed && !force) {
        SwitchRenderer(use3D, true);
        return;
    }
    // Only the flag changes here, because CreateMainWindow opens the display itself; the present
    // window is about to be destroyed.
    SwitchRenderer(use3D, false);
    mWindowed = windowed;
    CreateMainWindow();
    if (mMainWindow) {
        // A browser just opened for a link keeps the focus.
        if (mLinkPending) {
            ShowAppWindow(mMainWindow, SW_SHOWNOACTIVATE);
        } else {
            ShowAppWindow(mMainWindow, SW_SHOWNORMAL);
            SetForegroundAppWindow(mMainWindow);
        }
    }
    // The mode the window ended in: a refused mode has already switched to the other one.
    SetSoundWindow(mWindowed);
}

void PlinthAppBase::SetWindowed(bool windowed) { ChangeScreenMode(windowed, Is3DActive(), false); }
void PlinthAppBase::ReapplyScreenMode() { ChangeScreenMode(mWindowed, Is3DActive(), true); }

void PlinthAppBase::SwitchRenderer(bool use3D, bool reopen) {
    if (!mDDInterface || use3D == mDDInterface->mIs3D) return;
    m3DSettingChanged = true;
    mDDInterface->mIs3D = use3D;
    if (!reopen) return;
    OnDisplayReopening();
    FreeAllImageCaches();
    const int result = mDDInterface->Open(mMainWindow, mWindowIsWindowed);
    ApplyRefreshRate();
    if (result != DDInterface::RESULT_OK) {
        if (use3D) {
            // Recurs at most once: the second pass has use3D false, so another failure ends in the
            // fatal error below.
            SwitchRenderer(false, true);
            return;
        }
        ShowFatalError("Failed to initialize DirectDraw: " + DDInterface::ResultName(result) + " " +
                       mDDInterface->mLastError);
        ExitWithCode(1);
    }
    ApplyAllImageOptions();
    mWidgetManager->SetTargetImage(mDDInterface->ScreenImage());
    mWidgetManager->SetAllDirty();
}

void PlinthAppBase::ApplyRefreshRate() {
    if (mDDInterface) mRefreshRate = mDDInterface->mRefreshRate;
    RecordDisplayOpened();
}

void PlinthAppBase::SetDrawInVideoMemory(bool inVideoMemory) {
    if (inVideoMemory == mDrawInVideoMemory) return;
    mDrawInVideoMemory = inVideoMemory;
    // The display keeps its draw surface where it is (our surfaces all live in memory); the frame is
    // drawn again onto the screen image all the same.
    if (!mDDInterface) return;
    mWidgetManager->SetTargetImage(mDDInterface->ScreenImage());
    mWidgetManager->SetAllDirty();
}

// System pop-ups and message boxes.

void PlinthAppBase::BeginModalPopup() {
    if (mWindowIsWindowed) return;
    if (mDDInterface) mSystemPopupOpen = true;
}

void PlinthAppBase::EndModalPopup() {
    if (!mWindowIsWindowed) mSystemPopupOpen = false;
    // Time spent in the box must not be caught up by the frame loop. Key and button releases may
    // have gone to the box, so whatever was held is let go by hand.
    mTimeOwed = 0;
    mLastSample = TickCount();
    ClearKeyState();
    if (mWidgetManager->HeldButtons() != 0) {
        mWidgetManager->ReleaseHeldButtons();
        ReleaseCapture();
    }
}

int PlinthAppBase::ShowMessageBox(const std::string& text, const std::string& caption, unsigned type) {
    // Nobody is asked in screen saver mode: the text goes to a file and the caller gets IDOK
    // whatever buttons it wanted.
    if (mScreenSaverMode) {
        AppendScreensaverErrorFile(text);
        return IDOK;
    }
    BeginModalPopup();
    const int answer = platform::ShowMessageBox(text, caption, type);
    EndModalPopup();
    return answer;
}

void PlinthAppBase::ShowFatalError(const std::string& text) {
    if (mScreenSaverMode) {
        AppendScreensaverErrorFile(text);
        return;
    }
    BeginModalPopup();
    if (!mShuttingDown) platform::ShowMessageBox(text, "FATAL ERROR", MB_ICONERROR);
    EndModalPopup();
}

void PlinthAppBase::AppendScreensaverErrorFile(const std::string& text) {
    static bool firstWrite = true;
    std::FILE* f = std::fopen("ScrError.txt", firstWrite ? "w" : "a+");
    if (!f) return;
    // Cleared only after a successful open, so the first write that works starts the file anew and
    // later ones append to it.
    firstWrite = false;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::fprintf(f, "%s %02d:%02d:%02d %u\n", text.c_str(), local.tm_hour, local.tm_min, local.tm_sec,
                 TickCount());
    std::fclose(f);
}

// Links.

bool PlinthAppBase::OpenLinkInBrowser(const std::string& link, bool quitAfter) {
    if (mLinkPending && link == mLastLink) return true;
    mQuitAfterLink = quitAfter;
    // Set before OpenLink so that a failure can clear it. A true result is not yet success, which
    // LinkCheck or a lost activation decides later.
    mLinkPending = true;
    mLastLink = link;
    mLinkTime = TickCount();
    if (OpenLink(link)) return true;
    OnLinkOpenFailed(link);
    return false;
}

void PlinthAppBase::OnLinkOpenFailed(const std::string&) { mLinkPending = false; }

void PlinthAppBase::OnLinkOpenSucceeded(const std::string&) {
    mLinkPending = false;
    if (mQuitAfterLink) RequestShutdown();
}

// With no recent timer gap, a link opened at tick 1000 counts as opened from tick 9001 if the
// application is inactive, and as failed from 13001 if it is active. A gap puts off both verdicts
// until more than 5000 ms have passed since. Unsigned differences stay right when the tick count
// wraps.
void PlinthAppBase::LinkCheck(uint32_t now) {
    if (!mLinkPending || now - mTimerGapTime <= 5000) return;
    if (now - mLinkTime > 8000 && !mActive)
        OnLinkOpenSucceeded(mLastLink);
    else if (now - mLinkTime > 12000 && mActive)
        OnLinkOpenFailed(mLastLink);
}

std::string PlinthAppBase::ReadProductVersion(const std::string& path) {
    return platform::ReadProductVersion(path);
}

// Hooks with a small engine behaviour.

void PlinthAppBase::HideApplication() {
    ChangeMusicVolume(0);
    if (mMainWindow) ShowAppWindow(mMainWindow, SW_HIDE);
    // Set before ApplyCursor, which shows the plain arrow and drops the software picture once it
    // sees the flag.
    mHidden = true;
    ApplyCursor();
}

bool PlinthAppBase::IsAltShortcutKey(int character) { return character == 'r' || character == 'R'; }
bool PlinthAppBase::OnRawKeyDown(int, bool, bool) { return false; }

}  // namespace Plinth
