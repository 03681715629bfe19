#include "framework/plinth/App.h"

#include <algorithm>
#include <cfenv>
#include <vector>

#include "engine/app/DemoRecorder.h"
#include "engine/util/Paths.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/ConfigValue.h"
#include "framework/plinth/GameStepClock.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Sounds.h"
#include "platform/system/file.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/path.h"
#include "zelvo/stopwatch.h"

namespace zelvo::plinth {

namespace {

constexpr float kDefaultStep = 0.032f;
// The engine's DetachAllChildren takes (delete, recursive).
constexpr bool kKeepWidgets = false;
constexpr bool kTopLevelOnly = false;

// The length of one game step in seconds.
ConfigValue<float> step_length("app/@dt", kDefaultStep);

constexpr uint32_t kLastKeyMessage = 0x108;
constexpr uint32_t kFirstAppMessage = 0x8000;

bool captured(uint32_t message) {
    return (message >= platform::WM_KEYDOWN && message <= kLastKeyMessage) ||
           (message >= platform::WM_MOUSEMOVE && message <= platform::WM_MOUSEWHEEL) ||
           message == platform::WM_NCMOUSEMOVE || message >= kFirstAppMessage;
}

std::string program_name(const char* fallback) {
    const std::string module = get_module_path();
    return module.empty() ? fallback : split_path(module).base;
}

}  // namespace

uint64_t step_period_ms(float seconds) {
    // Written so that a NaN takes the shortest step too.
    if (!(seconds >= App::kShortestStep)) seconds = App::kShortestStep;
    if (seconds > App::kLongestStep) seconds = App::kLongestStep;
    return static_cast<uint64_t>(seconds * 1000.0) + 1;
}

struct App::Impl {
    struct MessageEntry {
        uint32_t message;
        uint32_t wParam;
        int32_t lParam;
    };

    ScreenSystem* screens = nullptr;
    ResourceManager* resources = nullptr;
    Stopwatch watch;
    GameStepClock clock;
    platform::WindowProcFn previous = nullptr;
    std::vector<MessageEntry> messages;

