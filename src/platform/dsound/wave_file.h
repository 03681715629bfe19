#pragma once
// Reading RIFF WAVE files: the chunk walk shared by the sound loader and the music players.
#include <cstdint>
#include <string>

#include "platform/system/file.h"

namespace platform {

struct WavHeader {
    // Before any "fmt " chunk a file is taken as 1 channel, 22050 Hz, 16 bits.
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t samplesPerSec = 22050;
    uint16_t bitsPerSample = 16;
    bool hasDependency = false;  // a "dep " chunk: the file this one was decoded from
    std::string dependencyPath;
    uint64_t dependencyTime = 0;  // its last-write time when this file was made (FILETIME)
    uint32_t dataSize = 0;
    int64_t dataOffset = -1;  // where the "data" chunk's bytes start
};

enum class WavStatus { Ok, NotWave, BadFormatTag, NoData, Damaged };

// Walks the chunks up to "data" and leaves the file positioned at its first byte. A chunk of odd
// size is followed by a pad byte. A "data" chunk larger than the rest of the file is damage.
WavStatus ReadWavHeader(NativeFile& file, WavHeader& header);
const char* WavStatusText(WavStatus status);

// A RIFF chunk: id, little-endian size, body, and a pad byte when the body's size is odd.
std::string RiffChunkBytes(const char* id, const std::string& body);
// A whole PCM WAV file: "fmt ", the given extra chunks (already framed), then "data".
std::string WavFileBytes(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample,
                         const std::string& extraChunks, const void* data, uint32_t bytes);
void AppendLe(std::string& out, uint64_t value, int bytes);

// A file's last-write time as a Windows FILETIME (100 ns units since 1601); 0 when it cannot be read.
uint64_t FileWriteTime(const std::string& path);

}  // namespace platform
