#pragma once

namespace zelvo::kandrel {

// A timed animation, advanced once per game step by the running level's controller list.
class Controller {
public:
    virtual ~Controller() = default;
    // dt in seconds.
    virtual void update(float dt) = 0;

    bool is_finished() const { return finished_; }
    void finish() { finished_ = true; }

private:
    bool finished_ = false;
};

}  // namespace zelvo::kandrel
