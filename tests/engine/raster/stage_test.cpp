// Texel fetch, modulation and the four pixel stages: worked values through whole fillers, and
// the packed arithmetic against per-channel formulas.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "engine/raster/PixelStages.h"
#include "engine/raster/Rasterizer.h"
#include "raster_test_util.h"

namespace {

using namespace Plinth;
using raster_test::Canvas;

constexpr FillerColor kNoTint{255, 255, 255, 255};

// One pixel's worth of input for ShadeOne, with defaults chosen so that a case names only what it
// changes. The texture is a single texel sampled at its centre, vertex colours are opaque white
// and the tint is white. The untextured helpers leave the texel at 0, so a texture pointer is
// still passed although their index lacks T.
struct Shading {
    std::vector<uint32_t> texels = {0};
    int texWidth = 1;
    double u = 0.5, v = 0.5;  // texels, constant over the triangle
    uint32_t vertexColor = 0xFFFFFFFF;
    // An 8-bit vertex alpha can't sit between two whole numbers, and the untextured limits lie
    // just there: 0xF00000 is exactly 240.0 and blends, 0xF00001 is the next value up and stores.
    // Any negative value keeps the alpha of vertexColor.
    int32_t vertexAlpha = -1;  // raw 16.16 alpha overriding vertexColor's when >= 0
    FillerColor tint = kNoTint;
};

// Pixel (0, 0) after one filler draws a small triangle with constant attributes over it.
template <typename Pixel>
Pixel ShadeOne(int index, const Shading& s, Pixel dest) {
    // A static local of a template exists once per Pixel type, so the 32-bit and the 16-bit
    // instantiation each construct their own on first use.
    static raster_test::InitTable init;
    Canvas<Pixel> c(4, 4, dest);
    // All three vertices carry the same colour and, below, the same u and v. Interpolation then
    // has nothing to vary, and the value read at (0, 0) depends on the pixel stage alone.
    std::array<FillerVertex, 3> tri = {raster_test::Colored(0, 0, s.vertexColor),
                                       raster_test::Colored(3, 0, s.vertexColor),
                                       raster_test::Colored(0, 3, s.vertexColor)};
    for (auto& v : tri) {
        v.u = raster_test::Fx(s.u);
        v.v = raster_test::Fx(s.v);
        if (s.vertexAlpha >= 0) v.a = s.vertexAlpha;
    }
    const auto before = tri;
    // The third member is the number of texels, not a height. The fetch compares its linear index
    // with it, so a one-texel texture sampled at u = 1.5 gives index 1, which is already outside.
    FillerTexture tex{s.texels.data(), s.texWidth, static_cast<int>(s.texels.size())};
    gSpanFillerTable[index](tri.data(), c.origin(), c.pitch(), &tex, &s.tint);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(0, std::memcmp(&tri[i], &before[i], sizeof(FillerVertex))) << "records written";
    EXPECT_TRUE(c.borderIntact());
    return c.at(0, 0);
}

Shading Texel(uint32_t t) {
    Shading s;
    s.texels = {t};
    return s;
}
// The parameters follow FillerColor, which starts with alpha. RasterTint, used by the strip entry,
// ends with it.
Shading Tinted(uint32_t t, int a, int r, int g, int b) {
    Shading s = Texel(t);
    s.tint = FillerColor{a, r, g, b};
    return s;
}
Shading Untextured(uint32_t argb) {
    Shading s;
    s.vertexColor = argb;
    return s;
}
// The callers pass rgb with a zero top byte, so the alpha comes wholly from alpha16. It must not
// be negative, or the override is ignored and the vertices become transparent.
Shading UntexturedAlpha(uint32_t rgb, int32_t alpha16) {
    Shading s = Untextured(rgb);
    s.vertexAlpha = alpha16;
    return s;
}

// Short names that let a case spell its table index as group | feature bits. T, B, M, V and S are
// ORed onto a group base, and the sum selects one slot of gSpanFillerTable.
constexpr int T = FILLER_TEXTURED, B = FILLER_BLEND, M = FILLER_MODULATE, V = FILLER_VERTEX_COLORS,
              S = FILLER_SMOOTH;
constexpr int G8888 = FILLER_GROUP_8888, G888 = FILLER_GROUP_888, G565 = FILLER_GROUP_565,
              G555 = FILLER_GROUP_555;

struct Case32 {
    const char* what;
    int index;
    Shading s;
    uint32_t dest, expected;
};

TEST(PixelStage8888, WorkedValues) {
    // Textured blending skips texel alpha up to 8 and stores from 240; the untextured and
    // tint-only paths still blend at exactly 240 and store above it. The first row traced: alpha
    // 128 over opaque gives divisor 256, red (255 * 128) >> 8 = 127, blue ((255 * 255) >> 8) * 128
    // / 256 = 127. Over transparent the divisor is 128, so red becomes 127 * 256 / 128 = 254 and
    // alpha 127.
    const Case32 cases[] = {
        {"half red over opaque blue", G8888 | T | B, Texel(0x80FF0000), 0xFF0000FF, 0xFF7F007F},
        {"half red over transparent", G8888 | T | B, Texel(0x80FF0000), 0x00000000, 0x7FFE0000},
        {"alpha 8 skipped", G8888 | T | B, Texel(0x08FFFFFF), 0x12345678, 0x12345678},
        {"alpha 9 white over transparent", G8888 | T | B, Texel(0x09FFFFFF), 0, 0x08E3E3E3},
        {"alpha 240 opaque", G8888 | T | B, Texel(0xF0123456), 0x00ABCDEF, 0xFF123456},
        {"no alpha test forces 0xFF", G8888 | T, Texel(0x00123456), 0x00ABCDEF, 0xFF123456},
        {"tint alpha 0 over translucent", G8888 | T | M, Tinted(0xFFFFFFFF, 0, 255, 255, 255), 0x80402010,
         0x7F402010},
        {"tint alpha 0 over opaque grey", G8888 | T | M, Tinted(0xFFFFFFFF, 0, 255, 255, 255), 0xFF808080,
         0xFE7F7F7F},
        {"tint alpha 240", G8888 | T | M, Tinted(0xFFFFFFFF, 240, 255, 255, 255), 0x80402010, 0xF7F6F5F5},
        // Nothing over nothing: no divisor, the pixel stays.
        {"alpha 0 over transparent", G8888 | T | M, Tinted(0xFFFFFFFF, 0, 255, 255, 255), 0x00FFFFFF,
         0x00FFFFFF},
        {"untextured 240.0", G8888 | V, UntexturedAlpha(0xFFFFFF, 0xF00000), 0, 0xEFFEFEFE},
        {"untextured 240.0 over black", G8888 | V, UntexturedAlpha(0xFFFFFF, 0xF00000), 0xFF000000,
         0xFFEFEFEF},
        {"untextured above 240", G8888 | V, UntexturedAlpha(0xFFFFFF, 0xF00001), 0, 0xFFFFFFFF},
        {"untextured 8.0 skipped", G8888 | V, UntexturedAlpha(0xFFFFFF, 0x80000), 0x123, 0x123},
        {"untextured above 8", G8888 | V, UntexturedAlpha(0xFFFFFF, 0x80001), 0, 0x07E0E0E0},
        {"untextured above 8 over black", G8888 | V, UntexturedAlpha(0xFFFFFF, 0x80001), 0xFF000000,
         0xFF070707},
        {"untextured 128", G8888 | V, Untextured(0x80C86432), 0, 0x7FC86432},
        {"untextured 15", G8888 | V, Untextured(0x0F111111), 0, 0x0E000000},
        {"untextured tint 241 opaque", G8888 | V | M,
         [] {
             // The tint multiplies the vertex alpha before the limit is tested: 255 * 241 / 256 is
             // about 240.06, just above 240, so the pixel is stored. The channels become 255 * 255
             // / 256, cut to 0xFE.
             auto s = Untextured(0xFFFFFFFF);
             s.tint = {241, 255, 255, 255};
             return s;
         }(),
         0, 0xFFFEFEFE},
        {"untextured tint 0 draws nothing", G8888 | V | M,
         [] {
             // Here the folded alpha is 0 and falls under the untextured skip limit. The textured
             // tint rows above have no such skip: with tint alpha 0 they still run the blend and
             // lose a step to rounding.
             auto s = Untextured(0xFFFFFFFF);
             s.tint = {0, 255, 255, 255};
             return s;
         }(),
         0x42, 0x42},
    };
    for (const auto& c : cases) EXPECT_EQ(ShadeOne<uint32_t>(c.index, c.s, c.dest), c.expected) << c.what;
}

TEST(PixelStage8888, FractionsOfRedAndGreenSurviveTheBlend) {
    // R = G = B = 17.5: red and green keep their fraction, blue does not.
    std::array<FillerVertex, 3> tri = {raster_test::Colored(0, 0, 0x0F000000),
                                       raster_test::Colored(3, 0, 0x0F000000),
                                       raster_test::Colored(0, 3, 0x0F000000)};
    // 17.5 in 16.16. With alpha 15 and divisor 15, red and green give 15 * 17.5 = 262, which
    // shifts to 1, and 256 / 15 = 17 = 0x11. Blue drops its fraction first: 15 * 17 = 255 shifts
    // to 0.
    for (auto& v : tri) v.r = v.g = v.b = 0x118000;
    raster_test::InitTable init;
    Canvas<uint32_t> c(4, 4, 0);
    gSpanFillerTable[G8888 | V](tri.data(), c.origin(), c.pitch(), nullptr, nullptr);
    EXPECT_EQ(c.at(0, 0), 0x0E111100u);
}

TEST(PixelStage8888, OverflowingQuotientIsClampedAndDivisorZeroLeavesPixel) {
    // A premultiplied source whose channels equal its alpha, over transparency, would give 256.
    uint32_t p = 0;
    // Over transparency the divisor is 64, so each channel is 64 * 256 / 64 = 256, one more than a
    // byte holds. Without the clamp it would carry into the neighbouring channel. The result's
    // alpha is divisor - 1 = 63.
    stage::Group8888::Blend<true>(&p, 0x404040, 0x40);
    EXPECT_EQ(p, 0x3FFFFFFFu);
    for (uint32_t alpha = 0; alpha < 240; ++alpha)
        for (uint32_t da = 0; da < 256; da += 5) {
            // Three premultiplied sources: nothing, channels equal to alpha, and channels far
            // above it, which need the clamp hardest.
            for (uint32_t s : {0u, alpha, 255u}) {
                uint32_t px = (da << 24) | 0x808080;
                stage::Group8888::Blend<true>(&px, s * 0x010101, alpha);
                if (da == 0 && alpha == 0) {
                    EXPECT_EQ(px, 0x00808080u);
                }
                // The divisor doubles as the result's alpha plus one. It reaches 0 only when both
                // alphas are 0, because only then is the product the full 65536.
                const uint32_t g = 256 - (((256 - da) * (256 - alpha)) >> 8);
                if (g != 0) {
                    EXPECT_EQ(px >> 24, g - 1);
                }
            }
        }
}

TEST(PixelStage888, WorkedValues) {
    // The two blend weights are alpha and 255 - alpha, each product truncated, so white 239 over
    // white gives 238 + 15 = 253. The top byte tells the paths apart: textured blends write 0xFF,
    // untextured blends and modulated stores write 0, and a plain or opaque unmodulated texel
    // keeps its own.
    const Case32 cases[] = {
        {"alpha 8 skipped", G888 | T | B, Texel(0x08FFFFFF), 0x12345678, 0x12345678},
        {"alpha 9 white over black", G888 | T | B, Texel(0x09FFFFFF), 0, 0xFF080808},
        {"opaque keeps texel alpha", G888 | T | B, Texel(0xF0123456), 0, 0xF0123456},
        {"black 239 over white", G888 | T | B, Texel(0xEF000000), 0xFFFFFFFF, 0xFF0F0F0F},
        {"white 239 over white", G888 | T | B, Texel(0xEFFFFFFF), 0xFFFFFFFF, 0xFFFDFDFD},
        {"plain texel written whole", G888 | T, Texel(0x00123456), 0xFFFFFFFF, 0x00123456},
        {"outside the texture", G888 | T,
         [] {
             // Column 1 of a one-texel texture fetches 0. Without the B bit that 0 is stored and
             // blackens the pixel; with it, in the next case, alpha 0 is skipped and the
             // destination stays.
             auto s = Texel(0xFFFFFFFF);
             s.u = 1.5;
             return s;
         }(),
         0xFFFFFFFF, 0x00000000},
        {"outside the texture, blending", G888 | T | B,
         [] {
             auto s = Texel(0xFFFFFFFF);
             s.u = 1.5;
             return s;
         }(),
         0x11223344, 0x11223344},
        {"tint 255 grey", G888 | T | M, Tinted(0xFF808080, 255, 255, 255, 0), 0xFFFFFFFF, 0x007F7F00},
        {"tint alpha 0 darkens by one", G888 | T | M, Tinted(0xFFFFFFFF, 0, 255, 255, 255), 0x00C86400,
         0xFFC76300},
        {"blend, tint alpha 0, opaque texel", G888 | T | M | B, Tinted(0xFFFFFFFF, 0, 9, 9, 9), 0x00C86400,
         0xFFC76300},
        {"blend, tint alpha 0, texel alpha 8", G888 | T | M | B, Tinted(0x08FFFFFF, 0, 9, 9, 9), 0x00C86400,
         0x00C86400},
        {"tint 241 opaque", G888 | T | M, Tinted(0xFFFFFFFF, 241, 255, 255, 255), 0, 0x00FEFEFE},
        {"tint 240 blends", G888 | T | M, Tinted(0xFFFFFFFF, 240, 255, 255, 255), 0, 0xFFEDEDED},
        {"untextured above 8", G888 | V, UntexturedAlpha(0x6496C8, 0x80001), 0x55C8C8C8, 0x00C3C4C6},
        {"untextured 240.0", G888 | V, UntexturedAlpha(0xFFFFFF, 0xF00000), 0, 0x00EFEFEF},
        {"untextured above 240", G888 | V, UntexturedAlpha(0x123456, 0xF00001), 0, 0xFF123456},
        {"untextured 128 white over black", G888 | V, Untextured(0x80FFFFFF), 0xFF000000, 0x007F7F7F},
        // Modulation: vertex colours and the blit colour, read back through the opaque 0x888 store.
        {"vertex colours", G888 | T | V,
         [] {
             // 128 * 128 >> 8 = 64 = 0x40 for red, 64 * 255 >> 8 = 63 = 0x3F for green, and a zero
             // factor for blue.
             auto s = Texel(0xFF804020);
             s.vertexColor = 0xFF80FF00;
             return s;
         }(),
         0, 0x00403F00},
        {"white vertex colours darken by one", G888 | T | V,
         [] {
             auto s = Texel(0xFF0180FF);
             s.vertexColor = 0xFFFFFFFF;
             return s;
         }(),
         0, 0x00007FFE},
        {"fold of tint into vertex colours", G888 | V | M,
         [] {
             // Tint and vertex colour are multiplied first, fractions kept: red 200 * 255 / 256 =
             // 199.2, green 100 * 128 / 256 = 50, alpha 127.5. The blend uses the whole part of
             // alpha, 127, and gives 199.2 * 127 / 256 = 98 = 0x62 and 50 * 127 / 256 = 24 = 0x18.
             auto s = Untextured(0xFFC86400);
             s.tint = {128, 255, 128, 64};
             return s;
         }(),
         0, 0x00621800},
    };
    for (const auto& c : cases) EXPECT_EQ(ShadeOne<uint32_t>(c.index, c.s, c.dest), c.expected) << c.what;
}

TEST(PixelStage888, DestinationTopByteHasNoInfluence) {
    for (int index : {G888 | T | B, G888 | T | M, G888 | T | B | S, G888 | V}) {
        // Texel and vertex alpha 0x80 and tint alpha 100 keep all four indices between the skip
        // and the store limit. Outside that range the destination would not be read, and the
        // comparison would prove nothing.
        Shading s = Tinted(0x80C08040, 100, 200, 150, 50);
        s.vertexColor = 0x80C08040;
        s.u = s.v = 0.75;
        EXPECT_EQ(ShadeOne<uint32_t>(index, s, 0x00336699), ShadeOne<uint32_t>(index, s, 0xA5336699))
            << index;
    }
}

// One shading with a destination and a result for each 16-bit layout. The bits exclude the group,
// which the loop adds.
struct Case16 {
    const char* what;
    int bits;
    Shading s;
    uint16_t dest565, expected565, dest555, expected555;
};

TEST(PixelStage16, WorkedValues) {
    // The destination weight has only five bits, (255 - alpha) >> 3. Half white over white in 565:
    // weight 15, red (31 * 15 >> 5) + (127 >> 3) = 14 + 15 = 29, green (63 * 15 >> 5) + (127 >> 2)
    // = 29 + 31 = 60, hence 0xEF9D.
    const Case16 cases[] = {
        {"half white over white", T | B, Texel(0x80FFFFFF), 0xFFFF, 0xEF9D, 0x7FFF, 0x77BD},
        {"half white over black", T | B, Texel(0x80FFFFFF), 0, 0x7BEF, 0, 0x3DEF},
        {"half black over white", T | B, Texel(0x80000000), 0xFFFF, 0x73AE, 0x7FFF, 0x39CE},
        {"white 239 over white", T | B, Texel(0xEFFFFFFF), 0xFFFF, 0xF7DE, 0x7FFF, 0x7BDE},
        {"alpha 240 stores", T | B, Texel(0xF007FBF8), 0x1234, 0x07DF, 0x1234, 0x03FF},
        {"alpha 8 skipped", T | B, Texel(0x08FFFFFF), 0x1234, 0x1234, 0x1234, 0x1234},
        {"alpha 9 white over white", T | B, Texel(0x09FFFFFF), 0xFFFF, 0xF7BE, 0x7FFF, 0x7BDE},
        {"vertex alpha 0", T | B | V,
         [] {
             // The skip test looks at the texel's own alpha, 255 here, so the blend runs although
             // the modulated alpha is 0. Weight 31 takes one step off red and blue (31 * 31 >> 5 =
             // 30) and two off six-bit green (61).
             auto s = Texel(0xFFFFFFFF);
             s.vertexColor = 0x00FFFFFF;
             return s;
         }(),
         0xFFFF, 0xF7BE, 0x7FFF, 0x7BDE},
        {"tint 240 white over black", T | M, Tinted(0xFFFFFFFF, 240, 255, 255, 255), 0, 0xEF7D, 0, 0x77BD},
        {"tint 241 stores", T | M, Tinted(0xFFFFFFFF, 241, 255, 255, 255), 0, 0xFFFF, 0, 0x7FFF},
        {"plain texel packs", T, Texel(0x00FFFFFF), 0, 0xFFFF, 0x8000, 0x7FFF},
        {"outside texture plain", T,
         [] {
             auto s = Texel(0xFFFFFFFF);
             s.v = 1.5;
             return s;
         }(),
         0xFFFF, 0, 0x7FFF, 0},
        {"bit 15 cleared by a blend", T | B, Texel(0x80000000), 0x8000, 0x3800, 0x8000, 0x0000},
        {"untextured 8.0 skipped", V, UntexturedAlpha(0xFFFFFF, 0x80000), 0x1234, 0x1234, 0x1234, 0x1234},
        {"untextured 240.0 blends", V, UntexturedAlpha(0xFFFFFF, 0xF00000), 0xFFFF, 0xEF9D, 0x7FFF, 0x77BD},
        {"untextured above 240 stores", V, UntexturedAlpha(0xFFFFFF, 0xF00001), 0, 0xFFFF, 0, 0x7FFF},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShadeOne<uint16_t>(G565 | c.bits, c.s, c.dest565), c.expected565) << c.what;
        EXPECT_EQ(ShadeOne<uint16_t>(G555 | c.bits, c.s, c.dest555), c.expected555) << c.what;
    }
}

