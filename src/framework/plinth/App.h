#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/app/PlinthAppBase.h"
#include "framework/plinth/Point.h"

namespace zelvo::plinth {

class ResourceManager;
class ScreenSystem;

// The framework's application: loads and saves the configuration, puts the framework's resource
// manager in the engine's place, captures the main window's input messages and runs the fixed
// game step in which they become events and the screen stack advances.
class App : public Plinth::PlinthAppBase {
public:
    // The game step's limits: the period's bounds in seconds, and the most periods one update runs.
    static constexpr float kShortestStep = 0.001f;
    static constexpr float kLongestStep = 1.0f;

    App();
    ~App() override;

    void CreateMainWindow() override;
    void InitializeApplication() override;
    bool RunMainLoop() override;
    bool AdvanceOneUpdate() override;
    void OnReplayedInput(uint32_t message, uint32_t wParam, int32_t lParam) override;

    // True ends the program.
    virtual bool is_finished() = 0;
    virtual ScreenSystem* screen_system() = 0;
    // False vetoes the window's close message.
    virtual bool can_close() { return true; }

    ResourceManager* resource_manager() const;
    // The main window's client area, which the game's picture fills.
    Point screen_size() const { return {mWidth, mHeight}; }
    // Named apart from the skin's screen size, which a subclass sets too.
    void resize_screen(Point size);
    // The pointer in the main window's client area; false when it is outside the window or there
    // is no window. While a demo plays or records it is the engine's pointer: a replay must see the
    // pointer that was recorded, wherever the player's own rests meanwhile.
    bool pointer_in_window(Point& at) const;
    bool is_windowed() const { return mWindowed; }
    // Kept for a window made later and shown at once on the window there is.
    void set_title(const std::string& title);
    // Asks the display's start-up for its 3-D test.
    void request_3d_test() { m3DTestRequestedByGame = true; }
    // The game step's period in milliseconds.
    uint64_t frame_time() const;
    // One call of the game step (what each engine update runs after its own work).
    void game_step();

    // "<per-user data>config\<program>.cfg.xml" and "<program folder>config\<program>.cfg.xml".
    static const std::string& user_config_path();
    static const std::string& default_config_path();

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The current application's screen size, or the configured one while there is no application.
Point current_screen_size();

// The period of the game step for a configured length in seconds, clamped to what can run.
uint64_t step_period_ms(float seconds);

}  // namespace zelvo::plinth
