/*
 * Leads the user through a crash: the fatal error window, a details form, then a progress window
 * that follows the upload. CrashWindowFlow holds the decisions as a current screen and touches no
 * window. CrashWindowsUi passes it button, timer and close events, then calls Follow to show the
 * screen that results. Continue or a retry starts the upload on a thread of its own, and a 20 ms
 * timer polls it through UploadPoller. ShowFatalErrorWindow connects these parts and returns once
 * the flow is closing, or at once when there is no display.
 */
#include "engine/crash/CrashWindows.h"

#include <cstdio>
#include <mutex>
#include <thread>

#include "engine/app/PlinthAppBase.h"
#include "engine/crash/HTTPTransfer.h"
#include "platform/crash/crash_capture.h"
#include "platform/system/clock.h"
#include "platform/system/file.h"
#include "platform/system/msgbox.h"
#include "platform/window/window.h"

namespace Plinth {

// One state for the whole process. The reporter and ShowFatalErrorWindow fill it before the
// windows run, and UploadReportThread reads it when an upload starts.
CrashWindowState& CrashWindowState::Get() {
    static CrashWindowState state;
    return state;
}

CrashWindowFlow::CrashWindowFlow(UploadPoller& upload, bool haveApplication, const std::string& reportServer,
                                 bool allowUpload, std::function<void()> startUpload)
    : mUpload(upload),
      mHaveApplication(haveApplication),
      mReportServer(reportServer),
      mAllowUpload(allowUpload),
      mStartUpload(std::move(startUpload)) {}

// The values are label, left edge, width and enabled state. Two buttons cover 8 to 196 and 204 to
// 392, which leaves a gap of 8; a lone Close Now covers the same span with a width of 384.
std::vector<CrashWindowFlow::Button> CrashWindowFlow::FatalErrorButtons() const {
    if (!UploadOffered()) return {{"Close Now", 8, 384, true}};
    return {{"Send Report", 8, 188, mHaveApplication}, {"Close Now", 204, 188, true}};
}

std::vector<CrashWindowFlow::Button> CrashWindowFlow::DetailsButtons() const {
    return {{"Continue", 8, 188, mHaveApplication}, {"Abort", 204, 188, true}};
}

std::string CrashWindowFlow::ProgressText() const {
    std::string text = "Please Wait";
    // The remainder makes the row of dots start over: mDots at 9 shows nine, at 10 none and at 12
    // two.
    for (int i = 0; i < mDots % 10; ++i) text += " .";
    return text;
}

void CrashWindowFlow::PressSendReport() {
    if (mScreen == Screen::FatalError && UploadOffered() && mHaveApplication) mScreen = Screen::Details;
}

void CrashWindowFlow::PressContinue(const std::string& typed) {
    if (mScreen != Screen::Details || !mHaveApplication) return;
    // Stored before mStartUpload runs, because the callback set up by CrashWindowsUi reads the
    // text back from the flow.
    mUserText = typed.substr(0, kMaxUserText);
    mScreen = Screen::Progress;
    mStartUpload();
}

void CrashWindowFlow::PressProgressAbort() {
    // Kept apart from the transfer's own flag, which a transfer starting later would clear.
    mAbortRequested = true;
    mUpload.Abort();
}

// One poll of the upload. A requested abort comes first: it is repeated on each tick while the
// transfer runs, and the screen closes once it has stopped. Otherwise done and aborted close the
// windows, and any result besides idle and in progress counts as a failed connection.
void CrashWindowFlow::Timer20ms() {
    if (mScreen != Screen::Progress) return;
    int result = mUpload.Result();
    if (mAbortRequested) {
        if (mUpload.Running()) {
            mUpload.Abort();
            return;
        }
        mScreen = Screen::Closed;
        return;
    }
    // Idle means keep waiting too: the upload starts on another thread, so the first ticks can
    // come before the transfer has begun.
    if (result == HTTPTransfer::kIdle || result == HTTPTransfer::kInProgress) return;
    if (result == HTTPTransfer::kDone || result == HTTPTransfer::kAborted) {
        mScreen = Screen::Closed;
        return;
    }
    mUpload.Rearm();
    mScreen = Screen::ConnectionFailed;
}

void CrashWindowFlow::AnswerConnectionFailed(bool retry) {
    // Only the connection box may be answered here; on any other screen a late answer is ignored
    // and cannot start a second upload.
    if (mScreen != Screen::ConnectionFailed) return;
    if (!retry) {
        mScreen = Screen::Closed;
        return;
    }
    mScreen = Screen::Progress;
    mStartUpload();
}

namespace {

class GlobalUpload : public UploadPoller {
public:
    int Result() override {
        GlobalTransfer().SyncWithDemo();
        return GlobalTransfer().GetResult();
    }
    bool Running() override { return GlobalTransfer().IsActive(); }
    void Rearm() override { GlobalTransfer().Rearm(); }
    void Abort() override { GlobalTransfer().Abort(); }
};

// The thread that starts an upload. It is joined before the next one starts and at exit, before
// the transfer it starts goes: the transfer is made first, so it is destroyed after this.
struct UploadStarter {
    std::mutex lock;
    std::thread thread;
    ~UploadStarter() {
        // Destroying a std::thread that is still joinable would terminate the process.
        if (thread.joinable()) thread.join();
    }
};

UploadStarter& TheUploadStarter() {
    // Called just to have the transfer constructed before starter. Function statics are destroyed
    // in reverse order, so starter joins its thread while the transfer still exists.
    GlobalTransfer();
    static UploadStarter starter;
    return starter;
}

// Runs on the caller's thread despite its name. It gathers the report, the fields and the
// attachment into one CrashUpload, and only the request itself is made on the new thread.
void UploadReportThread(const std::string& userText) {
    CrashWindowState& s = CrashWindowState::Get();
    CrashUpload u;
    PlinthAppBase* app = PlinthAppBase::CrashReportApp();
    if (app) {
        app->AddCrashReportFields(u.extraFields);
        u.productName = app->mProductName;
        u.productVersion = app->mProductVersion;
    }
    u.userText = userText;
    u.errorTitle = s.errorTitle;
    u.reportText = s.reportText;
    u.attach = s.attach;
    if (s.attach) platform::ReadWholeFile(s.attachmentPath, u.attachmentBytes);
    u.reportServer = s.reportServer;
    UploadStarter& starter = TheUploadStarter();
    std::lock_guard<std::mutex> hold(starter.lock);
    // Assigning over a joinable thread would terminate the process, so a retry first waits for the
    // previous start to end.
    if (starter.thread.joinable()) starter.thread.join();
    // u is captured by value, so the thread does not depend on this function's locals or on later
    // changes to the shared state.
    starter.thread = std::thread([u] {
        platform::crash::PrepareThread();
        GlobalTransfer().StartRawRequest(u.reportServer, BuildReportRequest(u));
    });
}

platform::LogFont FontOf(const char* face, int points, bool bold) {
    platform::LogFont f;
    // Converts points to pixels, multiplying first so that the division loses less: at 96 pixels
    // per inch, 9 points give 9 * 96 / 72 = 12. The negative sign asks for character height rather
    // than cell height, as in a Windows LOGFONT.
    f.height = -(points * platform::kLogPixelsY / 72);
    f.weight = bold ? platform::FW_BOLD : platform::FW_NORMAL;
    f.faceName = face;
    return f;
}

const char* const kHeaderText = "An unexpected error has occured!";
const char* const kDetailsPrompt =
    "Please help out by providing as much information as you can about this crash.";

}  // namespace

CrashWindowsUi::CrashWindowsUi(UploadPoller& upload, bool haveApplication, const std::string& reportServer,
                               bool allowUpload, std::function<void(const std::string&)> startUpload)
    : mFlow(upload, haveApplication, reportServer, allowUpload,
            [this, start = std::move(startUpload)] { start(mFlow.UserText()); }) {}

CrashWindowsUi::~CrashWindowsUi() = default;

// Button ids are chosen by comparing labels with those from FatalErrorButtons. A label changed in
// just one of the two places would turn Send Report into Close Now.
void CrashWindowsUi::Open(const std::string& header, const std::string& report) {
    using platform::IntRect;
    const platform::LogFont arial = FontOf("Arial", 9, true);
    mFatal = std::make_unique<platform::FormWindow>("Fatal Error!", 64, 64, 400, 300, this);
    mFatal->AddText(kHeaderText, IntRect{8, 8, 392, 92}, header, arial, false);
    mFatal->AddText(kReportText, IntRect{8, 92, 392, 260}, report, FontOf("Courier New", 8, false), true);
    for (const CrashWindowFlow::Button& b : mFlow.FatalErrorButtons())
        mFatal->AddButton(b.label == "Send Report" ? kSendReport : kCloseNow,
                          IntRect{b.x, 268, b.x + b.width, 292}, b.label, arial, b.enabled);
    mFatal->Show(true);
    // Records that this screen is already up, so Follow acts only once the flow has moved on.
    mShown = CrashWindowFlow::Screen::FatalError;
}

bool CrashWindowsUi::Pump() { return platform::FormWindow::PumpFormMessage(); }

void CrashWindowsUi::Run() {
    while (!mFlow.Closing())
        if (!Pump()) platform::SleepMs(10);
}

void CrashWindowsUi::OnFormButton(platform::FormWindow& form, int id) {
    switch (id) {
        case kSendReport: mFlow.PressSendReport(); break;
        case kCloseNow: mFlow.PressCloseNow(); break;
        case kContinue: mFlow.PressContinue(form.GetText(kUserTextEdit)); break;
        case kDetailsAbort: mFlow.PressDetailsAbort(); break;
        case kProgressAbort: mFlow.PressProgressAbort(); break;
        default: break;
    }
    // The flow may have changed screen, and windows change nowhere but in Follow, so each event
    // handler ends with it.
    Follow();
}

void CrashWindowsUi::OnFormTimer(platform::FormWindow& form, uint32_t id) {
    if (&form != mProgress.get()) return;
    if (id == kPollTimer) {
        mFlow.Timer20ms();
    } else if (id == kDotsTimer) {
        mFlow.Timer1s();
        form.SetText(kPleaseWait, mFlow.ProgressText());
    }
    Follow();
}

// Closing a window from its frame counts as pressing its closing or aborting button, so the flow
// learns of it and Run can end.
void CrashWindowsUi::OnFormClose(platform::FormWindow& form) {
    if (&form == mFatal.get())
        mFlow.PressCloseNow();
    else if (&form == mDetails.get())
        mFlow.PressDetailsAbort();
    else if (&form == mProgress.get())
        mFlow.PressProgressAbort();
    Follow();
}

void CrashWindowsUi::ShowDetailsWindow() {
    using platform::IntRect;
    const platform::LogFont arial = FontOf("Arial", 9, true);
    // Hidden rather than destroyed: this runs inside the callback of that window's own button, and
    // deleting the window there would pull it from under its caller.
    if (mFatal) mFatal->Show(false);
    mDetails = std::make_unique<platform::FormWindow>("Error Details", 80, 80, 400, 300, this);
    mDetails->AddText(kPromptText, IntRect{8, 8, 392, 92}, kDetailsPrompt, arial, false);
    mDetails->AddEdit(kUserTextEdit, IntRect{8, 92, 392, 260}, FontOf("Tahoma", 8, false),
                      CrashWindowFlow::kMaxUserText);
    for (const CrashWindowFlow::Button& b : mFlow.DetailsButtons())
        mDetails->AddButton(b.label == "Continue" ? kContinue : kDetailsAbort,
                            IntRect{b.x, 268, b.x + b.width, 292}, b.label, arial, b.enabled);
    mDetails->Show(true);
    mDetails->SetFocus(kUserTextEdit);
}

void CrashWindowsUi::ShowSubmitProgressWindow() {
    using platform::IntRect;
    if (mDetails) mDetails->Show(false);
    // Built once. After a failed connection and a retry the same window is shown again, with its
    // timers already set.
    if (!mProgress) {
        mProgress = std::make_unique<platform::FormWindow>("Submitting Report", 64, 64, 240, 64, this);
        mProgress->AddText(kPleaseWait, IntRect{24, 10, 248, 34}, mFlow.ProgressText(),
                           FontOf("Tahoma", 10, true), false);
        mProgress->AddButton(kProgressAbort, IntRect{72, 36, 168, 58}, "Abort", FontOf("Tahoma", 8, false),
                             true);
        mProgress->SetTimer(kPollTimer, 20);
        mProgress->SetTimer(kDotsTimer, 1000);
    }
    mProgress->Show(true);
}

// Brings the windows in line with the flow's screen.
void CrashWindowsUi::Follow() {
    using Screen = CrashWindowFlow::Screen;
    // Loops because answering the connection box changes the screen again. A retry goes from
    // ConnectionFailed to Progress, shows that window and returns on the next pass, when both
    // screens agree.
    for (;;) {
        const Screen screen = mFlow.GetScreen();
        if (screen == mShown) return;
        // Set before the screen is shown. The message box handles messages while it is open, so a
        // progress timer can enter Follow again; it then finds the screens equal and returns
        // without opening a second box.
        mShown = screen;
        if (screen == Screen::Details) {
            ShowDetailsWindow();
        } else if (screen == Screen::Progress) {
            ShowSubmitProgressWindow();
        } else if (screen == Screen::ConnectionFailed) {
            // The box runs its own loop; the flow waits for its answer.
            const int answer = platform::ShowMessageBox("Failed to connect to server.", "Connection Failed",
                                                        platform::MB_RETRYCANCEL | platform::MB_ICONERROR);
            mFlow.AnswerConnectionFailed(answer == platform::IDRETRY);
        } else {
            return;
        }
    }
}

void ShowFatalErrorWindow(const std::string& errorTitle, const std::string& report,
                          const std::string& savedPath, bool haveApplication) {
    CrashWindowState& s = CrashWindowState::Get();
    s.errorTitle = errorTitle;
    s.reportText = report;
    std::string where = savedPath.empty() ? "" : "The report was saved to " + savedPath;
    // Without a display the report goes to standard error and the function returns, so nothing
    // waits for a user who cannot answer.
    if (!platform::FormWindow::DisplayAvailable()) {
        std::fprintf(stderr, "%s\n%s%s%s\n", errorTitle.c_str(), where.c_str(), where.empty() ? "" : "\n\n",
                     report.c_str());
        return;
    }
    // Declared before ui, which keeps a reference to it, so it is destroyed after ui.
    GlobalUpload upload;
    CrashWindowsUi ui(upload, haveApplication, s.reportServer, s.allowUpload,
                      [](const std::string& userText) { UploadReportThread(userText); });
    ui.Open(where.empty() ? kHeaderText : std::string(kHeaderText) + "\r\n\r\n" + where, report);
    platform::crash::ReportInHand();
    ui.Run();
}

}  // namespace Plinth