// ---- packed arithmetic against per-channel formulas ----

uint32_t Ch(uint32_t c, int i) { return (c >> (16 - 8 * i)) & 0xFF; }

TEST(PackedArithmetic, ModulationEqualsPerChannelProducts) {
    for (uint32_t t = 0; t < 256; ++t)
        for (uint32_t m = 0; m < 0x10000; m += (m < 512 ? 1 : 97)) {
            // The three channels differ for almost all t, so a channel computed in the wrong lane
            // of the packed word shows up.
            const uint32_t texel = (t << 16) | ((255 - t) << 8) | (t ^ 0x5A);
            const uint32_t mr = m, mg = m ^ 0x3C, mb = (m * 7) & 0xFFFF;
            const uint32_t got = stage::ModulateRgb(texel, mr, mg, mb);
            const uint32_t f[3] = {mr, mg, mb};
            // Factors go beyond 256, so a product may need more than a byte. It has to wrap within
            // its own channel: 200 * 512 >> 8 = 400 comes back as 144, and nothing may spill into
            // the channel above or into the top byte.
            for (int i = 0; i < 3; ++i)
                ASSERT_EQ(Ch(got, i), ((Ch(texel, i) * f[i]) >> 8) & 0xFF) << t << " " << m;
            ASSERT_EQ(got >> 24, 0u);
        }
}

