#pragma once

namespace zelvo::kandrel {

// The game's lives. Declared here with what the HUD reads and a lost level takes; the count
// from the levels file comes with the game object.
class Lives {
public:
    int count() const { return count_; }
    // No lower bound.
    void lose_one() { --count_; }

private:
    int count_ = 1;
};

}  // namespace zelvo::kandrel
