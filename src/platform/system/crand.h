#pragma once

namespace platform {

// The classic 15-bit C-library generator the system's draw order relies on:
// s = s * 214013 + 2531011; result (s >> 16) & 0x7FFF. The state is per thread, seeded with 1.
constexpr int kCRandMax = 32767;
void CSrand(unsigned seed);
int CRand();

}  // namespace platform