TEST(PackedArithmetic, Blend888EqualsPerChannelFormula) {
    for (uint32_t alpha = 0; alpha < 240; ++alpha)
        for (uint32_t s = 0; s < 256; ++s)
            for (uint32_t d = 0; d < 256; ++d) {
                const uint32_t src = (s << 16) | (d << 8) | (s ^ d);
                // The 0x5A in the top byte stands in for leftovers in the unused bits. They must
                // neither leak into red nor survive the blend.
                const uint32_t dst = (d << 16) | (s << 8) | (255 - d) | 0x5A000000;
                uint32_t straight = dst, premul = dst;
                stage::Group888::Blend<false>(&straight, src, alpha);
                // A premultiplied colour never exceeds its alpha.
                const uint32_t pre = stage::ModulateRgb(src, alpha, alpha, alpha);
                stage::Group888::Blend<true>(&premul, pre, alpha);
                // Source and destination shares together are at most 255 * 255 / 256, so they add
                // up to no more than 254. That is why this blend needs no clamp, as long as a
                // premultiplied source stays within its alpha.
                for (int i = 0; i < 3; ++i) {
                    const uint32_t dt = (Ch(dst, i) * (255 - alpha)) >> 8;
                    ASSERT_EQ(Ch(straight, i), ((Ch(src, i) * alpha) >> 8) + dt);
                    ASSERT_EQ(Ch(premul, i), Ch(pre, i) + dt);
                }
                ASSERT_EQ(straight >> 24, 0xFFu);
            }
}

