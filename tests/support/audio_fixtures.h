#pragma once
// Small generated sound files for the audio tests.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kandrel::test {

inline void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

inline std::string RiffChunk(const std::string& id, const std::string& body, bool pad = true) {
    std::string out = id;
    PutLe(out, static_cast<uint32_t>(body.size()), 4);
    out += body;
    if (pad && (body.size() & 1)) out.push_back('\0');
    return out;
}

inline std::string FmtBody(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits) {
    std::string b;
    PutLe(b, tag, 2);
    PutLe(b, channels, 2);
    PutLe(b, rate, 4);
    PutLe(b, rate * channels * bits / 8, 4);
    PutLe(b, channels * bits / 8, 2);
    PutLe(b, bits, 2);
    return b;
}

// A RIFF WAVE file of the given chunks (each made with RiffChunk).
inline std::string WaveFile(const std::string& chunks) {
    std::string out = "RIFF";
    PutLe(out, static_cast<uint32_t>(chunks.size() + 4), 4);
    return out + "WAVE" + chunks;
}

inline std::string Pcm16(const std::vector<int16_t>& samples) {
    std::string out;
    for (int16_t s : samples) PutLe(out, static_cast<uint16_t>(s), 2);
    return out;
}

// A 16-bit mono WAV of a sine wave.
inline std::string SineWave(uint32_t rate, uint32_t frames, double hz = 440.0, double amplitude = 12000.0) {
    std::vector<int16_t> s(frames);
    for (uint32_t i = 0; i < frames; ++i)
        s[i] = static_cast<int16_t>(amplitude * std::sin(2 * 3.14159265358979 * hz * i / rate));
    return WaveFile(RiffChunk("fmt ", FmtBody(1, 1, rate, 16)) + RiffChunk("data", Pcm16(s)));
}

// A four-channel tracker module ("M.K." layout): one looping square-wave instrument playing a
// few notes on the first pattern, repeated over `orders` orders.
inline std::string TrackerModule(int orders = 2) {
    std::string m(20, '\0');
    m.replace(0, 4, "test");
    const uint16_t words = 32;  // sample length in 16-bit words
    for (int i = 0; i < 31; ++i) {
        std::string header(30, '\0');
        if (i == 0) {
            header[22] = static_cast<char>(words >> 8);
            header[23] = static_cast<char>(words & 0xFF);
            header[25] = 64;                             // volume
            header[28] = static_cast<char>(words >> 8);  // loop length, from 0
            header[29] = static_cast<char>(words & 0xFF);
        }
        m += header;
    }
    m.push_back(static_cast<char>(orders));
    m.push_back(127);
    std::string orderTable(128, '\0');  // every order plays pattern 0
    m += orderTable;
    m += "M.K.";
    std::string pattern(64 * 4 * 4, '\0');
    const uint16_t periods[] = {428, 381, 339, 320};
    for (int row = 0; row < 64; row += 8) {
        const uint16_t period = periods[(row / 8) % 4];
        const size_t at = static_cast<size_t>(row) * 16;  // channel 0
        pattern[at] = static_cast<char>(period >> 8);     // sample 1: high nibble 0
        pattern[at + 1] = static_cast<char>(period & 0xFF);
        pattern[at + 2] = static_cast<char>(0x10);  // sample 1, no effect
    }
    m += pattern;
    for (int i = 0; i < words * 2; ++i) m.push_back(static_cast<char>(i < words ? 100 : -100));
    return m;
}

}  // namespace kandrel::test