    static platform::MessageResult window_proc(platform::WindowHandle window, uint32_t message,
                                               uint32_t wParam, int32_t lParam);
    void dispatch_queued_messages();
};

// Both are named as the file system names them: the log shows them to a player or a maintainer.
const std::string& App::user_config_path() {
    static const std::string path = platform::NativePath(Plinth::GetUserAppDataFolder() + "config/" +
                                                         program_name("config") + ".cfg.xml");
    return path;
}

const std::string& App::default_config_path() {
    static const std::string path = [] {
        const std::string module = get_module_path();
        std::string base =
            module.empty()
                ? std::string("_zelvo")
                : platform::NativePath(split_path(module).directory + "/config/" + split_path(module).base);
        log_write_string(info_log(), base);
        return base + ".cfg.xml";
    }();
    return path;
}

App::App() : impl_(std::make_unique<Impl>()) {
    // The engine's own manager is replaced; the engine owns (and deletes) the one in use.
    delete mResourceManager;
    impl_->resources = new ResourceManager(this);
    mResourceManager = impl_->resources;
}

App::~App() {
    if (mMainWindow && impl_->previous && platform::GetWindowProcedure(mMainWindow) == &Impl::window_proc)
        platform::SetWindowProcedure(mMainWindow, impl_->previous);
    // The widgets belong to their controls: the trees leave the manager whole and are neither
    // deleted nor taken apart here.
    if (mWidgetManager) mWidgetManager->DetachAllChildren(kKeepWidgets, kTopLevelOnly);
    if (Skin* s = skin()) s->clear_image_cache();
    // The playing instances belong to the sound manager that goes with the engine application.
    reset_sounds();
    config().save(user_config_path());
}

ResourceManager* App::resource_manager() const { return impl_->resources; }

void App::resize_screen(Point size) {
    mWidth = size.x;
    mHeight = size.y;
}

void App::set_title(const std::string& title) {
    mTitle = title;
    if (mMainWindow) platform::SetAppWindowTitle(mMainWindow, mTitle);
}

bool App::pointer_in_window(Point& at) const {
    if (mDemo->mPlaying || mDemo->mRecording) {
        at = {mWidgetManager->mLastPointerX, mWidgetManager->mLastPointerY};
        return mMouseInWindow;
    }
    platform::IntPoint client;
    const bool inside = PointerInClient(client);
    at = {client.x, client.y};
    return inside;
}

Point current_screen_size() {
    const Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    return app ? Point{app->mWidth, app->mHeight} : screen_size();
}

uint64_t App::frame_time() const { return impl_->clock.period(); }

void App::InitializeApplication() {
    ConfigStore& store = config();
    if (!store.load(user_config_path()) && !store.load(default_config_path()))
        log_write(info_log(), "Cannot load configuration file");
    store.store_defaults();
    make_directories(user_config_path());
    store.save(user_config_path());
    impl_->clock.set_period(step_period_ms(store.read_float("app/@dt", kDefaultStep)));
    PlinthAppBase::InitializeApplication();
    impl_->screens = screen_system();
}

void App::CreateMainWindow() {
    PlinthAppBase::CreateMainWindow();
    const platform::WindowHandle window = mMainWindow;
    if (!window) return;
    // The engine may have made this window from inside its own creation: subclass it once.
    if (platform::GetWindowProcedure(window) != &Impl::window_proc)
        impl_->previous = platform::SetWindowProcedure(window, &Impl::window_proc);
    platform::TrackMouse(window, platform::TME_HOVER | platform::TME_LEAVE, platform::HOVER_DEFAULT);
    if (!mWindowed) return;
    const platform::IntRect outer = platform::GetAppWindowRect(window);
    const platform::IntRect desktop = platform::GetWorkArea();
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    platform::MoveAppWindow(window, (desktop.right - width) / 2, (desktop.bottom - height) / 2, width, height,
                            false);
}

bool App::RunMainLoop() { return PlinthAppBase::RunMainLoop(); }

bool App::AdvanceOneUpdate() {
    PlinthAppBase::AdvanceOneUpdate();
    game_step();
    return true;
}

platform::MessageResult App::Impl::window_proc(platform::WindowHandle window, uint32_t message,
                                               uint32_t wParam, int32_t lParam) {
    auto* app = dynamic_cast<App*>(static_cast<Plinth::PlinthAppBase*>(platform::GetWindowUserData(window)));
    if (!app || !app->impl_->previous) return platform::DefWindowProcedure(window, message, wParam, lParam);
    Impl& d = *app->impl_;
    if (message == platform::WM_CLOSE && wParam == 0 && !app->can_close()) return 0;
    const platform::MessageResult result =
        platform::CallWindowProcedure(d.previous, window, message, wParam, lParam);
    if (message == platform::WM_MOUSEMOVE || message == platform::WM_MOUSELEAVE)
        platform::TrackMouse(window, platform::TME_HOVER, platform::HOVER_DEFAULT);
    // A playing demo is the only source of input: the player's own pointer and keys are ignored.
    if (app->mDemo->mPlaying && message < kFirstAppMessage) return result;
    if (message == platform::WM_MOUSEHOVER && d.screens) d.screens->dispatch_message(message, wParam, lParam);
    if (d.screens && captured(message)) d.messages.push_back({message, wParam, lParam});
    return result;
}

void App::OnReplayedInput(uint32_t message, uint32_t wParam, int32_t lParam) {
    if (impl_->screens && captured(message)) impl_->messages.push_back({message, wParam, lParam});
}

void App::Impl::dispatch_queued_messages() {
    // Taken first: a handler may run the engine's loop and add messages meanwhile.
    const std::vector<MessageEntry> batch = std::exchange(messages, {});
    if (!screens) return;
    for (const MessageEntry& m : batch) screens->dispatch_message(m.message, m.wParam, m.lParam);
}

void App::game_step() {
    Impl& d = *impl_;
    // A demo counts time in engine updates, so its replay steps the game exactly as it was recorded.
    const bool demo = mDemo->mPlaying || mDemo->mRecording;
    const uint64_t now = demo ? static_cast<uint64_t>(mUpdateCount) * static_cast<uint64_t>(mFrameTime)
                              : static_cast<uint64_t>(d.watch.elapsed()) * 1000 /
                                    static_cast<uint64_t>(Stopwatch::ticks_per_second());
    for (uint64_t periods = d.clock.take(now); periods > 0; --periods) {
        // Each period starts from the default floating-point state, whatever a library left.
        std::fesetenv(FE_DFL_ENV);
        d.dispatch_queued_messages();
        if (d.screens) d.screens->update();
    }
    if (is_finished()) mShuttingDown = true;
}

}  // namespace zelvo::plinth