TEST(PackedArithmetic, Composite8888EqualsPerChannelDivision) {
    for (uint32_t alpha = 0; alpha < 240; ++alpha)
        for (uint32_t da = 0; da < 256; ++da)
            for (uint32_t x = 0; x < 256; ++x) {
                const uint32_t dst = (da << 24) | (x << 16) | ((255 - x) << 8) | (x ^ 0xA5);
                // Green equals alpha, the case that can reach 256, and red may far exceed alpha.
                // With alpha 1, x = 36 and da = 0, red is 252 and the divisor 1, so the quotient
                // 64512 must clamp to 255.
                const uint32_t src = ((x * 7) & 0xFF) << 16 | (alpha << 8) | (x >> 1);
                for (bool premultiplied : {false, true}) {
                    uint32_t px = dst;
                    if (premultiplied) {
                        stage::Group8888::Blend<true>(&px, src, alpha);
                    } else {
                        stage::Group8888::Blend<false>(&px, src, alpha);
                    }
                    const uint32_t g = 256 - (((256 - da) * (256 - alpha)) >> 8);
                    // Both alphas are 0 here. The reference formula would divide by zero, so the
                    // expectation is an untouched pixel.
                    if (g == 0) {
                        ASSERT_EQ(px, dst);
                        continue;
                    }
                    ASSERT_EQ(px >> 24, g - 1);
                    for (int i = 0; i < 3; ++i) {
                        // Straight sources are weighted by alpha first, premultiplied ones enter
                        // as they are. The factor 256 puts the source on the scale of the
                        // destination term, which is multiplied by 256 - alpha.
                        const uint32_t w = 256 * (premultiplied ? Ch(src, i) : (Ch(src, i) * alpha) >> 8);
                        const uint32_t q = (((Ch(dst, i) * da) >> 8) * (256 - alpha) + w) / g;
                        ASSERT_EQ(Ch(px, i), std::min(q, 255u)) << alpha << " " << da << " " << x;
                    }
                }
            }
}

