#pragma once
#include <functional>
#include <memory>

#include "framework/plinth/App.h"

namespace zelvo::plinth {
class PlayList;
class ScreenSystem;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

// The game's application: the framework's application with the game's screen stack, its music
// play list and a hook the game screen sets to hear of the window losing the focus. The game
// ends when the last screen is gone and no request is waiting.
class App : public plinth::App {
public:
    App();
    ~App() override;

    void OnAppDeactivated() override;
    bool AdvanceOneUpdate() override;
    bool is_finished() override;
    plinth::ScreenSystem* screen_system() override;

    // An empty callback clears it.
    void set_focus_lost_callback(std::function<void()> callback) { focus_lost_ = std::move(callback); }
    plinth::PlayList& play_list() { return *play_list_; }
    // The image cursors of the skin when the option asks for them; a skin whose images are not
    // loaded yet leaves the cursors as they are.
    void install_cursors();
    static bool cheats_enabled();

private:
    std::unique_ptr<plinth::ScreenSystem> screens_;
    std::unique_ptr<plinth::PlayList> play_list_;
    std::function<void()> focus_lost_;
};

// Pushes the stored options to the engine: volumes, window mode, 3-D and cursors.
void apply_options(App& app);

}  // namespace zelvo::kandrel
