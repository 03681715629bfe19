/*
 * Builds, starts and tears down the application object, and holds its smaller services: string
 * properties, crash text, process exit and the image registry. The constructor publishes the
 * object as current host before it makes the recorder and managers; InitializeApplication then
 * brings up settings, window and sound in an order where each step relies on the ones before.
 * RequestShutdown quiets the running application once, and the destructor calls it again before
 * dismantling everything. Image, display and 3-D queries go through mDDInterface and give null or
 * false while there is none.
 */
#include "engine/app/PlinthAppBase.h"

#include <cstdio>
#include <cstdlib>

#include "engine/audio/DSoundManager.h"
#include "engine/audio/MusicInterface.h"
#include "engine/graphics/D3DRender.h"
#include "engine/graphics/DDInterface.h"
#include "engine/resources/ResourceManager.h"
#include "engine/util/Paths.h"
#include "engine/util/Random.h"
#include "engine/util/Strings.h"
#include "engine/widgets/Dialog.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/clock.h"
#include "platform/system/crand.h"
#include "platform/system/folders.h"
#include "platform/system/msgbox.h"
#include "platform/window/single_instance.h"
#include "platform/system/thread.h"
#include "platform/dsound/audio_device.h"
#include "platform/window/window.h"

namespace Plinth {

namespace {
// g_current is set first in the constructor, g_crashApp last, so the crash reporter does not see
// an object whose constructor body is still running.
std::atomic<PlinthAppBase*> g_current{nullptr};
std::atomic<PlinthAppBase*> g_crashApp{nullptr};
}  // namespace

// The single-instance lock, held from start-up to destruction.
class PlinthAppBase::InstanceGuard {
public:
    // The header only declares InstanceGuard; the unique_ptr that deletes it needs this full
    // definition.
    platform::SingleInstance instance;
};

PlinthAppBase* PlinthAppBase::Current() { return g_current.load(); }

// Converting to the SoundManager base needs the complete DSoundManager type, which the header only
// declares. Null until a sound manager has been made.
SoundManager* PlinthAppBase::GetSoundTarget() { return mSoundManager; }
PlinthAppBase* PlinthAppBase::CrashReportApp() { return g_crashApp.load(); }

PlinthAppBase::PlinthAppBase() {
    // Binding the thread to one processor would pin every thread started later as well on Linux:
    // left to the scheduler.
    g_current.store(this);
    ImageHost::SetCurrent(this);
    WidgetHost::SetCurrent(this);
    ImageSource::SetCurrent(this);
    SetApplicationPresent(true);
    mProductVersion = ReadProductVersion(platform::ProgramPath());
    // Indexes up to 511 cover the sum of two bytes, at most 510: 200 + 100 = 300 reads 255, while
    // 120 reads itself.
    for (int i = 0; i < 512; ++i) mSaturationTable[i] = static_cast<uint8_t>(i < 256 ? i : 255);
    mLastPresentTime = platform::TickCount();
    mNextDrawTime = mLastPresentTime;
    mStartTick = platform::TickCount();
    mStringProperties = {
        {"DIALOG_BUTTON_OK", "OK"},
        {"DIALOG_BUTTON_CANCEL", "CANCEL"},
        {"UPDATE_CHECK_TITLE", "Update Check"},
        {"UPDATE_CHECK_BODY", "Checking if there are any updates available for this product ..."},
        {"UP_TO_DATE_TITLE", "Up to Date"},
        {"UP_TO_DATE_BODY", "There are no updates available for this product at this time."},
        {"NEW_VERSION_TITLE", "New Version"},
        {"NEW_VERSION_BODY",
         "There is an update available for this product.  Would you like to visit the web site to download "
         "it?"},
    };
    // The recorder keeps a reference to mUpdateCount, not a copy. mDemo is declared after the
    // counter in the class and is therefore destroyed before it.
    mDemo = std::make_unique<DemoRecorder>(mUpdateCount);
    mWidgetManager = new WidgetManager(this);
    // Widgets of this tree reach this application even when another one is current.
    mWidgetManager->mHost = this;
    mDialogs = std::make_unique<AppDialogs>(this);
    mResourceManager = new ResourceManager(this);
    g_crashApp.store(this);
}

// Derived parts are already gone here, so the virtual calls inside RequestShutdown, such as
// OnShutdownStarted and SaveSettings, reach this class's versions. A derived class that needs its
// own must have shutdown requested earlier. The flag is read first because RequestShutdown sets
// it; when it was already set, that call returns before stopping the cursor thread, so the thread
// is stopped separately.
PlinthAppBase::~PlinthAppBase() {
    const bool wasShuttingDown = mShuttingDown.load();
    PlinthAppBase::RequestShutdown();
    if (wasShuttingDown) StopCursorThread();
    WriteDemoFile();

    // Hardware acceleration confirmation: after the 3-D choice changed during the run, or when the
    // renderer's last scene failed to open; only one question is asked.
    const std::string caption = mMakerName + " Hardware Acceleration Confirmation";
    const unsigned buttons = platform::MB_ICONQUESTION | platform::MB_YESNO;
    bool asked = false;
    if (m3DSettingChanged && mDDInterface) {
        uint32_t stored = 0;
        // Only the presence of a stored value counts, not its content. With one, or with a passed
        // test, the current choice is saved without asking. Otherwise an active 3-D mode is put to
        // the user: yes stores 1, no leaves the store without a value.
        if (ReadSettingDword("Is3D", stored) || Is3DTestPassed()) {
            WriteSettingDword("Is3D", mDDInterface->mIs3D ? 1 : 0);
        } else if (mDDInterface->mIs3D) {
            const int answer = platform::ShowMessageBox(
                "Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower "
                "performance, it should be switched off.\r\nWould you like to keep Hardware Acceleration "
                "switched on?",
                caption, buttons);
            mDDInterface->mIs3D = answer == platform::IDYES;
            if (answer == platform::IDYES) WriteSettingDword("Is3D", 1);
            asked = true;
        }
    }
    if (!asked && Renderer().renderTargetFailed && !mScreenSaverMode) {
        const int answer = platform::ShowMessageBox(
            "Hardware Acceleration may not have been working correctly during this session.\r\nIf you "
            "noticed graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you like "
            "to keep Hardware Acceleration switched on?",
            caption, buttons);
        if (answer == platform::IDNO) WriteSettingDword("Is3D", 0);
    }

    // The loading thread may still create and register images: it ends before anything it could
    // touch goes.
    WaitForLoadingThread();
    // Destroying a std::thread that is still joinable would terminate the process.
    if (mLoadingThread.joinable()) mLoadingThread.join();

    // Dialogs detach themselves as they go, so the widget manager must still be there.
    mDialogs.reset();
    // Widgets whose deletion is still queued (closed after the loop ended) go with their tree.
    mStepDepth = 0;
    DeleteQueuedWidgets();

    if (mInvisibleWindow) {
        // The user data is cleared before the window is destroyed, so a lookup through it finds
        // null instead of an object half torn down.
        platform::SetWindowUserData(mInvisibleWindow, nullptr);
        platform::DestroyAppWindow(mInvisibleWindow);
        mInvisibleWindow = 0;
    }
    delete mWidgetManager;
    mWidgetManager = nullptr;
    delete mResourceManager;
    mResourceManager = nullptr;
    // Images and overlays go while the display still exists, because unregistering an image asks
    // the display to forget its textures. After the reset, the null test in UnregisterImage skips
    // that step.
    DeleteSharedImages();
    ReleaseOverlays();
    mDDInterface.reset();
    DeleteAudio();
    if (mMainWindow) {
        platform::SetWindowUserData(mMainWindow, nullptr);
        platform::DestroyAppWindow(mMainWindow);
        mMainWindow = 0;
    }
    if (mHandCursor) platform::DestroyCursorHandle(mHandCursor);
    if (mOpenHandCursor) platform::DestroyCursorHandle(mOpenHandCursor);
    mHandCursor = mOpenHandCursor = 0;
    PlinthAppBase* self = this;
    g_current.compare_exchange_strong(self, nullptr);
    if (ImageHost::Current() == this) ImageHost::SetCurrent(nullptr);
    if (WidgetHost::Current() == this) WidgetHost::SetCurrent(nullptr);
    if (ImageSource::Current() == this) ImageSource::SetCurrent(nullptr);
    SetApplicationPresent(false);
    // A failed compare_exchange_strong overwrites self with the value it found, so it must be set
    // again before the second exchange. The exchange leaves the entry alone if another application
    // has taken it over.
    self = this;
    // The crash reporter must not describe an application that is gone.
    g_crashApp.compare_exchange_strong(self, nullptr);
    // Released last, so another copy cannot take the lock while this one still has windows or
    // devices open.
    mInstanceGuard.reset();
}

void PlinthAppBase::OnButtonPressedCount(int id, int) { OnButtonPressed(id); }
void PlinthAppBase::OnButtonPressed(int) {}
void PlinthAppBase::OnButtonReleased(int) {}
void PlinthAppBase::OnButtonHeld(int) {}
void PlinthAppBase::OnButtonHoverStart(int) {}
void PlinthAppBase::OnButtonHoverEnd(int) {}
void PlinthAppBase::OnButtonHoverMove(int, int, int) {}

// Dialog 7 gives button 2007 for yes and 3007 for no; other buttons are dropped. Dialog ids 1000
// apart collide: yes in dialog 1007 is also 3007.
void PlinthAppBase::OnDialogButtonPressed(int dialogId, int buttonId) {
    if (buttonId == Dialog::ID_YES)
        OnButtonPressed(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        OnButtonPressed(dialogId + 3000);
}

void PlinthAppBase::OnDialogButtonReleased(int dialogId, int buttonId) {
    if (buttonId == Dialog::ID_YES)
        OnButtonReleased(dialogId + 2000);
    else if (buttonId == Dialog::ID_NO)
        OnButtonReleased(dialogId + 3000);
}

// The fallback serves only a missing key; a property stored as empty text is returned empty.
std::string PlinthAppBase::GetStringProperty(const std::string& key, const std::string& fallback) const {
    auto it = mStringProperties.find(key);
    return it == mStringProperties.end() ? fallback : it->second;
}

void PlinthAppBase::SetStringProperty(const std::string& key, const std::string& value) {
    mStringProperties[key] = value;
}

// Setting the flag directly makes a later RequestShutdown return at once, so this way out neither
// saves settings nor calls OnShutdownStarted. Streams are flushed by hand because _Exit need not
// do it.
void PlinthAppBase::ExitWithCode(int code) {
    mShuttingDown = true;
    StopCursorThread();
    std::fflush(nullptr);
    if (mLoadingThreadStarted && !mLoadingThreadFinished) {
        // The loading thread cannot be stopped; static destructors must not run under it.
        std::_Exit(code);
    }
    // The finished flag can be set shortly before the thread really ends; the join covers that gap
    // before static destructors run.
    if (mLoadingThread.joinable()) mLoadingThread.join();
    std::exit(code);
}

std::string PlinthAppBase::BuildCrashInfoText() {
    // Unsigned subtraction stays right across one wrap of the tick counter. For example, 3725000
    // ms prints as 01:02:05.
    const uint32_t ms = platform::TickCount() - mStartTick;
    return "Product: " + mProductName + "\r\n" + "Version: " + mProductVersion + "\r\n" + "Time Loaded: " +
           FormatText("%02d:%02d:%02d", static_cast<int>(ms / 3600000), static_cast<int>(ms / 60000 % 60),
                      static_cast<int>(ms / 1000 % 60)) +
           "\r\nFullscreen: " + (mWindowed ? "No" : "Yes") +
           "\r\nPrimary ThreadId: " + FormatText("%X", mMainThreadId) + "\r\n";
}

// Another thread only leaves a request in mCrossThreadShutdown, since the work below belongs to
// the main thread. While mMainThreadId is still 0, before InitializeApplication, the caller does
// the work itself. The exchange lets the body run only once.
void PlinthAppBase::RequestShutdown() {
    if (mMainThreadId != 0 && platform::CurrentThreadId() != mMainThreadId) {
        mCrossThreadShutdown = true;
        return;
    }
    if (mShuttingDown.exchange(true)) return;
    mLeaveStep = true;
    OnShutdownStarted();
    // The saved volumes return before SaveSettings runs, which could otherwise store the levels
    // used during playback.
    if (mDemo->mPlaying) {
        ChangeMusicVolume(mSavedMusicVolume);
        ChangeEffectsVolume(mSavedEffectsVolume);
    }
    StopCursorThread();
    HaltMusic();
    if (!mWindowIsWindowed && mDDInterface && mDDInterface->mDD) mDDInterface->mDD->RestoreDisplayMode();
    if (mMainWindow) platform::ShowAppWindow(mMainWindow, platform::SW_HIDE);
    // Without this test, a shutdown early in start-up could write the fields' defaults over the
    // stored settings.
    if (mSettingsLoaded) SaveSettings();
}

void PlinthAppBase::InitializeApplication() {
    mMainThreadId = platform::CurrentThreadId();
    if (mShuttingDown) return;
    if (!mCommandLineRead) ReadCommandLine();
    if (mScreenSaverMode) mSingleInstanceGuard = false;

    if (mSingleInstanceGuard) {
        // The message and lock names are both built from mProductName, so it must be final by now;
        // two programs with the same product name would exclude each other.
        mNotifyMessage = platform::RegisterWindowMessageName("Notify" + mProductName);
        const std::string name = mProductName + "Mutex";
        mInstanceGuard.reset(new InstanceGuard);
        if (!mInstanceGuard->instance.Acquire(name)) {
            // The running copy comes forward; this one leaves before it opens any window.
            platform::SingleInstance::NotifyRunning(name);
            ExitWithCode(0);
        }
        if (mNotifyMessage) mInstanceGuard->instance.PostOnNotify(mNotifyMessage);
    }

    const std::string program = platform::ProgramPath();
    // "C:\Games\app.exe" gives "C:\Games". A path without a separator, or with its only one in
    // front, gives an empty folder and the current one stays. An override of SkipChangeDirectory
    // that returns true also keeps it.
    const size_t cut = program.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : program.substr(0, cut);
    if (!SkipChangeDirectory(folder) && !folder.empty()) platform::SetCurrentFolder(folder);

    mRandomSeed = platform::TickCount();
    SeedRandom(mRandomSeed);
    // The demo is read before LoadSettings because settings reads pass through it, and before
    // CSrand, which takes whatever seed mRandomSeed holds by then.
    if (mDemo->mPlaying) {
        std::string message;
        if (!ReadDemoFile(&message)) {
            ShowFatalError(message);
            ExitWithCode(0);
        }
    }

    OnBeforeSettings();
    // The game draws from the C library's generator: a replay must draw what the recording drew.
    platform::CSrand(mRandomSeed);
    LoadSettings();

    InitWindowClassesAndCursors();

    OnBeforeWindow();
    mWidgetManager->Resize(mWidth, mHeight);
    // Reaching the limit in either direction is enough: where the metrics are 1920 by 1017, an 800
    // by 600 game stays windowed, but one 1017 high goes full screen.
    if (mWindowed && (mWidth >= platform::GetSystemMetric(platform::SM_CXFULLSCREEN) ||
                      mHeight >= platform::GetSystemMetric(platform::SM_CYFULLSCREEN)))
        mWindowed = false;

    CreateMainWindow();
    // The window system is up now, and with it the clock it may bring: times measured from the
    // constructor's reading would span two clocks.
    mLastPresentTime = platform::TickCount();
    mNextDrawTime = mLastPresentTime;
    mStartTick = mLastPresentTime;
    // Without a real window there is nobody to hear: no device is opened.
    if (platform::CurrentWindowBackend() == platform::WindowBackendKind::Headless)
        platform::SetAudioBackend(platform::AudioBackend::Headless);
    if (mDemo->mPlaying) ReplayDemoEvents();  // the display record

    // Decoded sounds are cached in the game's own shared folder, once the program has named it.
    const std::string& sharedFolder = GetSharedAppDataFolder();
    if (!sharedFolder.empty()) DSoundManager::SetAppDataFolder(WithTrailingSlash(sharedFolder, true));
    if (!mSoundManager) mSoundManager = NewSoundManager();
    // LoadSettings ran before the players were made here, so each volume is applied once its
    // player exists.
    ChangeEffectsVolume(mEffectsVolume);
    mMusicInterface = MakeMusicPlayer(mInvisibleWindow);
    ChangeMusicVolume(mMusicVolume);

    if (mScreenSaverMode) {
        mCursorNumber = 11;
        ApplyCursor();
    }
    OnInitialised();
    // Set after the hook, so OnInitialised still sees false; the early return for a shutdown
    // leaves it false too.
    mInitialized = true;
}

bool PlinthAppBase::SkipChangeDirectory(const std::string&) { return false; }

DDInterface* PlinthAppBase::NewDisplayInterface() { return new DDInterface(this); }

void PlinthAppBase::RegisterImage(MemoryImage* image) {
    // The loading thread may register images as well, so the set changes only under the lock.
    // Registering twice or removing an unknown image does no harm to the set.
    ScopedLock lock(ImageLock());
    mRegisteredImages.insert(image);
}

void PlinthAppBase::UnregisterImage(MemoryImage* image) {
    ScopedLock lock(ImageLock());
    mRegisteredImages.erase(image);
    if (mDDInterface) mDDInterface->ForgetImageTextures(image);
}

void PlinthAppBase::DropImageFromDisplay(MemoryImage* image) {
    // Unlike UnregisterImage, this leaves the image in the registry and drops only what the
    // display holds for it.
    if (mDDInterface) mDDInterface->ForgetImageTextures(image);
}

bool PlinthAppBase::Is3DActive() { return mDDInterface && mDDInterface->mIs3D; }

// Gives null until the display is initialized. The const overload in the header returns the
// pointer without that test, so the constness of the object decides which answer a caller gets.
NativeDisplay* PlinthAppBase::GetDisplay() {
    return mDDInterface && mDDInterface->mInitialized ? mDDInterface.get() : nullptr;
}

bool PlinthAppBase::ReadBackTextures(MemoryImage* image) {
    return mDDInterface && mDDInterface->ReadBackTextures(image);
}

}  // namespace Plinth