// Interpolated channels may stray a little outside 0-255, even below zero.
TEST(PackedArithmetic, Untextured8888EqualsPerChannelFormula) {
    std::mt19937 rng(17);
    // One value in eight is any 32-bit pattern, one in eight lies between -1.0 and 0 in 16.16, and
    // the rest run from 0 to just under 256.0.
    auto channel = [&rng] {
        const uint32_t r = rng();
        return (r & 7) == 0 ? r : (r & 7) == 1 ? 0xFFFF0000u | (r >> 16) : r & 0xFFFFFF;
    };
    for (int n = 0; n < 2000000; ++n) {
        // Covers exactly 0x80001 to 0xF00000, the alphas for which the untextured path blends. The
        // whole part is at least 8, so the divisor is at least 8 and the reference needs no zero
        // check.
        const uint32_t A = 0x80001 + rng() % (0xF00000 - 0x80000);
        const uint32_t R = channel(), G = channel(), B = channel();
        const uint32_t dst = (rng() & 1) ? (rng() | 0xFF000000u) : rng();
        uint32_t px = dst;
        stage::Group8888::Untextured(&px, A, R, G, B);
        const uint32_t a = A >> 16, da = dst >> 24;
        const uint32_t g = 256 - (((256 - da) * (256 - a)) >> 8);
        // Precision falls from channel to channel: red keeps all 16 fraction bits, green 8 and
        // blue none. Unsigned 32-bit products wrap for stray channels, and the packed code must
        // wrap the same way.
        const uint32_t w[3] = {256 * ((a * R) >> 24), 256 * ((a * (G >> 8)) >> 16),
                               256 * ((a * (B >> 16)) >> 8)};
        ASSERT_EQ(px >> 24, g - 1);
        for (int i = 0; i < 3; ++i) {
            const uint32_t q = (((Ch(dst, i) * da) >> 8) * (256 - a) + w[i]) / g;
            ASSERT_EQ(Ch(px, i), std::min(q, 255u)) << n << " channel " << i;
        }
    }
}

