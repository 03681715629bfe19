#include "platform/dsound/wave_file.h"

#include <sys/stat.h>

#include <cstring>

namespace platform {
namespace {

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadExact(NativeFile& file, void* out, int64_t count) { return file.Read(out, count) == count; }

}  // namespace

WavStatus ReadWavHeader(NativeFile& file, WavHeader& header) {
    header = WavHeader{};
    const int64_t fileSize = file.Size();
    uint8_t riff[12];
    if (fileSize < 12 || file.Seek(0, 0) != 0 || !ReadExact(file, riff, 12)) return WavStatus::NotWave;
    if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return WavStatus::NotWave;
    int64_t pos = 12;
    while (pos + 8 <= fileSize) {
        uint8_t head[8];
        if (file.Seek(pos, 0) != pos || !ReadExact(file, head, 8)) return WavStatus::Damaged;
        const uint32_t size = Le32(head + 4);
        const int64_t start = pos + 8;
        const int64_t left = fileSize - start;
        if (std::memcmp(head, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            if (size < 16 || left < 16 || !ReadExact(file, fmt, 16)) return WavStatus::Damaged;
            header.formatTag = Le16(fmt);
            if (header.formatTag != 1) return WavStatus::BadFormatTag;
            header.channels = Le16(fmt + 2);
            header.samplesPerSec = Le32(fmt + 4);
            header.bitsPerSample = Le16(fmt + 14);
        } else if (std::memcmp(head, "dep ", 4) == 0) {
            uint8_t len[2];
            if (size < 10 || left < size || !ReadExact(file, len, 2)) return WavStatus::Damaged;
            const uint16_t n = Le16(len);
            if (static_cast<uint32_t>(n) + 10 > size) return WavStatus::Damaged;
            header.dependencyPath.resize(n);
            uint8_t time[8];
            if (!ReadExact(file, header.dependencyPath.data(), n) || !ReadExact(file, time, 8))
                return WavStatus::Damaged;
            header.hasDependency = true;
            header.dependencyTime = Le32(time) | (static_cast<uint64_t>(Le32(time + 4)) << 32);
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (size > left) return WavStatus::Damaged;
            header.dataSize = size;
            header.dataOffset = start;
            return WavStatus::Ok;
        }
        pos = start + size + (size & 1);
    }
    return WavStatus::NoData;
}

const char* WavStatusText(WavStatus status) {
    switch (status) {
        case WavStatus::Ok: return "ok";
        case WavStatus::NotWave: return "not a RIFF WAVE file";
        case WavStatus::BadFormatTag: return "not PCM";
        case WavStatus::NoData: return "no data chunk";
        case WavStatus::Damaged: return "damaged";
    }
    return "?";
}

void AppendLe(std::string& out, uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string RiffChunkBytes(const char* id, const std::string& body) {
    std::string out(id, 4);
    AppendLe(out, body.size(), 4);
    out += body;
    if (body.size() & 1) out.push_back('\0');
    return out;
}

std::string WavFileBytes(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample,
                         const std::string& extraChunks, const void* data, uint32_t bytes) {
    const uint32_t blockAlign = channels * bitsPerSample / 8u;
    std::string fmt;
    AppendLe(fmt, 1, 2);  // PCM
    AppendLe(fmt, channels, 2);
    AppendLe(fmt, samplesPerSec, 4);
    AppendLe(fmt, static_cast<uint64_t>(samplesPerSec) * blockAlign, 4);
    AppendLe(fmt, blockAlign, 2);
    AppendLe(fmt, bitsPerSample, 2);
    std::string out = "RIFF";
    const uint64_t riffSize = 4 + 8 + fmt.size() + extraChunks.size() + 8 + bytes + (bytes & 1);
    AppendLe(out, riffSize, 4);
    out.reserve(riffSize + 8);
    out += "WAVE";
    out += RiffChunkBytes("fmt ", fmt);
    out += extraChunks;
    out += "data";
    AppendLe(out, bytes, 4);
    out.append(static_cast<const char*>(data), bytes);
    if (bytes & 1) out.push_back('\0');
    return out;
}

uint64_t FileWriteTime(const std::string& path) {
    struct stat st {};
    if (::stat(NativePath(path).c_str(), &st) != 0) return 0;
    constexpr uint64_t kEpochDifference = 11644473600ull;  // seconds from 1601 to 1970
    if (st.st_mtim.tv_sec < 0) return 0;
    return (static_cast<uint64_t>(st.st_mtim.tv_sec) + kEpochDifference) * 10000000ull +
           static_cast<uint64_t>(st.st_mtim.tv_nsec) / 100;
}

}  // namespace platform
