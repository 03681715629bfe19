#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/form_window.h"

namespace Plinth {

class HTTPTransfer;

// What the crash windows share with the reporter and the upload.
struct CrashWindowState {
    std::string errorTitle;
    std::string reportText;
    std::string userText;
    bool allowUpload = true;
    std::string reportServer;  // "host" or "host:port"; empty: no upload offered
    bool attach = false;
    std::string attachmentPath;
    static CrashWindowState& Get();
};

// The transfer as the progress window sees it.
class UploadPoller {
public:
    virtual ~UploadPoller() = default;
    virtual int Result() = 0;  // after syncing with the demo
    virtual bool Running() = 0;
    virtual void Rearm() = 0;
    virtual void Abort() = 0;
};

// The logic of the fatal-error, details and progress windows; the on-screen part forwards its
// buttons and timers here and shows what this says.
class CrashWindowFlow {
public:
    enum class Screen { FatalError, Details, Progress, ConnectionFailed, Closed };
    struct Button {
        std::string label;
        int x;
        int width;
        bool enabled;
    };
    static constexpr int kMaxUserText = 8191;

    CrashWindowFlow(UploadPoller& upload, bool haveApplication, const std::string& reportServer,
                    bool allowUpload, std::function<void()> startUpload);

    Screen GetScreen() const { return mScreen; }
    bool Closing() const { return mScreen == Screen::Closed; }
    std::vector<Button> FatalErrorButtons() const;
    std::vector<Button> DetailsButtons() const;
    const std::string& UserText() const { return mUserText; }
    std::string ProgressText() const;

    void PressSendReport();
    void PressCloseNow() { mScreen = Screen::Closed; }
    void PressContinue(const std::string& typed);
    void PressDetailsAbort() { mScreen = Screen::Closed; }
    void PressProgressAbort();
    void Timer20ms();
    void Timer1s() { ++mDots; }
    void AnswerConnectionFailed(bool retry);

private:
    bool UploadOffered() const { return mAllowUpload && !mReportServer.empty(); }

    UploadPoller& mUpload;
    bool mHaveApplication;
    std::string mReportServer;
    bool mAllowUpload;
    std::function<void()> mStartUpload;
    Screen mScreen = Screen::FatalError;
    std::string mUserText;
    bool mAbortRequested = false;
    int mDots = 0;
};

// The fatal-error, details and progress windows on the platform's form window, driven by a
// CrashWindowFlow: buttons and timers go to the flow, and the windows follow its screen.
class CrashWindowsUi : public platform::FormWindow::Listener {
public:
    enum ControlId {
        kHeaderText = 1,
        kReportText,
        kSendReport,
        kCloseNow,
        kPromptText,
        kUserTextEdit,
        kContinue,
        kDetailsAbort,
        kPleaseWait,
        kProgressAbort,
    };
    enum TimerId : uint32_t { kPollTimer = 0, kDotsTimer = 1 };

    // startUpload receives the user text.
    CrashWindowsUi(UploadPoller& upload, bool haveApplication, const std::string& reportServer,
                   bool allowUpload, std::function<void(const std::string&)> startUpload);
    ~CrashWindowsUi() override;

    // Shows the fatal-error window with the header and the report.
    void Open(const std::string& header, const std::string& report);
    // Handles one queued message; false when there was none.
    bool Pump();
    // Pumps until the user is done.
    void Run();

    CrashWindowFlow& Flow() { return mFlow; }
    platform::FormWindow* FatalErrorWindow() { return mFatal.get(); }
    platform::FormWindow* DetailsWindow() { return mDetails.get(); }
    platform::FormWindow* ProgressWindow() { return mProgress.get(); }

    void OnFormButton(platform::FormWindow& form, int id) override;
    void OnFormTimer(platform::FormWindow& form, uint32_t id) override;
    void OnFormClose(platform::FormWindow& form) override;

private:
    void Follow();
    void ShowDetailsWindow();
    void ShowSubmitProgressWindow();

    CrashWindowFlow mFlow;
    CrashWindowFlow::Screen mShown = CrashWindowFlow::Screen::FatalError;
    std::unique_ptr<platform::FormWindow> mFatal;
    std::unique_ptr<platform::FormWindow> mDetails;
    std::unique_ptr<platform::FormWindow> mProgress;
};

// Shows the report and runs the windows until the user is done. Without a display the report goes
// to standard error. savedPath names where crash.txt went.
void ShowFatalErrorWindow(const std::string& errorTitle, const std::string& report,
                          const std::string& savedPath, bool haveApplication);

}  // namespace Plinth