template <typename Group, int RedWidthShift, int GreenBits, int RedPos>
void CheckBlend16() {
    const int gmax = (1 << GreenBits) - 1;
    for (uint32_t alpha = 0; alpha < 240; ++alpha)
        for (uint32_t d = 0; d < 0x10000; ++d) {
            // Unsigned multiplication wraps, which scatters neighbouring d over unrelated colours
            // while keeping the run repeatable.
            const uint32_t src = ((d * 2654435761u) >> 8) & 0xFFFFFF;
            uint16_t px = static_cast<uint16_t>(d);
            Group::template Blend<false>(&px, src, alpha);
            // The three destination fields share this weight of 0 to 31. Scaling all of them by
            // one small factor is what lets a packed form work without fields running into each
            // other.
            const uint32_t f = (255 - alpha) >> 3;
            const uint32_t dr = (d >> RedPos) & 31, dg = (d >> 5) & gmax, db = d & 31;
            const uint32_t er = ((dr * f) >> 5) + (((Ch(src, 0) * alpha) >> 8) >> 3);
            const uint32_t eg = ((dg * f) >> 5) + (((Ch(src, 1) * alpha) >> 8) >> (8 - GreenBits));
            const uint32_t eb = ((db * f) >> 5) + (((Ch(src, 2) * alpha) >> 8) >> 3);
            // For the 555 layout no term reaches bit 15, so equality also demands that the blend
            // clears it.
            ASSERT_EQ(px, (er << RedPos) | (eg << 5) | eb) << std::hex << d << " " << alpha;
            (void)RedWidthShift;
        }
}

TEST(PackedArithmetic, Blend16EqualsPerChannelFormula) {
    CheckBlend16<stage::Group565, 3, 6, 11>();
    CheckBlend16<stage::Group555, 3, 5, 10>();
}

TEST(PackedArithmetic, PackTruncates) {
    // 0x07 >> 3 is 0, where rounding would give 1. Green 0xFB becomes 62 with six bits and 31 with
    // five, and blue 0xF8 becomes 31.
    EXPECT_EQ(stage::Group565::Pack(0x07FBF8), 0x07DFu);
    EXPECT_EQ(stage::Group555::Pack(0x07FBF8), 0x03FFu);
    EXPECT_EQ(stage::Group565::Pack(0xFFFFFF), 0xFFFFu);
    EXPECT_EQ(stage::Group555::Pack(0xFFFFFF), 0x7FFFu);
}

// ---- texel fetch ----

uint32_t Fetch(const std::vector<uint32_t>& texels, int width, double u, double v, bool smooth) {
    const FillerTexture t{texels.data(), width, static_cast<int>(texels.size())};
    const uint32_t fu = static_cast<uint32_t>(raster_test::Fx(u));
    const uint32_t fv = static_cast<uint32_t>(raster_test::Fx(v));
    // The bilinear fetch expects coordinates relative to texel centres, so half a texel comes off:
    // 1.5 turns into 1.0 and lands wholly on texel 1. Below 0.5 the subtraction wraps, and the
    // fetch has to read the result as negative.
    return smooth ? stage::FetchBilinear(t, fu - 0x8000, fv - 0x8000) : stage::FetchNearest(t, fu, fv);
}

