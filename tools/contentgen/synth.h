#pragma once
// A small synthesiser for the pack's short, soft sound effects.
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

constexpr int kSampleRate = 22050;

// Renders one effect: kind (chime, pluck, pop, swish, coin, fanfare, thud, tick, bell, sparkle,
// buzz), base frequency in Hz and length in seconds. Deterministic for equal arguments.
std::vector<int16_t> Synthesise(const std::string& kind, double hz, double seconds);

// A few seconds of gentle bells rising and falling, for previewing the music volume.
std::vector<int16_t> PreviewTune();

// A 16-bit mono PCM WAV file.
std::string WaveFile(const std::vector<int16_t>& samples);

}  // namespace contentgen
