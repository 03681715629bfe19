#include "game/screens/StartupScreens.h"

#include <memory>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/FlashLogoFaderObject.h"
#include "framework/plinth/ImageLogoFaderObject.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/screens/LS.h"
#include "game/screens/LogoScreen.h"
#include "game/screens/MainMenuScreen.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"
#include "zelvo/path.h"

namespace zelvo::kandrel {

namespace {

// Owns one start-up screen. A holder that still owns its screen when the process ends was left
// behind by an exception after the application had gone: the screen is let go unreleased, since
// deleting it would reach the destroyed screen system.
template <class ScreenClass>
class ScreenHolder {
public:
    ~ScreenHolder() { let_go(); }
    void store(ScreenClass* screen) { screen_.reset(screen); }
    void let_go() { (void)screen_.release(); }
    void reset() { screen_.reset(); }
    ScreenClass* get() const { return screen_.get(); }

private:
    std::unique_ptr<ScreenClass> screen_;
};

// Made in this order, so the process's end meets them in the reverse one.
ScreenHolder<LS> loading_holder;
ScreenHolder<MainMenuScreen> menu_holder;
ScreenHolder<LogoScreen> logo_holder;

}  // namespace

void start_logo_screen(GameSession& session) {
    log_write(game_log(), "start_logo_screen");
    auto* screen = new LogoScreen(session);
    session.app().screen_system()->push_screen(screen);
    logo_holder.store(screen);
    // The loading screen's pictures are read while the logos show; the logos' own come first.
    if (plinth::ResourceManager* resources = session.app().resource_manager())
        resources->ReadGroupAhead(LS::kGroup);
}

void start_loading_screen(GameSession& session) {
    log_write(game_log(), "start_loading_screen");
    auto* screen = new LS(session);
    loading_holder.store(screen);
    session.app().screen_system()->push_screen(screen);
}

void start_main_menu(GameSession& session) {
    log_write(game_log(), "start_main_menu");
    auto* screen = new MainMenuScreen(session);
    menu_holder.store(screen);
    session.app().screen_system()->push_screen(screen);
}

void destroy_logo_screen() {
    log_write(game_log(), "destroy_logo_screen");
    logo_holder.reset();
}

void destroy_loading_screen() {
    log_write(game_log(), "destroy_loading_screen");
    loading_holder.reset();
}

void destroy_main_menu() {
    log_write(game_log(), "destroy_main_menu");
    menu_holder.reset();
}

void forget_startup_screens() {
    logo_holder.let_go();
    menu_holder.let_go();
    loading_holder.let_go();
}

void release_logo_screen(const void* screen) {
    if (screen == logo_holder.get()) logo_holder.reset();
}

void release_loading_screen(const void* screen) {
    if (screen == loading_holder.get()) loading_holder.reset();
}

std::shared_ptr<plinth::LogoFaderObject> make_logo(App& app, const std::string& name) {
    for (const char* extension : {"", ".png", ".jpg"}) {
        if (Plinth::MemoryImage* image = app.LoadImageFile(name + extension, true))
            return std::make_shared<plinth::ImageLogoFaderObject>(std::shared_ptr<Plinth::Image>(image));
    }
    const std::string movie = name + ".swf";
    if (file_exists(movie)) return std::make_shared<plinth::FlashLogoFaderObject>(movie);
    return nullptr;
}

}  // namespace zelvo::kandrel
