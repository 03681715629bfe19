// A small program on the application shell: opens a window, reports the input it receives on
// standard output and in the title, and closes on Escape or when the window is closed.
//   shell_demo [-screensaver]
#include <cstdio>
#include <string>

#include "engine/app/PlinthAppBase.h"
#include "engine/crash/CrashReporter.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/system/command_line.h"
#include "platform/window/window.h"

namespace {

class EchoWidgets : public Plinth::WidgetManager {
 public:
  using WidgetManager::WidgetManager;
  bool HandlePointerDown(int x, int y, int code) override {
    Report("press " + std::to_string(code) + " at " + std::to_string(x) + "," + std::to_string(y));
    return WidgetManager::HandlePointerDown(x, y, code);
  }
  bool HandlePointerUp(int x, int y, int code) override {
    Report("release " + std::to_string(code));
    return WidgetManager::HandlePointerUp(x, y, code);
  }
  bool HandleWheel(int notches) override {
    Report("wheel " + std::to_string(notches));
    return true;
  }
  bool HandleKeyDown(int key) override {
    Report("key " + std::to_string(key));
    if (key == platform::VK_ESCAPE) mApp->RequestShutdown();
    return WidgetManager::HandleKeyDown(key);
  }
  bool HandleChar(char c) override {
    Report("char " + std::to_string(static_cast<unsigned char>(c)));
    return true;
  }
  void OnWindowFocusGained() override { Report("focus gained"); }
  void OnWindowFocusLost() override { Report("focus lost"); }

 private:
  void Report(const std::string& what) {
    std::printf("%s\n", what.c_str());
    std::fflush(stdout);
    platform::SetAppWindowTitle(mApp->mMainWindow, "Shell demo: " + what);
  }
};

class DemoApp : public Plinth::PlinthAppBase {
 public:
  DemoApp() {
    delete mWidgetManager;
    mWidgetManager = new EchoWidgets(this);
    mTitle = "Shell demo";
    mProductName = "ShellDemo";
  }
  void OnCloseRequest() override { std::printf("close requested\n"); }
};

}  // namespace

int main(int argc, char** argv) {
  Plinth::InstallCrashReporter();
  platform::SetProcessCommandLine(argc, argv);
  {
    DemoApp app;
    app.InitializeApplication();
    app.SelectCursor(1);
    app.RunApplication();
  }
  platform::StopWindowSystem();
  std::printf("closed cleanly\n");
  return 0;
}