TEST(TexelFetch, NearestAddressing) {
    std::vector<uint32_t> tex(8);
    for (int i = 0; i < 8; ++i) tex[i] = 0xFF000000u | i;
    EXPECT_EQ(Fetch(tex, 4, 3.99, 0, false), 0xFF000003u);
    EXPECT_EQ(Fetch(tex, 4, 4.0, 0, false), 0xFF000004u);  // rows run on into the next
    EXPECT_EQ(Fetch(tex, 4, 0, 2.0, false), 0u);           // index == pixel count
    std::vector<uint32_t> big(256 * 256, 0), small(16 * 16, 0xFFFFFFFF);
    big.back() = 0x12345678;
    const FillerTexture tb{big.data(), 256, 256 * 256}, ts{small.data(), 16, 256};
    // Coordinates are unsigned here: 0xFFFFFFFF is column 65535, the last texel of a 256 * 256
    // texture. In the 16 * 16 one the same index lies past the end and yields 0.
    EXPECT_EQ(stage::FetchNearest(tb, 0xFFFFFFFF, 0), 0x12345678u);
    EXPECT_EQ(stage::FetchNearest(ts, 0xFFFFFFFF, 0), 0u);
}

TEST(TexelFetch, BilinearWorkedValues) {
    const std::vector<uint32_t> opaque(9, 0xFF112233), translucent(9, 0x80FFFFFF);
    // At a texel centre one weight is 65534 of 65536 and the others vanish. Alpha is 65534 * 255
    // >> 16 = 254, and the channels come back multiplied by it: 0x11 * 254 >> 8 = 0x10.
    EXPECT_EQ(Fetch(opaque, 3, 1.5, 1.5, true), 0xFE102132u);
    EXPECT_EQ(Fetch(translucent, 3, 1.5, 1.5, true), 0x7F7E7E7Eu);
    EXPECT_EQ(Fetch(translucent, 3, 2.0, 2.0, true), 0x7D7C7C7Cu);
    const std::vector<uint32_t> redBlue = {0xFFFF0000, 0xFF0000FF, 0xFFFF0000,
                                           0xFF0000FF, 0xFFFF0000, 0xFF0000FF};
    EXPECT_EQ(Fetch(redBlue, 2, 1.0, 1.5, true), 0xFE7E007Eu);
    // Only one of the four texels exists. It gets a quarter of the weight, so alpha is 63 and grey
    // 128 * 63 >> 8 = 31; the absent three count as transparent black.
    EXPECT_EQ(Fetch({0xFF808080}, 1, 1.0, 1.0, true), 0x3F1F1F1Fu);
    EXPECT_EQ(Fetch(std::vector<uint32_t>(9, 0x00FFFFFF), 3, 1.3, 1.7, true), 0u);
    // Below half a texel the floor keeps the four texels around the sample: at u = 0.5 the
    // left column is sampled, not the row above.
    const std::vector<uint32_t> rows = {0xFF300003, 0xFF300003, 0xFF0000FF, 0xFF0000FF};
    EXPECT_EQ(Fetch(rows, 2, 0.5, 1.5, true), 0xFE0000FDu);
}

TEST(TexelFetch, BilinearPackedSumsEqualPerChannelSums) {
    std::mt19937 rng(5);
    std::vector<uint32_t> tex(64);
    for (auto& t : tex) t = rng();
    const FillerTexture ft{tex.data(), 8, 64};
    for (int n = 0; n < 200000; ++n) {
        // From -1.0 to just under 9.0 on an 8 * 8 texture, so samples fall off all sides.
        const uint32_t U = rng() % (10 << 16) - (1 << 16), V = rng() % (10 << 16) - (1 << 16);
        const uint32_t got = stage::FetchBilinear(ft, U, V);
        // Reference: unpacked, with the floor of both coordinates.
        const int col = static_cast<int32_t>(U) >> 16, row = static_cast<int32_t>(V) >> 16;
        // The fraction's low bit is replaced by 1, so it lies between 1 and 0xFFFF. Neither factor
        // of a weight can then be 0x10000, and the products fit in 32 bits.
        const uint32_t fu = (U & 0xFFFE) + 1, fv = (V & 0xFFFE) + 1;
        const uint32_t w[4] = {((0x10000 - fu) * (0x10000 - fv)) >> 16, (fu * (0x10000 - fv)) >> 16,
                               ((0x10000 - fu) * fv) >> 16, (fu * fv) >> 16};
        // Neighbours are found by linear index with no test per row: column -1 of row 1 is index
        // 7, the last texel of row 0. The index is signed so that positions before the start are
        // seen as outside.
        const int64_t base = int64_t{row} * 8 + col;
        const int64_t idx[4] = {base, base + 1, base + 8, base + 9};
        uint32_t sum[3] = {0, 0, 0}, alpha = 0;
        for (int k = 0; k < 4; ++k) {
            const uint32_t t = idx[k] >= 0 && idx[k] < 64 ? tex[idx[k]] : 0;
            const uint32_t wa = (w[k] * (t >> 24)) >> 16;
            alpha += wa;
            // Colour is weighted by alpha as well, so the sum comes out premultiplied. The weights
            // add up to at most 255, and a channel sum stays under 65536, which leaves room for
            // two in one word.
            for (int i = 0; i < 3; ++i) sum[i] += Ch(t, i) * wa;
        }
        ASSERT_EQ(got >> 24, alpha);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(Ch(got, i), sum[i] >> 8) << n;
    }
}

