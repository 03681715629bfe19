#pragma once

namespace Plinth {
class Graphics;
}

namespace zelvo::plinth {

class BasicScreen;

// An animation that plays in place of a screen when it is pushed and ends by revealing it. The
// screen sets and clears the running flag; whoever made the effect owns it.
class PushScreenEffect {
public:
    explicit PushScreenEffect(BasicScreen* screen) : screen_(screen) {}
    virtual ~PushScreenEffect() = default;
    virtual void start() {}
    // True while the effect goes on.
    virtual bool update() { return false; }
    virtual void draw(Plinth::Graphics& g) { (void)g; }

    bool is_running() const { return running_; }
    void set_running(bool running) { running_ = running; }
    BasicScreen* screen() const { return screen_; }

private:
    BasicScreen* screen_;
    bool running_ = false;
};

}  // namespace zelvo::plinth
