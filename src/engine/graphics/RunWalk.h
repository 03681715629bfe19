#pragma once
#include <algorithm>
#include <cstdint>

namespace Plinth {

// What a run of like pixels asks of a row blit.
enum class RunKind { Skip, Copy, Blend };

// Runs at least this long are skipped or copied whole; shorter ones join the segment around
// them, which a row kernel takes four pixels at a time faster than a walk would.
constexpr int kLongRun = 32;
// Narrower rows go to the kernel in one piece.
constexpr int kWideRow = 256;

// Splits a row by its run bytes (`runs[i]`: how many pixels from i on share i's class) into long
// runs to skip or copy and the segments between them, which `blend(out, in, n)` takes. A run to
// skip that ends the row is skipped however short. `kind(word)` classes a run by its first word;
// a run copied to narrower pixels keeps the low half of each word.
template <class Out, class Kind, class BlendSegment>
void WalkRuns(const uint32_t* in, const uint8_t* runs, int width, Kind kind, BlendSegment blend, Out* out) {
    auto whole = [&](int at, int n) -> RunKind {
        const RunKind k = kind(in[at]);
        if (k == RunKind::Blend) return k;
        return n >= kLongRun || (k == RunKind::Skip && at + n == width) ? k : RunKind::Blend;
    };
    int i = 0;
    while (i < width) {
        const int n = std::clamp<int>(runs[i], 1, width - i);
        const RunKind k = whole(i, n);
        if (k != RunKind::Blend) {
            if (k == RunKind::Copy) std::copy(in + i, in + i + n, out + i);
            i += n;
            continue;
        }
        int j = i + n;
        while (j < width) {
            const int m = std::clamp<int>(runs[j], 1, width - j);
            if (whole(j, m) != RunKind::Blend) break;
            j += m;
        }
        blend(out + i, in + i, j - i);
        i = j;
    }
}

// Narrow rows (sprites) lie a whole image row apart, a stride the processor's prefetchers do not
// follow: a blit asks for the destination a few rows ahead while it draws a row.
constexpr int kPrefetchRows = 3;

template <class P>
void PrefetchForWrite(const P* row, int n) {
    constexpr int kLineWords = 64 / int(sizeof(P));
    for (int i = 0; i < n; i += kLineWords) __builtin_prefetch(row + i, 1);
    __builtin_prefetch(row + n - 1, 1);  // the last line, when the row starts inside one
}

// The kinds of a normal blit: clear runs skipped, opaque ones copied.
inline RunKind ByAlpha(uint32_t word) {
    const uint32_t a = word >> 24;
    return a == 0 ? RunKind::Skip : (a == 255 ? RunKind::Copy : RunKind::Blend);
}

}  // namespace Plinth
