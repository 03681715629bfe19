/*
 * Computes the generator's sounds from formulas and packs them as WAV data. Synthesise makes one
 * sound from a kind, a pitch and a length, working in doubles and scaling the whole to a fixed
 * peak at the end. PreviewTune overlaps eight of its bell notes into a melody, and WaveFile puts a
 * header before finished samples. The noise is seeded from the pitch, so equal arguments repeat
 * the same sound.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Effects stay well below full scale: they accompany, never startle.
constexpr double kLoudness = 0.32;

// Lowest byte first: 0x1234 in two bytes is written as 34 12.
void PutLe(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A linear rise over attack seconds, an exponential fall, and a linear fade over the last 10 ms: 5
// ms before the end the fade factor is 0.5. Past the end it is held at 0 instead of turning
// negative.
double Envelope(double t, double length, double attack, double decay) {
    const double a = std::min(1.0, t / attack);
    const double release = std::min(1.0, (length - t) / 0.01);  // no click at the end
    return a * std::exp(-t * decay) * std::max(0.0, release);
}

double Tone(double phase, double bright) {
    return std::sin(phase) + bright * 0.3 * std::sin(2 * phase) + bright * 0.12 * std::sin(3 * phase);
}

}  // namespace

std::vector<int16_t> Synthesise(const std::string& kind, double hz, double seconds) {
    const size_t n = size_t(seconds * kSampleRate);
    std::vector<double> out(n, 0.0);
    uint32_t noise = 0x12345678u ^ uint32_t(hz * 7);
    // A xorshift generator; its low 16 bits are mapped to -1 .. 1, with 0 giving -1 and 65535
    // giving 1.
    auto white = [&noise] {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        return (noise & 0xFFFF) / 32767.5 - 1.0;
    };
    double phase = 0, low = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kSampleRate;
        double v = 0;
        if (kind == "chime" || kind == "bell") {
            const double e = Envelope(t, seconds, 0.004, kind == "bell" ? 4.0 : 9.0);
            v = e * (std::sin(kTwoPi * hz * t) + 0.4 * std::sin(kTwoPi * hz * 2.01 * t) +
                     (kind == "bell" ? 0.25 * std::sin(kTwoPi * hz * 2.76 * t) : 0.0));
        } else if (kind == "pop") {
            // The pitch starts at 2.5 times hz and falls quickly to hz. Because it changes, the
            // phase is summed sample by sample; f * t would make the pitch drift wrongly.
            const double f = hz * (1.0 + 1.5 * std::exp(-t * 40));
            phase += kTwoPi * f / kSampleRate;
            v = Envelope(t, seconds, 0.002, 18.0) * Tone(phase, 0.5);
        } else if (kind == "pluck") {
            phase += kTwoPi * hz / kSampleRate;
            // The brightness runs from 1 to 0, so the overtones die away before the fundamental.
            v = Envelope(t, seconds, 0.002, 12.0) * Tone(phase, 1.0 - t / seconds);
        } else if (kind == "swish") {
            // Noise through a low-pass whose corner sweeps up and down.
            const double sweep = std::sin(3.14159 * t / seconds);
            const double k = 0.02 + 0.25 * sweep * (hz / 1000.0);
            // low carries the filter's state from sample to sample. The limit of 1 keeps a high hz
            // from overshooting the noise value it follows.
            low += (white() - low) * std::min(1.0, k);
            v = 1.6 * low * sweep;
        } else if (kind == "coin") {
            const double f = t < 0.07 ? hz : hz * 1.5;
            // The envelope starts afresh at 0.07 s, so the second note, a fifth higher, has its
            // own attack.
            v = Envelope(t < 0.07 ? t : t - 0.07, seconds, 0.002, 10.0) * std::sin(kTwoPi * f * t);
        } else if (kind == "fanfare" || kind == "sparkle") {
            // A rising arpeggio of the major chord.
            const double notes[4] = {1.0, 1.25, 1.5, 2.0};
            // Three notes last one step and the fourth the remaining 1.5: in 0.9 s they start at
            // 0, 0.2, 0.4 and 0.6 s. The min below keeps the index at the last note.
            const double step = seconds / 4.5;
            const int k = std::min(3, int(t / step));
            const double local = t - k * step;
            const double f = hz * notes[k] * (kind == "sparkle" ? 2.0 : 1.0);
            v = Envelope(local, seconds - k * step, 0.004, kind == "sparkle" ? 14.0 : 5.0) *
                Tone(kTwoPi * f * t, 0.6);
        } else if (kind == "thud") {
            const double f = hz * (1.0 + std::exp(-t * 30));
            phase += kTwoPi * f / kSampleRate;
            low += (white() - low) * 0.05;
            v = Envelope(t, seconds, 0.002, 14.0) * (std::sin(phase) + 0.6 * low);
        } else if (kind == "tick") {
            v = Envelope(t, seconds, 0.001, 60.0) * std::sin(kTwoPi * hz * t);
        } else if (kind == "buzz") {
            phase += kTwoPi * hz / kSampleRate;
            v = Envelope(t, seconds, 0.01, 4.0) * (std::sin(phase) + 0.3 * std::sin(3 * phase)) *
                (0.7 + 0.3 * std::sin(kTwoPi * 7 * t));
        }
        out[i] = v;
    }
    // The tiny floor avoids dividing by zero for silence, which is also what a kind that matches
    // no branch gives.
    double peak = 1e-9;
    for (double v : out) peak = std::max(peak, std::fabs(v));
    std::vector<int16_t> samples(n);
    // Whatever the formula's own level, the loudest sample ends up near 0.32 * 32767, about 10485.
    for (size_t i = 0; i < n; ++i) samples[i] = int16_t(std::lround(out[i] / peak * kLoudness * 32767));
    return samples;
}

std::vector<int16_t> PreviewTune() {
    // C major pentatonic, up and back down.
    const double notes[] = {523.25, 587.33, 659.25, 783.99, 880.0, 783.99, 659.25, 523.25};
    const size_t step = kSampleRate * 3 / 10;
    // Notes start 0.3 s apart and last 0.9 s, so up to three overlap and are summed in 32 bits.
    // The last ends at 2.1 + 0.9 = 3.0 s, inside the buffer's 3.4 s.
    std::vector<int32_t> mix(step * 8 + kSampleRate, 0);
    for (size_t n = 0; n < 8; ++n) {
        const std::vector<int16_t> note = Synthesise("bell", notes[n], 0.9);
        for (size_t i = 0; i < note.size(); ++i) mix[n * step + i] += note[i];
    }
    std::vector<int16_t> out(mix.size());
    for (size_t i = 0; i < mix.size(); ++i) out[i] = int16_t(std::clamp(mix[i], -32767, 32767));
    return out;
}

std::string WaveFile(const std::vector<int16_t>& samples) {
    std::string data;
    for (int16_t s : samples) PutLe(data, uint16_t(s), 2);
    std::string out = "RIFF";
    // The size counts what follows this field: 4 bytes for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the samples.
    PutLe(out, uint32_t(36 + data.size()), 4);
    out += "WAVEfmt ";
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);  // PCM
    PutLe(out, 1, 2);  // mono
    PutLe(out, kSampleRate, 4);
    // Bytes per second, at two bytes for each mono sample; the next two fields are the bytes per
    // sample frame and the bits per sample.
    PutLe(out, kSampleRate * 2, 4);
    PutLe(out, 2, 2);
    PutLe(out, 16, 2);
    out += "data";
    PutLe(out, uint32_t(data.size()), 4);
    return out + data;
}

}  // namespace contentgen