TEST(TexelFetch, BilinearInsideOpaqueRegionNeverReachesFullAlpha) {
    const std::vector<uint32_t> opaque(16 * 16, 0xFFFFFFFF);
    std::mt19937 rng(9);
    for (int n = 0; n < 20000; ++n) {
        // From 1 to just under 14, so all four sampled texels lie inside the 16 * 16 texture.
        const double u = 1 + (rng() % 1300000) / 100000.0, v = 1 + (rng() % 1300000) / 100000.0;
        const uint32_t a = Fetch(opaque, 16, u, v, true) >> 24;
        // Truncation keeps a filtered opaque texel from 255, but it stays above the limit of 240,
        // so a blending stage stores it instead of mixing in the destination.
        ASSERT_GE(a, 252u);
        ASSERT_LE(a, 254u);
    }
}

// The 8888 blend's span stage against its one-pixel form: every alpha class next to every other in
// each group of four, over opaque and translucent destinations, with premultiplied texels whose
// channels pass their alpha, at lengths that leave every remainder.
TEST(SpanStage8888, BlendSpanEqualsThePixelForm) {
    std::mt19937 rng(31);
    // Both limits appear with their neighbours: 8 and 9 around the skip, 239 and 240 around the
    // store.
    const uint32_t alphas[] = {0, 8, 9, 10, 128, 200, 238, 239, 240, 254, 255};
    for (int round = 0; round < 400; ++round) {
        // 0 to 22 pixels, so empty spans and spans shorter than one group occur too.
        const int n = static_cast<int>(rng() % 23);
        std::vector<uint32_t> texels(static_cast<size_t>(n)), dest(static_cast<size_t>(n));
        // The two conditions have periods 3 and 4, so each combination comes up within twelve
        // rounds.
        const bool translucentDest = round % 3 == 0, loudChannels = round % 4 == 1;
        for (int i = 0; i < n; ++i) {
            const uint32_t a = alphas[rng() % 11];
            uint32_t c = rng() & 0xFFFFFF;
            // Mostly channels at or below alpha, as a filtered texel has them.
            if (!loudChannels)
                c = ((Ch(c, 0) * a / 255) << 16) | ((Ch(c, 1) * a / 255) << 8) | (Ch(c, 2) * a / 255);
            texels[size_t(i)] = (a << 24) | c;
            const uint32_t da = translucentDest && rng() % 2 ? alphas[rng() % 11] : 255;
            dest[size_t(i)] = (da << 24) | (rng() & 0xFFFFFF);
        }
        for (const bool premultiplied : {false, true}) {
            // Both runs start from the same destination, since a blend reads what it overwrites.
            std::vector<uint32_t> want = dest, got = dest;
            for (int i = 0; i < n; ++i) {
                if (premultiplied)
                    stage::BlendTexel<stage::Group8888, true>(&want[size_t(i)], texels[size_t(i)]);
                else
                    stage::BlendTexel<stage::Group8888, false>(&want[size_t(i)], texels[size_t(i)]);
            }
            if (premultiplied)
                stage::BlendSpan8888<true>(got.data(), texels.data(), n);
            else
                stage::BlendSpan8888<false>(got.data(), texels.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(got[size_t(i)], want[size_t(i)])
                    << "round " << round << (premultiplied ? " premultiplied" : "") << " pixel " << i
                    << std::hex << " texel " << texels[size_t(i)] << " over " << dest[size_t(i)];
        }
    }
}

TEST(Modulation, BilinearTintKeepsColourPremultiplied) {
    // Filtered 0xFE102132 under (alpha 128, 255, 128, 0): premultiplied 0x070800 at alpha 127,
    // added unweighted over black.
    Shading s = Tinted(0xFF112233, 128, 255, 128, 0);
    // Tinted supplies one texel, which a sample at (1.5, 1.5) would miss. Nine put it on the
    // centre one. Red is then 16 * 255 / 256 * 128 / 256 = 7.97, cut to 7, and green 33 / 4 =
    // 8.25, cut to 8.
    s.texels.assign(9, 0xFF112233);
    s.texWidth = 3;
    s.u = s.v = 1.5;
    EXPECT_EQ(ShadeOne<uint32_t>(G888 | T | S | M | B, s, 0), 0xFF070800u);
}

TEST(Modulation, SameResultInEveryGroup) {
    // The same decisions and channels in all four formats: compare through the 0x888 result.
    Shading s = Tinted(0xFFC08040, 255, 255, 255, 255);
    s.vertexColor = 0xFF8080FF;
    const uint32_t c888 = ShadeOne<uint32_t>(G888 | T | V | M, s, 0);
    // The modulated 888 store leaves the top byte 0 while 8888 forces it to 0xFF, hence the OR.
    EXPECT_EQ(ShadeOne<uint32_t>(G8888 | T | V | M, s, 0), 0xFF000000u | c888);
    EXPECT_EQ(ShadeOne<uint16_t>(G565 | T | V | M, s, 0), stage::Group565::Pack(c888));
    EXPECT_EQ(ShadeOne<uint16_t>(G555 | T | V | M, s, 0), stage::Group555::Pack(c888));
}

}  // namespace
