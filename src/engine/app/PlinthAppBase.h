#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/app/DemoRecorder.h"
#include "engine/graphics/DisplayHost.h"
#include "engine/graphics/SharedImage.h"
#include "engine/graphics/ImageSource.h"
#include "engine/resources/ResourceHost.h"
#include "engine/util/Buffer.h"
#include "engine/util/CriticalSection.h"
#include "engine/widgets/AppDialogs.h"
#include "engine/widgets/ButtonWidget.h"
#include "engine/widgets/WidgetHost.h"
#include "platform/window/window.h"

namespace Plinth {

class DDInterface;
class DSoundManager;
class Font;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class Widget;
class WidgetManager;

// One message waiting in the application's own queue for the main loop.
struct QueuedMessage {
    platform::WindowHandle window = 0;
    uint32_t message = 0;
    uint32_t wParam = 0;
    int32_t lParam = 0;
};

// The engine's application object: one per process, reached through PlinthAppBase::Current().
// Owns the windows, the widget manager, the resource manager, the display, the sound manager and
// the music interface; runs start-up, the fixed-step main loop and shutdown. The UI framework and
// the game derive from it and change engine behaviour through its virtual operations. It is the
// widgets', the images', the display's, the fonts' and the resource manager's host, and the source
// of shared images and files' images.
class PlinthAppBase : public ButtonListener,
                      public DialogListener,
                      public DisplayHost,
                      public WidgetHost,
                      public AppDialogsHost,
                      public ImageSource,
                      public ResourceHost {
public:
    PlinthAppBase();
    ~PlinthAppBase() override;
    PlinthAppBase(const PlinthAppBase&) = delete;
    PlinthAppBase& operator=(const PlinthAppBase&) = delete;

    static PlinthAppBase* Current();
    // The application the crash reporter describes; cleared when the application goes.
    static PlinthAppBase* CrashReportApp();

    // Button listener.
    void OnButtonPressedCount(int id, int clickCount) override;
    void OnButtonPressed(int id) override;
    void OnButtonReleased(int id) override;
    void OnButtonHeld(int id) override;
    void OnButtonHoverStart(int id) override;
    void OnButtonHoverEnd(int id) override;
    void OnButtonHoverMove(int id, int x, int y) override;
    // Dialog listener: the two standard buttons become button ids dialog + 2000 and dialog + 3000.
    void OnDialogButtonPressed(int dialogId, int buttonId) override;
    void OnDialogButtonReleased(int dialogId, int buttonId) override;

    // Main loop and timing.
    virtual bool ProcessTimedFrame(bool mayWait);
    virtual void RunOneUpdate();
    virtual bool StepUpdate();
    virtual bool StepFractionalUpdate(float fraction);
    virtual void CreateMainWindow();
    virtual void ApplyCursor();
    // The pointer's place in the main window's client area; false while it is over no part of the
    // area: beside it, or over another window that lies on it.
    bool PointerInClient(platform::IntPoint& client) const;
    virtual void ApplyAllImageOptions();
    virtual void FreeAllImageDisplayCaches();
    virtual void FreeAllImageCaches();
    virtual void OnLoadingFinished() {}
    virtual MusicInterface* MakeMusicPlayer(platform::WindowHandle window);
    virtual void OnInitialised() {}
    virtual void OnShutdownStarted() {}
    virtual void OnBeforeExit() {}
    virtual void RunLoadingWork() {}
    virtual void SaveSettings();
    virtual void LoadSettings();
    // A new dialog without images.
    Dialog* CreateDialogObject(int id, bool modal, const std::string& header, const std::string& lines,
                               const std::string& footer, int buttonMode) override;
    virtual void OnBeforeWindow() {}
    virtual void BeginModalPopup();
    virtual void EndModalPopup();
    virtual int ShowMessageBox(const std::string& text, const std::string& caption, unsigned type);
    void ShowFatalError(const std::string& text) override;
    virtual void AppendScreensaverErrorFile(const std::string& text);
    void DeleteWidgetLater(Widget* widget) override;
    virtual void OnLinkOpenFailed(const std::string& link);
    virtual void OnLinkOpenSucceeded(const std::string& link);
    virtual bool OpenLinkInBrowser(const std::string& link, bool quitAfter);
    virtual std::string ReadProductVersion(const std::string& path);
    virtual void HideApplication();
    virtual std::string BuildCrashInfoText();
    virtual void AddCrashReportFields(std::map<std::string, std::string>& fields) { (void)fields; }
    virtual void RequestShutdown();
    virtual void ReadCommandLine();
    virtual void ParseCommandLineArgs(const std::string& text);
    virtual void HandleCommandLineOption(const std::string& name, const std::string& value);
    virtual void RunApplication();
    virtual void InitializeApplication();
    virtual void OnDisplayReopening() {}
    // A replayed input record as the window message it was recorded from, for a layer that
    // takes its input from the main window's messages instead of the widget manager.
    virtual void OnReplayedInput(uint32_t message, uint32_t wParam, int32_t lParam) {
        (void)message;
        (void)wParam;
        (void)lParam;
    }
    virtual bool SkipChangeDirectory(const std::string& folder);
    // Sound effects started unlooped and discarded when done; nothing without a sound manager.
    virtual void PlaySoundEffectPanned(int soundId, int pan);
    virtual void PlaySoundEffect(int soundId);
    virtual double SystemVolumeLevel();
    virtual double MusicVolumeLevel();
    virtual double EffectsVolumeLevel();
    virtual bool SoundIsMuted();
    virtual void ChangeSystemVolume(double volume);
    virtual void ChangeMusicVolume(double volume);
    virtual void ChangeEffectsVolume(double volume);
    virtual void SilenceAudio(bool automatic);
    virtual void RestoreAudio(bool automatic);
    virtual double LoadingFraction();
    // A new image from a file, owned by the caller; null when the file cannot be read.
    MemoryImage* LoadImageFile(const std::string& path, bool commit) override;
    // The shared image of a name and variant (letter case ignored), loaded on first use; a failed
    // load keeps an entry without image so the file is not tried again.
    SharedImageHandle FindOrLoadSharedImage(const std::string& name, const std::string& variant,
                                            bool* loadedNow) override;
    SharedImageHandle FindOrAdoptSharedImage(const std::string& name, const std::string& variant,
                                             ImageLib::Image& file, bool* loadedNow) override;
    virtual void ChangeScreenMode(bool windowed, bool use3D, bool force);
    virtual void SetWindowed(bool windowed);
    virtual void ReapplyScreenMode();
    virtual void SetDrawInVideoMemory(bool inVideoMemory);
    // The application's dialogs by id; a new dialog under a taken id replaces the old one.
    virtual Dialog* OpenDialog(int id, bool modal, const std::string& header, const std::string& lines,
                               const std::string& footer, int buttonMode);
    virtual Dialog* FindDialog(int id);
    virtual void RegisterDialog(Dialog* dialog);
    virtual void RegisterDialogWithId(int id, Dialog* dialog);
    virtual bool CloseDialogObject(Dialog* dialog);
    bool CloseDialog(int id) override;
    virtual int CountDialogs();
    void OnModalDialogOpened() override {}
    void OnModalDialogClosed() override {}
    virtual void OnAppActivated() {}
    virtual void OnAppDeactivated() {}
    virtual bool IsAltShortcutKey(int character);
    virtual bool OnDebugKey(int key);
    virtual bool OnRawKeyDown(int key, bool ctrlDown, bool altDown);
    virtual void OnCloseRequest() {}
    void On3DTestRun() override {}
    virtual std::string GetCrashAttachmentPath() { return ""; }
    virtual bool ReservedQuery(int, int) { return false; }
    virtual bool PaintDirtyWidgets();
    virtual void RepaintWindow(int flag);
    // Shows the part of the screen image that changed (null: all of it); reopens a lost display.
    void PresentPicture(const Rect* area);
    virtual void OnBeforeSettings() {}
    virtual bool RunMainLoop();
    virtual bool ApplicationStep(bool* updated);
    bool ApplicationStep() override { return ApplicationStep(nullptr); }
    virtual bool AdvanceOneUpdate();

    // Non-virtual operations.
    std::string GetStringProperty(const std::string& key, const std::string& fallback = "") const;
    void SetStringProperty(const std::string& key, const std::string& value);
    // Ends the process. The cursor thread is stopped and joined first so that nothing of the
    // application runs while static destructors do; a loading thread still working ends the process
    // without them.
    [[noreturn]] void ExitWithCode(int code);
    void RegisterImage(MemoryImage* image) override;
    void UnregisterImage(MemoryImage* image) override;
    void DropImageFromDisplay(MemoryImage* image) override;
    bool Is3DActive() override;
    NativeDisplay* GetDisplay() override;
    bool ReadBackTextures(MemoryImage* image) override;
    void SetSharedImagesNeedCleanUp() override { mSharedImagesNeedCleanUp = true; }
    const uint8_t* GetSaturationTable() override { return mSaturationTable; }
    bool Is3DTestPassed();
    // A new image holding the rectangle of the image (cel layout included), owned by the caller.
    MemoryImage* CopyImageRegion(Image* image, const Rect& rect);
    MemoryImage* DuplicateImage(Image* image) override;
    void CleanUpSharedImages();
    void SwitchRenderer(bool use3D, bool reopen);

    // Settings store under "SOFTWARE\" + the registry key; with an empty key nothing is read or
    // written. Reads and writes pass through the demo.
    bool WriteRegistryValue(const std::string& name, uint32_t type, const void* data, int length);
    bool WriteRegistryText(const std::string& name, const std::string& text) override;
    bool WriteRegistryInt(const std::string& name, int value);
    // length: in, the room at data; out, the bytes read.
    bool ReadRegistryValue(const std::string& name, uint32_t& type, void* data, int& length);
    bool ReadRegistryInt(const std::string& name, int& value);
    void EraseRegistryValue(const std::string& name);

    // Window procedure of both window classes, and the deferred queue.
    static platform::MessageResult WindowProcedure(platform::WindowHandle window, uint32_t message,
                                                   uint32_t wParam, int32_t lParam);
    bool ProcessDeferredMessages(bool oneOnly);
    void UpdateFocusState();
    void ClearKeyState();
    void SelectCursor(int number) override;
    int GetSelectedCursor() const { return mCursorNumber; }
    void SetCustomCursorsOn(bool on);
    void AssignCursorPicture(int number, Image* image);
    bool ScreenSaverMessageFilter(platform::WindowHandle window, uint32_t message, uint32_t wParam,
                                  int32_t lParam, platform::MessageResult* result);
    void UpdateIdleBlanking(uint32_t now);

    // The largest N of the files prefix + N + ".dmo"; with deleteOldest, the smallest one goes when
    // there are keep or more.
    int FindDemoFiles(const std::string& prefix, int keep, bool deleteOldest);

    // Demo recorder and player: the application's side (applying replayed input, recording
    // messages and the display) around its recorder.
    // The display host's demo hooks go to the recorder.
    void RecordOrReplayByte(uint8_t& value) override;
    void RecordOrReplayString(std::string& value) override;
    bool ReadDemoFile(std::string* message);
    // False when nothing is being recorded or the file could not be written.
    bool WriteDemoFile();
    void ToggleDemoSound();
    void ShowJumpToTime();
    void ShowMarkerList();
    // The playback target for a time typed as "h:m:s" counted back from the end of the demo.
    int JumpTargetForText(const std::string& text) const;
    // Marker lines "name (hh:mm:ss)" with their updates, for markers still ahead.
    std::vector<std::pair<std::string, int>> PendingMarkerLines() const;

    // Crash reporting. A fault on another thread parks the UI loop before the reporter touches the
    // demo stream; the loop stays parked until released (the process ends first outside tests).
    // True when the loop is parked or cannot be running beside the reporter.
    bool ParkLoopForCrashReport(uint32_t faultingThreadId, int timeoutMs);
    void ReleaseParkedLoop();
    void WaitWhileParkedForCrashReport();
    // Ends a demo being recorded with the crash record and writes its file; answers what the upload
    // attaches ("" for nothing). Clears the recording and playback flags.
    std::string CloseDemoForCrashReport();
    std::atomic<int> mCrashPark{0};  // 0 running, 1 asked to park, 2 parked

    // Loop helpers.
    void AccumulateElapsedTime();
    void DeleteQueuedWidgets();
    void StartLoadingThread();
    void WaitForLoadingThread();

    // Widget host.
    bool HasFocus() override { return mHasFocus; }
    // The clipboard is left alone while a demo plays.
    // Clipboard text (Windows-1251); a read passes through the demo.
    void SetClipboardText(const std::string& text) override;
    std::string GetClipboardText() override;
    DialogListener* GetDialogListener() override { return this; }
    Font* CreateSystemFont(const std::string& face, int pointSize) override;
    int GetAppWidth() override { return mWidth; }
    int GetAppHeight() override { return mHeight; }

    // Display host.
    int GetColorDepth() override { return mColorDepth; }
    bool IsMinimized() override { return mMinimized; }
    bool IsSystemPopupOpen() override { return mSystemPopupOpen; }
    Test3DRequest Get3DTestRequest() override {
        return {m3DTestRequestedByGame, m3DTestRequestedBySettings, m3DTestMinMemory,
                m3DTestRecommendedMemory};
    }
    std::string GetRegistryKey() override { return mRegistryKey; }
    bool IsPlayingDemo() override { return mDemo->mPlaying; }

    // Resource host.
    SoundManager* GetSoundTarget() override;

    WidgetManager* GetWidgetManager() override { return mWidgetManager; }
    ResourceManager* GetResourceManager() const { return mResourceManager; }
    DDInterface* GetDisplay() const { return mDDInterface.get(); }
    DSoundManager* GetSoundManager() const { return mSoundManager; }
    MusicInterface* GetMusicInterface() const { return mMusicInterface; }

    static constexpr int kCursorCount = 13;
    static constexpr uint32_t kFrameTimerId = 100;

    // Developer facilities: overlays, screenshots, the image dump and video statistics.
    // The drawing pass updates the overlay images (frame rate or pointer position, and the demo's
    // remaining time while one plays) and places them in the bottom right corner of the screen.
    void DrawFrameRateOverlay();
    void DrawPointerOverlay(int x, int y);
    void DrawDemoTimeOverlay();
    void UpdateOverlays();
    void PlaceOverlays();
    // "_screenshots/imageN.png" with N one above the largest present.
    void TakeScreenshot();
    // "_dump/imagelist.html" with a PNG and a thumbnail of every registered image.
    void DumpImages();
    void ShowVideoStats();
    std::string VideoStatsText();
    // The overlay images live on the display: they go before it does.
    void ReleaseOverlays();
    struct OverlayState;
    struct OverlayStateDeleter {
        void operator()(OverlayState* state) const;
    };
    std::unique_ptr<OverlayState, OverlayStateDeleter> mOverlayState;

protected:
    // Where the application makes its display and sound manager; a test replaces them.
    virtual DDInterface* NewDisplayInterface();
    virtual DSoundManager* NewSoundManager();

    // Settings store values under "SOFTWARE\" + the registry key; with an empty key nothing is read
    // or written.
    bool ReadSettingDword(const std::string& name, uint32_t& value);
    bool WriteSettingDword(const std::string& name, uint32_t value);
    bool EraseSetting(const std::string& name);
    // The sound manager and the music interface, reached only through these.
    void DeleteAudio();
    void HaltMusic();
    void StepMusicFades();
    void ApplyMusicVolume(double volume);
    void ApplyEffectsVolume(double volume);
    void HaltAllSoundInstances();
    void SetSoundWindow(bool windowed);
    void DeleteSharedImages();
    // Images the application makes for itself: loaded files, program-filled shared images, copies.
    MemoryImage* NewDisplayImage();
    MemoryImage* AdoptImageFile(ImageLib::Image& file, bool analyse);
    SharedImageHandle FindOrMakeSharedImage(const std::string& name, const std::string& variant,
                                            bool* loadedNow, const std::function<MemoryImage*()>& make);
    CriticalSection& ImageLock();
    void UpdateScreenSaverInhibit();
    void PollCrossThreadRequests();
    void CursorThreadBody();
    void StopCursorThread();
    void ApplyRefreshRate();
    void OpenDisplayFailed(int result);
    void FinishMainWindow();
    void MarkLoadingFinished();
    // Replays the demo's records that are due (the demo player's).
    void ReplayDemoEvents();
    void ApplyDemoEvent(const DemoEvent& event);
    platform::MessageResult QueueWindowMessage(platform::WindowHandle window, uint32_t message,
                                               uint32_t wParam, int32_t lParam);
    // One handler per deferred message (pointer buttons share one).
    void DispatchDeferred(const QueuedMessage& message);
    void OnDeferredMove(const QueuedMessage& message);
    void OnDeferredSize(const QueuedMessage& message);
    void OnDeferredActivation(const QueuedMessage& message);
    void OnDeferredKeyDown(const QueuedMessage& message);
    void OnDeferredKeyUp(const QueuedMessage& message);
    void OnDeferredChar(const QueuedMessage& message);
    void OnDeferredTimer(const QueuedMessage& message);
    void OnDeferredPointer(const QueuedMessage& message);
    void OnDeferredButton(uint32_t message, int x, int y);
    void OnDeferredWheel(const QueuedMessage& message);
    // Playback keys of the demo player (typed while a demo plays).
    void SteerDemoPlayback(int character);
    void RecordDeferredMessage(const QueuedMessage& message);
    void RecordDisplayOpened();
    void ApplyMinimizedState(bool minimized);
    void LinkCheck(uint32_t now);
    bool InitWindowClassesAndCursors();
    void DestroyWindows();

public:
    // Fields, in the order of their meaning; many are read and written by the UI framework.
    uint32_t mRandomSeed = 0;
    std::string mMakerName;
    std::string mProductName = "Product";
    std::string mTitle = "PlinthApp";
    std::string mRegistryKey;
    int mPreferredX = -1;
    int mPreferredY = -1;
    int mWidth = 640;
    int mHeight = 480;
    int mColorDepth = 16;
    double mMusicVolume = 0.85;
    double mEffectsVolume = 0.85;
    double mSavedMusicVolume = 0;
    double mSavedEffectsVolume = 0;
    bool mSoundOff = false;
    bool mUseFModMusic = false;
    bool mCommandLineRead = false;
    bool mSingleInstanceGuard = true;
    uint32_t mNotifyMessage = 0;
    uint8_t mSaturationTable[512];
    WidgetManager* mWidgetManager = nullptr;
    std::unique_ptr<AppDialogs> mDialogs;
    uint32_t mMainThreadId = 0;
    bool mHidden = false;
    std::atomic<bool> mShuttingDown{false};
    bool mLeaveStep = false;
    bool mWindowed = true;
    bool mWindowIsWindowed = true;
    bool mWindowedUnavailable = false;
    bool mFullScreenUnavailable = false;
    bool mInitialized = false;
    uint32_t mStartTick = 0;
    platform::WindowHandle mMainWindow = 0;
    platform::WindowHandle mInvisibleWindow = 0;
    bool mScreenSaverMode = false;
    bool mAllowMonitorPowerOff = true;
    std::list<QueuedMessage> mDeferredMessages;
    bool mSystemPopupOpen = false;
    std::unique_ptr<DDInterface> mDDInterface;
    bool mDrawInVideoMemory = false;
    MusicInterface* mMusicInterface = nullptr;
    bool mSettingsLoaded = false;
    std::string mProductVersion;
    Image* mCursorImages[kCursorCount] = {};
    platform::CursorHandle mOverrideCursor = 0;
    bool mLinkPending = false;
    std::string mLastLink;
    uint32_t mLinkTime = 0;
    int mMuteCount = 0;
    int mAutoMuteCount = 0;
    bool mMuteWhenInactive = true;
    std::set<MemoryImage*> mRegisteredImages;
    std::map<std::pair<std::string, std::string>, SharedImageEntry> mSharedImages;
    bool mSharedImagesNeedCleanUp = false;

    // Timing.
    int mFrameTime = 10;
    bool mLastPassDrewNothing = false;
    // Painted since the last presentation: a pass may paint without presenting.
    Rect mUnpresentedArea;
    bool mUpdateSinceDraw = true;
    double mTimeOwed = 0;
    uint32_t mLastSample = 0;
    int mSleepCount = 0;
    // The cursor thread reads these two.
    std::atomic<int> mDrawCount{0};
    int mUpdateCount = 0;
    int mStepState = 0;
    int mStepDepth = 0;
    double mSpeed = 1.0;
    int mStepMode = 0;
    std::atomic<uint32_t> mNextDrawTime{0};
    uint32_t mLastPresentTime = 0;

    int mCursorNumber = 0;
    DSoundManager* mSoundManager = nullptr;
    platform::CursorHandle mHandCursor = 0;
    platform::CursorHandle mOpenHandCursor = 0;
    bool mMouseInWindow = false;
    bool mLoopRunning = false;
    bool mActive = true;
    bool mMinimized = false;
    bool mHasFocus = true;
    bool mOverlayShown = false;
    int mOverlayMode = 0;
    bool mAutoStartLoadingThread = true;
    std::atomic<bool> mLoadingThreadStarted{false};
    std::atomic<bool> mLoadingThreadFinished{false};
    bool mLoadingFinished = false;
    std::atomic<bool> mLoadingPriorityRaised{false};
    std::atomic<bool> mCrossThreadShutdown{false};
    std::atomic<bool> mCursorThreadRunning{false};
    bool mCustomCursors = false;
    bool mCursorChanged = false;
    bool mLastRunEndedCleanly = true;
    std::atomic<int> mLoadingTasksTotal{0};
    std::atomic<int> mLoadingTasksDone{0};

    // The demo being recorded or played back.
    std::unique_ptr<DemoRecorder> mDemo;

    bool mDebugKeysEnabled = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    int mRefreshRate = 100;
    bool mWaitForVSync = false;
    bool m3DSettingChanged = false;
    bool m3DTestRequestedByGame = false;
    bool m3DTestRequestedBySettings = false;
    int m3DTestMinMemory = 6;
    int m3DTestRecommendedMemory = 14;
    std::map<std::string, std::string> mStringProperties;
    ResourceManager* mResourceManager = nullptr;

    // Process-wide state of the loop.
    bool mPresentationLost = false;

private:
    // Loop, timer and idle-check state that only the application itself reads.
    bool mQuitAfterLink = false;
    uint32_t mLastTimerTick = 0;
    uint32_t mTimerGapTime = 0;
    bool mMutedForFastForward = false;
    int mUpdatesSinceDraw = 0;
    bool mDrawing = false;
    uint32_t mLastInputTime = 0;
    int mDrawTime = 0;
    int mPresentTime = 0;
    std::list<std::pair<int, Widget*>> mDeferredDeletions;
    uint32_t mLastReopenAttempt = 0;
    bool mBlanked = false;
    uint32_t mLastIdleCheck = 0;
    uint32_t mLastBlankSettingsCheck = 0;
    uint32_t mScreenSaverTimeoutMs = 0;
    bool mSystemScreenSaverActive = false;
    uint32_t mFastPathDrawTick = 0;
    bool mFastPathTickTaken = false;

    // The parts of a timed frame. A demo behind its target plays its updates without waiting, muted,
    // and FastForwardDemo is true when it drew a frame on the way, which ends the frame.
    bool FastForwardDemo();
    bool RunFastForwardUpdates();
    // An update or the fractional update of the cycle; false when neither is due and the cycle
    // ends with DrawOrWait, which is false when it would have to sleep and may not.
    bool StepTimedCycle(double frameTime);
    bool DrawOrWait(double frameTime, bool mayWait, uint32_t& slept);
    bool YieldToLoadingThread(uint32_t frameStart, uint32_t slept, bool mayWait);

    struct ScreenSaverState {
        bool setUp = false;
        bool closing = false;
        int moves = 0;
        platform::IntPoint pointer;
        uint32_t monitorPowerTick = 0;
        bool monitorPowerSeen = false;
    };
    ScreenSaverState mScreenSaver;
    CriticalSection mImageLock;
    std::thread mCursorThread;
    std::thread mLoadingThread;
    class InstanceGuard;
    std::unique_ptr<InstanceGuard> mInstanceGuard;
};

}  // namespace Plinth
