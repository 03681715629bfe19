#include "engine/crash/CrashWindows.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "engine/app/PlinthAppBase.h"
#include "engine/crash/HTTPTransfer.h"
#include "platform/system/file.h"
#include "platform/system/msgbox.h"
#include "platform/window/window.h"

namespace Plinth {

CrashWindowState& CrashWindowState::Get() {
  static CrashWindowState state;
  return state;
}

CrashWindowFlow::CrashWindowFlow(UploadPoller& upload, bool haveApplication, const std::string& reportServer,
                                 bool allowUpload, std::function<void()> startUpload)
    : upload_(upload),
      haveApplication_(haveApplication),
      reportServer_(reportServer),
      allowUpload_(allowUpload),
      startUpload_(std::move(startUpload)) {}

std::vector<CrashWindowFlow::Button> CrashWindowFlow::FatalErrorButtons() const {
  if (!UploadOffered()) return {{"Close Now", 8, 384, true}};
  return {{"Send Report", 8, 188, haveApplication_}, {"Close Now", 204, 188, true}};
}

std::vector<CrashWindowFlow::Button> CrashWindowFlow::DetailsButtons() const {
  return {{"Continue", 8, 188, haveApplication_}, {"Abort", 204, 188, true}};
}

std::string CrashWindowFlow::ProgressText() const {
  std::string text = "Please Wait";
  for (int i = 0; i < dots_ % 10; ++i) text += " .";
  return text;
}

void CrashWindowFlow::PressSendReport() {
  if (screen_ == Screen::FatalError && UploadOffered() && haveApplication_) screen_ = Screen::Details;
}

void CrashWindowFlow::PressContinue(const std::string& typed) {
  if (screen_ != Screen::Details || !haveApplication_) return;
  userText_ = typed.substr(0, kMaxUserText);
  screen_ = Screen::Progress;
  startUpload_();
}

void CrashWindowFlow::PressProgressAbort() {
  // Kept apart from the transfer's own flag, which a transfer starting later would clear.
  abortRequested_ = true;
  upload_.Abort();
}

void CrashWindowFlow::Timer20ms() {
  if (screen_ != Screen::Progress) return;
  int result = upload_.Result();
  if (abortRequested_) {
    if (upload_.Running()) {
      upload_.Abort();
      return;
    }
    screen_ = Screen::Closed;
    return;
  }
  if (result == HTTPTransfer::kIdle || result == HTTPTransfer::kInProgress) return;
  if (result == HTTPTransfer::kDone || result == HTTPTransfer::kAborted) {
    screen_ = Screen::Closed;
    return;
  }
  upload_.Rearm();
  screen_ = Screen::ConnectionFailed;
}

void CrashWindowFlow::AnswerConnectionFailed(bool retry) {
  if (screen_ != Screen::ConnectionFailed) return;
  if (!retry) {
    screen_ = Screen::Closed;
    return;
  }
  screen_ = Screen::Progress;
  startUpload_();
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

void StartUploadThread(const std::string& userText) {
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
  std::thread([u] { GlobalTransfer().StartRawRequest(u.reportServer, BuildReportRequest(u)); }).detach();
}

}  // namespace

void ShowFatalErrorWindow(const std::string& errorTitle, const std::string& report, const std::string& savedPath,
                          bool haveApplication) {
  CrashWindowState& s = CrashWindowState::Get();
  std::string where = savedPath.empty() ? "" : "The report was saved to " + savedPath + "\r\n\r\n";
  bool display = platform::WindowSystemRunning() && platform::CurrentWindowBackend() == platform::WindowBackendKind::Sdl;
  if (!display) {
    std::fprintf(stderr, "%s\n%s%s\n", errorTitle.c_str(), where.c_str(), report.c_str());
    return;
  }
  GlobalUpload upload;
  CrashWindowFlow* self = nullptr;
  CrashWindowFlow flow(upload, haveApplication, s.reportServer, s.allowUpload,
                       [&self] { StartUploadThread(self->UserText()); });
  self = &flow;
  // The on-screen part is a message box: the report, and Yes to send it when a server is set.
  std::string text = "An unexpected error has occured!\r\n\r\n" + where + report;
  bool offered = flow.FatalErrorButtons().size() == 2 && flow.FatalErrorButtons()[0].enabled;
  if (!offered) {
    platform::ShowMessageBox(text, "Fatal Error!", platform::MB_OK | platform::MB_ICONERROR);
    return;
  }
  if (platform::ShowMessageBox(text + "\r\n\r\nSend this report?", "Fatal Error!",
                               platform::MB_YESNO | platform::MB_ICONERROR) != platform::IDYES)
    return;
  flow.PressSendReport();
  flow.PressContinue("");
  // Bounded: a transfer that hangs is given up after two minutes.
  for (int tick = 0; !flow.Closing() && tick < 6000; ++tick) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    flow.Timer20ms();
    if (flow.GetScreen() == CrashWindowFlow::Screen::ConnectionFailed)
      flow.AnswerConnectionFailed(platform::ShowMessageBox("Failed to connect to server.", "Connection Failed",
                                                           platform::MB_RETRYCANCEL) == platform::IDRETRY);
  }
}

}  // namespace Plinth
