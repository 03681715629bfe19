#include "game/app/App.h"

#include <stdexcept>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/PlayList.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/Sounds.h"
#include "game/app/Options.h"

namespace zelvo::kandrel {

namespace {

constexpr int kPointerCursor = 0;
constexpr int kHandCursor = 1;
constexpr int kDraggingCursor = 2;

}  // namespace

App::App()
    : screens_(std::make_unique<plinth::ScreenSystem>(GetWidgetManager(), resource_manager())),
      play_list_(std::make_unique<plinth::PlayList>()) {}

// The callback goes first, then the play list, then the screens; the framework's part then
// writes the configuration.
App::~App() {
    focus_lost_ = nullptr;
    play_list_.reset();
    screens_.reset();
}

void App::OnAppDeactivated() {
    plinth::App::OnAppDeactivated();
    if (focus_lost_) focus_lost_();
}

bool App::AdvanceOneUpdate() {
    play_list_->update();
    return plinth::App::AdvanceOneUpdate();
}

bool App::is_finished() { return screens_->empty() && screens_->requests_empty(); }

plinth::ScreenSystem* App::screen_system() { return screens_.get(); }

void App::install_cursors() {
    const bool custom = option_custom_cursor();
    try {
        if (custom) {
            plinth::Skin* s = plinth::skin();
            if (!s) return;
            AssignCursorPicture(kPointerCursor, s->image("cursor/pointer").GetImage());
            Plinth::MemoryImage* hand = s->image("cursor/hand").GetImage();
            AssignCursorPicture(kHandCursor, hand);
            AssignCursorPicture(kDraggingCursor, hand);
            SelectCursor(kPointerCursor);
        }
        SetCustomCursorsOn(custom);
    } catch (const std::exception&) {
        // Not loaded yet: the loading screen installs them again once it has.
    }
}

bool App::cheats_enabled() { return kandrel::cheats_enabled(); }

void apply_options(App& app) {
    plinth::set_music_volume(option_music_volume());
    plinth::set_sound_volume(option_sound_volume());
    // The option is not read when the display's 3-D test failed.
    const bool use3d = plinth::is_3d_accelerated() && option_acceleration();
    const bool windowed = !option_full_screen();
    app.screen_system()->switch_screen_mode(windowed, use3d);
    app.install_cursors();
}

}  // namespace zelvo::kandrel
