/*
 * Steps a framework application by hand under a virtual clock and feeds it input as window events.
 * The environment has to exist first, since pointer and key calls go to the active headless
 * backend; then the application is started and a ScriptedPlayer drives it. Input and waiting alike
 * go through update(), the one place that runs the engine loop and makes sure time moves. The
 * length of the default log is marked before each test, which lets log_lines skip what earlier
 * tests wrote.
 */
#include "support/framework_app.h"

#include <cxxabi.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <typeinfo>

#include "engine/app/DemoRecorder.h"
#include "engine/util/Paths.h"
#include "framework/plinth/App.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/screens/Screen.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/system/clock.h"
#include "platform/system/crand.h"
#include "platform/system/file.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "support/process_reset.h"
#include "support/test_env.h"
#include "zelvo/log.h"

namespace kandrel::test {

namespace {

constexpr int kLeftButton = 0;
constexpr uint32_t kMillisecondsPerSecond = 1000;

// Needs a live HeadlessAppEnvironment, because the active backend is dereferenced unchecked.
platform::HeadlessBackend& backend() { return *platform::ActiveHeadlessBackend(); }

// Where the default log ended when the running test began: the program's earlier tests wrote
// what lies before.
struct LogStart {
    std::string path;
    uintmax_t size = 0;
};

LogStart& log_start() {
    static LogStart start;
    return start;
}

void mark_log_start() {
    zelvo::LogStream& log = zelvo::default_log_stream();
    // Flushed before measuring, or lines still buffered from an earlier test would land behind the
    // mark and count as this test's.
    log.flush();
    LogStart& start = log_start();
    start.path = log.buffer()->opened_path();
    std::error_code error;
    start.size = start.path.empty() ? 0 : std::filesystem::file_size(start.path, error);
    // On failure file_size gives the largest uintmax_t, which must not be kept as an offset.
    if (error) start.size = 0;
}

// The variable exists for its initializer, which registers the function during static
// initialization, before any test runs.
[[maybe_unused]] const bool log_marked_for_every_test = ResetBeforeEveryTest(&mark_log_start);

}  // namespace

HeadlessAppEnvironment::HeadlessAppEnvironment(const std::string& data_folder)
    : data_folder_(data_folder),
      home_(MakeTempDir("home")),
      config_home_("XDG_CONFIG_HOME", home_ + "/XDG_CONFIG_HOME"),
      data_home_("XDG_DATA_HOME", home_ + "/XDG_DATA_HOME") {
    // By now the members have noted the old working folder and pointed the XDG variables at the
    // fresh home. The folder changes last, after all that depends on the earlier state.
    platform::StartWindowSystem(platform::WindowBackendKind::Headless);
    platform::CSrand(1);
    Plinth::SetAppDataSubfolder("\\Zelvanor\\Kandrel\\");
    std::filesystem::current_path(data_folder);
}

// The backend stops before the members are destroyed; these then put back the variables and, after
// them, the working folder.
HeadlessAppEnvironment::~HeadlessAppEnvironment() { platform::StopWindowSystem(); }

std::string ClassName(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type.name();
    // The demangled name is allocated with malloc and belongs to the caller; free also accepts the
    // null of a failed call.
    std::free(name);
    const size_t colon = text.rfind("::");
    // For example "zelvo::screens::Screen" becomes "Screen"; a name without "::" is kept whole.
    return colon == std::string::npos ? text : text.substr(colon + 2);
}

void StartHeadlessApp(zelvo::plinth::App& app) {
    app.mCommandLineRead = true;
    app.mAutoStartLoadingThread = false;
    app.InitializeApplication();
    if (app.mMainWindow) {
        platform::ShowAppWindow(app.mMainWindow, platform::SW_SHOW);
        platform::SetKeyboardFocus(app.mMainWindow);
    }
    app.mLoopRunning = true;
    app.mLoadingFinished = true;
    // The clock is sampled after initialization, so time that passed during it is not taken for
    // time owed to updates.
    app.mLastSample = platform::TickCount();
    app.mTimeOwed = 0;
}

void StartHeadlessDemoApp(zelvo::plinth::App& app, bool recording, const std::string& demo_file) {
    // The mode and the file name must be in place before StartHeadlessApp, which initializes the
    // application.
    if (recording)
        app.mDemo->mRecording = true;
    else
        app.mDemo->mPlaying = true;
    app.mDemo->mFileName = demo_file;
    StartHeadlessApp(app);
    // Has to follow the start, which sets mLoadingFinished to true. With the thread done but its
    // end not yet noted, the application takes note of it during an update, where the demo can
    // mark it.
    app.mLoadingFinished = false;
    app.mLoadingThreadFinished = true;
}

bool DemoReplayStuck(const zelvo::plinth::App& app) {
    const Plinth::DemoRecorder& d = *app.mDemo;
    // These records answer an operation of the program rather than bring input. mNextCommand
    // counts only when the next record is not a pointer one.
    const bool answer = !d.mNextIsPointer && (d.mNextCommand == Plinth::DemoRecorder::kCmdSettingRead ||
                                              d.mNextCommand == Plinth::DemoRecorder::kCmdSettingWrite ||
                                              d.mNextCommand == Plinth::DemoRecorder::kCmdFileRead ||
                                              d.mNextCommand == Plinth::DemoRecorder::kCmdTransfer ||
                                              d.mNextCommand == Plinth::DemoRecorder::kCmdBuffer);
    // An answer recorded for update 120 is no trouble while the count is 119; once the count is
    // 120 and the answer is still waiting, the replay is stuck.
    return d.mDesynced || (!d.mNeedHeader && answer && d.mLastRecordUpdate == app.mUpdateCount);
}

void ScriptedPlayer::update() {
    const uint32_t before = platform::TickCount();
    app_.AdvanceOneUpdate();
    // An update that slept not at all still lets time pass, so a loop always ends.
    if (platform::TickCount() == before) backend().Clock().AdvanceMs(1);
}

void ScriptedPlayer::move_to(int x, int y) {
    backend().MovePointer(app_.mMainWindow, x, y);
    // Each event gets its own update, so the application has handled it before the next one
    // arrives.
    update();
}

void ScriptedPlayer::click_at(int x, int y) {
    move_to(x, y);
    backend().Press(app_.mMainWindow, kLeftButton, x, y);
    update();
    backend().Release(app_.mMainWindow, kLeftButton, x, y);
    update();
}

void ScriptedPlayer::double_click_at(int x, int y) {
    click_at(x, y);
    // The first click is complete by now; the final 2 is the click count that makes this press a
    // double click.
    backend().Press(app_.mMainWindow, kLeftButton, x, y, 2);
    update();
    backend().Release(app_.mMainWindow, kLeftButton, x, y);
    update();
}

void ScriptedPlayer::drag(int from_x, int from_y, int to_x, int to_y) {
    move_to(from_x, from_y);
    backend().Press(app_.mMainWindow, kLeftButton, from_x, from_y);
    update();
    // The move gets its update while the button is still down, so the application sees a drag
    // before the release.
    move_to(to_x, to_y);
    backend().Release(app_.mMainWindow, kLeftButton, to_x, to_y);
    update();
}

void ScriptedPlayer::click(const std::string& skin_key) {
    zelvo::plinth::Skin* s = zelvo::plinth::skin();
    const zelvo::plinth::Point at = s ? s->position(skin_key) : zelvo::plinth::Point{};
    const zelvo::plinth::Point size = s ? s->dimensions(skin_key) : zelvo::plinth::Point{};
    // A position of (100, 40) with dimensions (61, 20) is clicked at (130, 50); the halves are
    // rounded down.
    click_at(at.x + size.x / 2, at.y + size.y / 2);
}

void ScriptedPlayer::press_key(int key) {
    backend().KeyDown(app_.mMainWindow, key);
    update();
    backend().KeyUp(app_.mMainWindow, key);
    update();
}

void ScriptedPlayer::type_text(const std::string& utf8) {
    backend().Type(app_.mMainWindow, utf8);
    update();
}

void ScriptedPlayer::advance(double seconds) {
    // 1.5 seconds become 1500 ticks, and fractions of a millisecond are dropped. The loop compares
    // the signed difference, so it still works when the 32-bit tick count wraps: from 0xFFFFFFF0,
    // an end 32 ticks later is 0x10 and the difference is still 32.
    const uint32_t end = platform::TickCount() + static_cast<uint32_t>(seconds * kMillisecondsPerSecond);
    while (static_cast<int32_t>(end - platform::TickCount()) > 0 && !app_.mShuttingDown) update();
}

bool ScriptedPlayer::run_until(const std::function<bool()>& condition, double limit_seconds) {
    const uint32_t end =
        platform::TickCount() + static_cast<uint32_t>(limit_seconds * kMillisecondsPerSecond);
    // The condition is tested before the limit, so one that already holds runs no update, and one
    // met by the last update still counts. A shutdown also ends the wait with false.
    while (!condition()) {
        if (static_cast<int32_t>(end - platform::TickCount()) <= 0 || app_.mShuttingDown) return false;
        update();
    }
    return true;
}

std::string ScriptedPlayer::top_screen_name() const {
    zelvo::plinth::ScreenSystem* system = app_.screen_system();
    zelvo::screens::Screen* top = system ? system->top_screen() : nullptr;
    // The null check comes first because typeid on a dereferenced null pointer throws. Through the
    // reference it gives the screen's actual class, not Screen.
    return top ? ClassName(typeid(*top)) : std::string();
}

std::vector<std::string> ScriptedPlayer::log_lines(const std::string& containing) {
    zelvo::LogStream& log = zelvo::default_log_stream();
    log.flush();
    const std::string path = log.buffer()->opened_path();
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    std::vector<std::string> lines;
    // The mark holds only for the same file grown since. If the log was opened elsewhere or is now
    // shorter, it is read from its beginning.
    size_t start = path == log_start().path && bytes.size() >= log_start().size
                       ? static_cast<size_t>(log_start().size)
                       : 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        // A last line without a newline still counts; start then passes the end of the bytes and
        // the loop stops.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // An empty search text is found in every line, so the default argument gives them all,
        // blank ones included.
        if (line.find(containing) != std::string::npos) lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

}  // namespace kandrel::test
