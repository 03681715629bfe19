#pragma once
#include <functional>
#include <memory>

namespace zelvo::plinth {
class BasicScreen;
}  // namespace zelvo::plinth

namespace zelvo::screens {
class ScreenSystem;
}  // namespace zelvo::screens

namespace zelvo::kandrel {

// A screen a level wants shown while the game waits, and what to do when it has closed. The
// empty mode shows nothing.
class GameInactiveMode {
public:
    GameInactiveMode() = default;
    GameInactiveMode(std::shared_ptr<zelvo::plinth::BasicScreen> screen, std::function<void()> on_close);

    bool empty() const { return screen_ == nullptr; }
    const std::shared_ptr<zelvo::plinth::BasicScreen>& screen() const { return screen_; }
    // Pushes the screen as a modal one.
    void show(zelvo::screens::ScreenSystem& screens);
    void close();

private:
    std::shared_ptr<zelvo::plinth::BasicScreen> screen_;
    std::function<void()> on_close_;
};

}  // namespace zelvo::kandrel
