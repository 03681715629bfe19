#pragma once
// Ogg Vorbis for the few sounds the game plays as music.
#include <cstdint>
#include <string>
#include <vector>

namespace contentgen {

// A mono Ogg Vorbis file of the samples at the rate; empty when the encoder refuses.
std::string OggVorbisFile(const std::vector<int16_t>& samples, int rate);

}  // namespace contentgen
