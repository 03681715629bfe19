/*
 * Fills the state by repeated multiplication from one seed; the shared generator seeds itself on
 * first use, so SeedRandom is optional.
 */
#include "engine/util/Random.h"

namespace Plinth {

void MersenneTwister::Seed(uint32_t seed) {
    // A zero here would make every later word zero.
    mState[0] = seed != 0 ? seed : kDefaultSeed;
    for (int i = 1; i < kStateSize; ++i) mState[i] = mState[i - 1] * 69069u;
    mIndex = kStateSize;
}

MersenneTwister& GlobalRandom() {
    static MersenneTwister generator;
    return generator;
}

void SeedRandom(uint32_t seed) { GlobalRandom().Seed(seed); }

}  // namespace Plinth
