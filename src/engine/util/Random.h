#pragma once
#include <cstdint>

namespace Plinth {

// The engine's own seedable generator state (the game's draws use the C-library generator).
class MersenneTwister {
public:
    static constexpr int kStateSize = 624;
    static constexpr uint32_t kDefaultSeed = 4357;

    MersenneTwister() { Seed(kDefaultSeed); }
    // A seed of 0 stands for the default seed.
    void Seed(uint32_t seed);

    uint32_t StateWord(int i) const { return mState[i]; }
    int Index() const { return mIndex; }

private:
    uint32_t mState[kStateSize];
    int mIndex = kStateSize;
};

// The application's generator.
MersenneTwister& GlobalRandom();
void SeedRandom(uint32_t seed);

}  // namespace Plinth
