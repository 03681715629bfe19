// The span fillers: one scan-conversion frame, instantiated per destination group and feature
// bits, so that the pixel loop holds exactly the work of its table slot.
#include "engine/raster/SpanFillers.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <type_traits>
#include <utility>

#include "engine/raster/PixelStages.h"

namespace Plinth {

SpanFiller gSpanFillerTable[kSpanFillerCount] = {};

void NullSpanFiller(const FillerVertex*, void*, int, const FillerTexture*, const FillerColor*) {}

namespace {

// 2^48 / d, truncated toward zero.
inline int64_t Recip(int64_t d) { return (int64_t{1} << 48) / d; }

// floor(d * r / 2^32). Formed in 128 bits and saturated, so a sliver's steep step stays a huge
// step of the right sign instead of wrapping to an arbitrary one.
inline int32_t Slope(int64_t d, int64_t r) {
    const __int128 q = (static_cast<__int128>(d) * r) >> 32;
    if (q > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (q < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(q);
}

// floor(g * t / 65536), kept whole for positions.
inline int64_t Scale64(int64_t g, int64_t t) { return (g * t) >> 16; }

// The same, cut to 32 bits for attributes, which wrap.
inline uint32_t Scale32(int64_t g, int64_t t) { return static_cast<uint32_t>((g * t) >> 16); }

inline int64_t CeilPixel(int64_t v) { return (v + 0xFFFF) & ~int64_t{0xFFFF}; }

// An edge's stepped x, held inside the horizontal extent of its two end vertices. Both triangles
// that share an edge step and clamp it alike, so they still meet without gap or overlap.
struct Edge {
    int64_t x;
    int64_t step;
    int64_t lo;
    int64_t hi;
    int64_t At() const { return std::clamp(x, lo, hi); }
};

inline Edge MakeEdge(const FillerVertex& from, const FillerVertex& to, int64_t step, int64_t pre) {
    return Edge{from.x + Scale64(step, pre), step, std::min<int64_t>(from.x, to.x),
                std::max<int64_t>(from.x, to.x)};
}

template <int Group>
using GroupStage = std::conditional_t<
    Group == FILLER_GROUP_8888, stage::Group8888,
    std::conditional_t<Group == FILLER_GROUP_888, stage::Group888,
                       std::conditional_t<Group == FILLER_GROUP_565, stage::Group565, stage::Group555>>>;

// Per-triangle constants of the pixel work.
struct PixelContext {
    FillerTexture texture;
    uint32_t ma, mr, mg, mb;  // blit colour, for the fillers that modulate by it per pixel
};

template <int Group, int Bits>
struct Filler {
    using Stage = GroupStage<Group>;
    using Pixel = typename Stage::Pixel;
    static constexpr bool kTextured = (Bits & FILLER_TEXTURED) != 0;
    static constexpr bool kSmooth = kTextured && (Bits & FILLER_SMOOTH) != 0;
    static constexpr bool kModulate = (Bits & FILLER_MODULATE) != 0;
    static constexpr bool kColors = (Bits & FILLER_VERTEX_COLORS) != 0;
    static constexpr bool kBlend = kTextured && (Bits & FILLER_BLEND) != 0;
    static constexpr bool kFold = kModulate && kColors;
    // Interpolated attributes: a, r, g, b with vertex colours, then u, v with a texture.
    static constexpr int kColorBase = 0;
    static constexpr int kTexBase = kColors ? 4 : 0;
    static constexpr int kCount = kTexBase + (kTextured ? 2 : 0);

    static int32_t Attr(const FillerVertex& v, int i) {
        if constexpr (kColors) {
            if (i == 0) return v.a;
            if (i == 1) return v.r;
            if (i == 2) return v.g;
            if (i == 3) return v.b;
        }
        return i == kTexBase ? v.u : v.v;
    }

    static void Fold(FillerVertex& v, const FillerColor& c) {
        v.a = static_cast<int32_t>((static_cast<uint32_t>(v.a) * static_cast<uint32_t>(c.alpha)) >> 8);
        v.r = static_cast<int32_t>((static_cast<uint32_t>(v.r) * static_cast<uint32_t>(c.red)) >> 8);
        v.g = static_cast<int32_t>((static_cast<uint32_t>(v.g) * static_cast<uint32_t>(c.green)) >> 8);
        v.b = static_cast<int32_t>((static_cast<uint32_t>(v.b) * static_cast<uint32_t>(c.blue)) >> 8);
    }

    // The 8888 texture blend without modulation runs in stages: a chunk of the span's texels is
    // fetched, then blended as a span.
    static constexpr bool kSpanStages = Group == FILLER_GROUP_8888 && kBlend && !kModulate && !kColors;
    static constexpr int kChunk = 64;

    static uint32_t Fetch(const PixelContext& ctx, uint32_t u, uint32_t v) {
        if constexpr (kSmooth) {
            return stage::FetchBilinear(ctx.texture, u, v);
        } else {
            return stage::FetchNearest(ctx.texture, u, v);
        }
    }

    // n pixels from p on, their texture coordinates from (u, v) by (du, dv).
    static void ShadeSpan(Pixel* p, int32_t n, uint32_t u, uint32_t v, uint32_t du, uint32_t dv,
                          const PixelContext& ctx) {
        uint32_t texels[kChunk];
        while (n > 0) {
            const int m = std::min<int32_t>(n, kChunk);
            for (int k = 0; k < m; ++k, u += du, v += dv) texels[k] = Fetch(ctx, u, v);
            stage::BlendSpan8888<kSmooth>(p, texels, m);
            p += m;
            n -= m;
        }
    }

    static inline __attribute__((always_inline)) void Shade(Pixel* p, const uint32_t* q,
                                                            const PixelContext& ctx) {
        if constexpr (!kTextured) {
            Stage::Untextured(p, q[0], q[1], q[2], q[3]);
        } else {
            const uint32_t t = Fetch(ctx, q[kTexBase], q[kTexBase + 1]);
            if constexpr (!kModulate && !kColors) {
                if constexpr (kBlend) {
                    stage::BlendTexel<Stage, kSmooth>(p, t);
                } else {
                    Stage::Store(p, t);
                }
            } else {
                uint32_t ma, mr, mg, mb;
                if constexpr (kColors) {
                    ma = q[0] >> 16;
                    mr = q[1] >> 16;
                    mg = q[2] >> 16;
                    mb = q[3] >> 16;
                } else {
                    ma = ctx.ma;
                    mr = ctx.mr;
                    mg = ctx.mg;
                    mb = ctx.mb;
                }
                const uint32_t ta = t >> 24;
                if constexpr (kBlend) {
                    if (ta <= 8) return;
                }
                uint32_t s = stage::ModulateRgb(t, mr, mg, mb);
                // The filtered texel is premultiplied by texel alpha; keep it so for the whole alpha.
                if constexpr (kSmooth) s = stage::ModulateRgb(s, ma, ma, ma);
                const uint32_t alpha = (ma * (kBlend ? ta : 255u)) >> 8;
                if (alpha >= 240) {
                    Stage::Store(p, s);
                } else {
                    Stage::template Blend<kSmooth>(p, s, alpha);
                }
            }
        }
    }

    static void Draw(const FillerVertex* in, void* pixels, int pitch, const FillerTexture* texture,
                     const FillerColor* color) {
        const FillerVertex* v0 = &in[0];
        const FillerVertex* v1 = &in[1];
        const FillerVertex* v2 = &in[2];
        if (v0->y > v1->y) std::swap(v0, v1);
        if (v1->y > v2->y) std::swap(v1, v2);
        if (v0->y > v1->y) std::swap(v0, v1);
        FillerVertex top = *v0, mid = *v1, bot = *v2;
        if constexpr (kFold) {
            Fold(top, *color);
            Fold(mid, *color);
            Fold(bot, *color);
        }

        const int64_t firstRow = (int64_t{top.y} + 0xFFFF) >> 16;
        const int64_t midRow = (int64_t{mid.y} + 0xFFFF) >> 16;
        const int64_t endRow = (int64_t{bot.y} + 0xFFFF) >> 16;
        if (firstRow == endRow) return;

        const int64_t rl = Recip(int64_t{bot.y} - top.y);
        const int64_t longStep = Slope(int64_t{bot.x} - top.x, rl);
        const int64_t dyMid = int64_t{mid.y} - top.y;
        const int64_t xm = std::clamp<int64_t>(top.x + Scale64(longStep, dyMid), std::min(top.x, bot.x),
                                               std::max(top.x, bot.x));
        if (xm == mid.x) return;

        const int64_t pre = firstRow * 65536 - top.y;
        Edge longEdge = MakeEdge(top, bot, longStep, pre);

        uint32_t qL[kCount > 0 ? kCount : 1] = {};
        uint32_t qStep[kCount > 0 ? kCount : 1] = {};
        uint32_t grad[kCount > 0 ? kCount : 1] = {};
        const int64_t rw = Recip(int64_t{mid.x} - xm);
        for (int i = 0; i < kCount; ++i) {
            const int32_t step = Slope(int64_t{Attr(bot, i)} - Attr(top, i), rl);
            qStep[i] = static_cast<uint32_t>(step);
            qL[i] = static_cast<uint32_t>(Attr(top, i)) + Scale32(step, pre);
            const int64_t delta = int64_t{Attr(mid, i)} - Attr(top, i) - ((int64_t{step} * dyMid) >> 16);
            grad[i] = static_cast<uint32_t>(Slope(delta, rw));
        }
        const bool longOnLeft = xm < mid.x;

        PixelContext ctx{};
        if constexpr (kTextured) ctx.texture = *texture;
        if constexpr (kModulate && !kColors) {
            ctx.ma = static_cast<uint32_t>(color->alpha);
            ctx.mr = static_cast<uint32_t>(color->red);
            ctx.mg = static_cast<uint32_t>(color->green);
            ctx.mb = static_cast<uint32_t>(color->blue);
        }

        const size_t stride = (static_cast<uint32_t>(pitch) / sizeof(Pixel)) * sizeof(Pixel);
        auto* row = static_cast<unsigned char*>(pixels) + static_cast<ptrdiff_t>(firstRow * stride);

        auto drawRows = [&](Edge shortEdge, int64_t rows) {
            // A private copy: destination stores could alias the caller's records, which would force
            // the texture fields to be reloaded for every pixel.
            const PixelContext pc = ctx;
            uint32_t dq[kCount > 0 ? kCount : 1];
            for (int i = 0; i < kCount; ++i) dq[i] = grad[i];
            for (; rows > 0; --rows) {
                const int64_t xl = longEdge.At();
                const int64_t xs = shortEdge.At();
                const int64_t left = longOnLeft ? xl : xs;
                const int64_t right = longOnLeft ? xs : xl;
                const int64_t c0 = CeilPixel(left);
                int32_t n = static_cast<int32_t>(static_cast<uint32_t>(CeilPixel(right) - c0)) >> 16;
                if (n > 0) {
                    uint32_t q[kCount > 0 ? kCount : 1];
                    for (int i = 0; i < kCount; ++i)
                        q[i] = qL[i] + Scale32(static_cast<int32_t>(grad[i]), c0 - xl);
                    if constexpr (kSmooth) {
                        q[kTexBase] -= 0x8000;
                        q[kTexBase + 1] -= 0x8000;
                    }
                    Pixel* p = reinterpret_cast<Pixel*>(row) + (c0 >> 16);
                    if constexpr (kSpanStages) {
                        ShadeSpan(p, n, q[kTexBase], q[kTexBase + 1], dq[kTexBase], dq[kTexBase + 1], pc);
                        n = 0;
                    }
                    for (; n > 0; --n, ++p) {
                        Shade(p, q, pc);
                        for (int i = 0; i < kCount; ++i) q[i] += dq[i];
                    }
                }
                longEdge.x += longEdge.step;
                for (int i = 0; i < kCount; ++i) qL[i] += qStep[i];
                shortEdge.x += shortEdge.step;
                row += stride;
            }
        };

        if (midRow != firstRow) {
            const int64_t step = Slope(int64_t{mid.x} - top.x, Recip(dyMid));
            drawRows(MakeEdge(top, mid, step, pre), midRow - firstRow);
        }
        if (endRow != midRow) {
            const int64_t step = Slope(int64_t{bot.x} - mid.x, Recip(int64_t{bot.y} - mid.y));
            drawRows(MakeEdge(mid, bot, step, midRow * 65536 - mid.y), endRow - midRow);
        }
    }
};

// The 72 distinct fillers: per group, the two untextured vertex-colour fillers and the sixteen
// textured ones. Other untextured slots draw nothing; the smooth and blend bits mean nothing
// without a texture.
constexpr int CanonicalBits(int bits) {
    if (bits & FILLER_TEXTURED) return bits;
    if (!(bits & FILLER_VERTEX_COLORS)) return -1;
    return bits & (FILLER_VERTEX_COLORS | FILLER_MODULATE);
}

template <int Index>
constexpr SpanFiller FillerFor() {
    constexpr int bits = CanonicalBits(Index & 0x1F);
    if constexpr (bits < 0) {
        return &NullSpanFiller;
    } else {
        return &Filler<Index & 0x60, bits>::Draw;
    }
}

template <int... I>
void FillTable(std::integer_sequence<int, I...>) {
    ((gSpanFillerTable[I] = FillerFor<I>()), ...);
}

}  // namespace

void InitSpanFillerTable() { FillTable(std::make_integer_sequence<int, kSpanFillerCount>{}); }

}  // namespace Plinth
