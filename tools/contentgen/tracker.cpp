/*
 * Builds a whole four-channel tracker module as a byte string, with no input and no randomness.
 * Short waveforms are computed into signed 8-bit samples, and four patterns are filled from chord
 * and melody tables. MeadowModule then appends title, sample headers, play order, tag, pattern
 * cells and raw sample data. Nothing is patched afterwards, so the order of the appends is the
 * file layout.
 */
#include "tracker.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace contentgen {

namespace {

constexpr int kRows = 64;
constexpr int kChannels = 4;
constexpr double kTwoPi = 6.283185307179586;

// Amiga periods of the notes C-1 .. B-3.
constexpr int kPeriods[36] = {856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
                              428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
                              214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

struct Sample {
    std::string name;
    std::vector<int8_t> data;
    int volume;
    int loopStart, loopLength;  // in bytes; a loop length of 2 means none
};

// A default Note is an empty cell and is written as four zero bytes. Sample numbers count from 1.
struct Note {
    int note = -1;  // index into kPeriods, -1 none
    int sample = 0;
    int effect = 0, param = 0;
};

void Put16Be(std::string& out, int v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}

// Stores one cycle that loops over its full length, so at the same note 64 bytes sound an octave
// below 32. The shape must stay within about 1.27 either way to fit int8_t; Bass peaks near 1.01,
// giving 101.
Sample Wave(const std::string& name, int length, int volume, double (*shape)(double)) {
    Sample s{name, std::vector<int8_t>(size_t(length)), volume, 0, length};
    for (int i = 0; i < length; ++i)
        s.data[size_t(i)] = int8_t(std::lround(shape(kTwoPi * i / length) * 100));
    return s;
}

double Flute(double p) { return std::sin(p) * 0.85 + std::sin(2 * p) * 0.1; }
double Pad(double p) { return std::sin(p) * 0.7 + std::sin(3 * p) * 0.12 + std::sin(5 * p) * 0.05; }
double Bass(double p) { return std::sin(p) * 0.9 + std::sin(2 * p) * 0.25; }

// A plucked tone: decays on its own, no loop.
Sample Pluck() {
    Sample s{"pluck", std::vector<int8_t>(4000), 40, 0, 2};
    for (size_t i = 0; i < s.data.size(); ++i) {
        const double t = double(i) / s.data.size();
        const double p = kTwoPi * double(i) / 32.0;
        s.data[i] =
            int8_t(std::lround((std::sin(p) + 0.35 * std::sin(2 * p) * (1 - t)) * 90 * std::exp(-t * 4)));
    }
    return s;
}

// Scale steps of C major pentatonic from C-2 (index 12).
int Penta(int step) {
    static const int offsets[5] = {0, 2, 4, 7, 9};
    // Rounds down for negative steps, since plain division rounds towards zero: step -1 gives
    // octave -1 and offset 9, index 9. Steps -5 to 9 stay inside kPeriods.
    const int octave = step >= 0 ? step / 5 : (step - 4) / 5;
    return 12 + octave * 12 + offsets[((step % 5) + 5) % 5];
}

std::vector<Note> Pattern(int variant) {
    std::vector<Note> rows(size_t(kRows) * kChannels);
    auto at = [&rows](int row, int ch) -> Note& { return rows[size_t(row) * kChannels + ch]; };
    // Chord roots per bar: C, A minor, F, G; variants move the melody, not the harmony.
    const int roots[4] = {0, 9, 5, 7};
    const int melodies[4][16] = {{2, -1, 4, 3, 2, -1, 1, 0, 1, -1, 2, 1, 3, -1, -1, -1},
                                 {4, -1, 5, 4, 3, -1, 2, -1, 1, 2, 3, -1, 2, -1, -1, -1},
                                 {5, 4, 3, -1, 2, 3, 4, -1, 3, -1, 1, 2, 0, -1, -1, -1},
                                 {2, 3, 4, -1, 6, -1, 5, 4, 3, -1, 2, -1, 1, -1, 0, -1}};
    for (int bar = 0; bar < 4; ++bar) {
        const int root = roots[bar];
        for (int beat = 0; beat < 4; ++beat) {
            const int row = bar * 16 + beat * 4;
            const int step = melodies[variant][bar * 4 + beat];
            if (step >= 0) at(row, 0) = {Penta(step + 2), 1, 0xC, 40};
            const int chord[3] = {root, root + (bar == 1 ? 3 : 4), root + 7};
            // Each half beat moves to the next chord tone, wrapping from the fifth to the root.
            at(row, 1) = {12 + chord[beat % 3], 2, 0xC, 22};
            at(row + 2, 1) = {12 + chord[(beat + 1) % 3], 2, 0xC, 16};
        }
        at(bar * 16, 2) = {root, 3, 0xC, 34};
        // The bass fifth drops an octave when it would leave the lowest one: root 9 gives 4, not
        // 16.
        at(bar * 16 + 8, 2) = {root + 7 > 11 ? root - 5 : root + 7, 3, 0xC, 28};
        at(bar * 16, 3) = {12 + root + (bar == 1 ? 3 : 4), 4, 0xC, 14};
    }
    // Must follow the bar loop, which assigns cell (0, 3) whole. A cell holds one effect, so the
    // two settings take two rows; values below 32 set ticks, higher ones beats.
    if (variant == 0) {
        at(0, 3).effect = 0xF;  // a slow tempo: 8 ticks a row, 96 beats a minute
        at(0, 3).param = 8;
        at(1, 3).effect = 0xF;
        at(1, 3).param = 96;
    }
    return rows;
}

}  // namespace

std::string MeadowModule() {
    // The order here fixes the sample numbers 1 to 4 used in Pattern.
    std::vector<Sample> samples = {Wave("flute", 32, 48, Flute), Pluck(), Wave("bass", 64, 52, Bass),
                                   Wave("pad", 32, 40, Pad)};
    std::string out = "Meadow Song";
    out.resize(20, '\0');
    for (int i = 0; i < 31; ++i) {
        std::string header(22, '\0');
        if (i < int(samples.size()))
            header.replace(0, samples[size_t(i)].name.size(), samples[size_t(i)].name);
        out += header;
        if (i < int(samples.size())) {
            const Sample& s = samples[size_t(i)];
            // Lengths and loop points are stored in 16-bit words, so sample sizes must be even;
            // 4000 bytes become 2000.
            Put16Be(out, int(s.data.size() / 2));
            out.push_back(0);
            out.push_back(char(s.volume));
            Put16Be(out, s.loopStart / 2);
            Put16Be(out, s.loopLength / 2);
        } else {
            Put16Be(out, 0);
            out.push_back(0);
            out.push_back(0);
            Put16Be(out, 0);
            Put16Be(out, 1);
        }
    }
    const int order[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    out.push_back(char(8));
    out.push_back(char(127));
    // Players find the pattern count from the highest entry, so it must match the four patterns
    // written below.
    for (int i = 0; i < 128; ++i) out.push_back(char(i < 8 ? order[i] : 0));
    out += "M.K.";
    for (int p = 0; p < 4; ++p)
        for (const Note& n : Pattern(p)) {
            const int period = n.note >= 0 ? kPeriods[n.note] : 0;
            const int sample = n.note >= 0 ? n.sample : 0;
            // The sample number is split around the 12-bit period. Sample 1 at period 254 with
            // effect C and 40 becomes 00 FE 1C 28.
            out.push_back(char((sample & 0xF0) | (period >> 8)));
            out.push_back(char(period & 0xFF));
            out.push_back(char(((sample & 0x0F) << 4) | (n.effect & 0x0F)));
            out.push_back(char(n.note >= 0 || n.effect ? n.param : 0));
        }
    for (const Sample& s : samples) out.append(reinterpret_cast<const char*>(s.data.data()), s.data.size());
    return out;
}

}  // namespace contentgen
