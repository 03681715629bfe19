// The strip entry, the filler table and whole draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "engine/raster/Rasterizer.h"
#include "raster_test_util.h"
#include "support/test_env.h"

namespace {

using namespace Plinth;
using raster_test::Canvas;

// Red, green, blue, alpha. The entry leaves the modulation bit off for this value, so draws that
// use it pick the unmodulated slots.
constexpr RasterTint kWhiteTint{255, 255, 255, 255};

// ---- what the entry hands to the table ----

struct Call {
    // What a recorder saw: the slot it sits in and copies of the three vertices and the colour.
    // Copies let a test look at them after the draw has returned.
    int index;
    std::array<FillerVertex, 3> v;
    FillerColor color;
};
std::vector<Call> gCalls;

// A filler isn't told its own index, so each slot needs a function of its own with the number
// compiled in. Texture, destination and pitch go unrecorded.
template <int I>
void Record(const FillerVertex* v, void*, int, const FillerTexture*, const FillerColor* c) {
    gCalls.push_back(Call{I, {v[0], v[1], v[2]}, *c});
}

// Swaps every table slot for a recorder for the lifetime of the fixture.
class StripEntry : public ::testing::Test {
protected:
    // The table is global, so it is saved here and put back in TearDown. Otherwise later tests in
    // the same program would draw with recorders.
    void SetUp() override {
        std::copy(std::begin(gSpanFillerTable), std::end(gSpanFillerTable), saved_);
        Install(std::make_integer_sequence<int, kSpanFillerCount>{});
        gCalls.clear();
    }
    void TearDown() override { std::copy(saved_, saved_ + kSpanFillerCount, gSpanFillerTable); }
    template <int... I>
    static void Install(std::integer_sequence<int, I...>) {
        ((gSpanFillerTable[I] = &Record<I>), ...);
    }
    void Draw(const std::vector<ClipVertex>& v, const RasterTexture* tex = nullptr,
              RasterTint tint = kWhiteTint, int format = RASTER_FORMAT_8888, bool smooth = false,
              bool colors = false, RasterRect clip = {0, 0, 100, 100}) {
        // One word is enough for a 100 * 100 clip because the recorders never write to the
        // destination. With real fillers in the table this helper would overrun it.
        uint32_t dummy = 0;
        RasterizeStrip(v.data(), static_cast<int>(v.size()), tex, tint, clip, &dummy, 400, format, smooth,
                       colors);
    }
    SpanFiller saved_[kSpanFillerCount];
};

const uint32_t kTexels[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
// Both flags are off, so the entry may choose a slot without blending. Setting either one turns
// blending on, as FeatureBitsAndGroups shows.
const RasterTexture kOpaque{kTexels, 2, 2, false, false};

// A zigzag whose vertex i has blue value i, so a recorded vertex can be identified by b >> 16. The
// x step keeps the triangles from collapsing, and for the lengths used here all points lie well
// inside the default clip, so no clipping disturbs the calls.
std::vector<ClipVertex> Strip(int n) {
    std::vector<ClipVertex> v;
    for (int i = 0; i < n; ++i)
        v.push_back(ClipVertex{10.0f + 10 * (i / 2) + i, 10.0f + 20 * (i % 2), 0.5f, 0.5f,
                               0xFF000000u | static_cast<uint32_t>(i)});
    return v;
}

TEST_F(StripEntry, ShortStripsDrawNothing) {
    for (int n = 0; n < 3; ++n) Draw(Strip(n), &kOpaque, kWhiteTint, RASTER_FORMAT_8888, false, true);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(StripEntry, TrianglesAlternateTheirOrder) {
    Draw(Strip(5), nullptr, kWhiteTint, RASTER_FORMAT_8888, false, true);
    ASSERT_EQ(gCalls.size(), 3u);
    // Every second triangle of a strip winds the other way. Handing over 1, 3, 2 instead of 1, 2,
    // 3 keeps the winding the same for all of them. Vertex colours are switched on in the draw
    // because the vertex numbers travel in blue.
    const int expect[3][3] = {{0, 1, 2}, {1, 3, 2}, {2, 3, 4}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(gCalls[t].v[k].b >> 16, expect[t][k]) << "triangle " << t << " vertex " << k;
}

TEST_F(StripEntry, ConvertsToFixedPointByTruncation) {
    const uint32_t texels[12] = {};
    const RasterTexture tex{texels, 4, 3, false, false};
    // 0.999999 * 65536 is about 65535.9 and must become 65535, where rounding would give 65536 and
    // the next pixel. Texture coordinates are scaled by the size first: u = 1.0 on width 4 is 4.0,
    // v = 0.5 on height 3 is 1.5. A colour byte becomes the whole part, so 0x80 turns into
    // 0x800000.
    Draw({{0.999999f, 2.5f, 1.0f, 0.5f, 0x80C04020}, {20, 2.5f, 0, 0, 0}, {5, 30, 0, 0, 0}}, &tex, kWhiteTint,
         RASTER_FORMAT_8888, false, true);
    ASSERT_EQ(gCalls.size(), 1u);
    const FillerVertex& v = gCalls[0].v[0];
    EXPECT_EQ(v.x, 65535);
    EXPECT_EQ(v.y, 0x28000);
    EXPECT_EQ(v.u, 4 * 65536);
    EXPECT_EQ(v.v, 0x18000);
    EXPECT_EQ(v.a, 0x800000);
    EXPECT_EQ(v.r, 0xC00000);
    EXPECT_EQ(v.g, 0x400000);
    EXPECT_EQ(v.b, 0x200000);
}

TEST_F(StripEntry, FeatureBitsAndGroups) {
    const uint32_t translucentTexels[1] = {0x80FFFFFF};
    // These two differ only in which flag is set. The texel itself is the same, so the choice of
    // slot rests on the flags.
    const RasterTexture translucent{translucentTexels, 1, 1, false, true};
    const RasterTexture transparent{translucentTexels, 1, 1, true, false};
    struct Case {
        const char* what;
        const RasterTexture* tex;
        RasterTint tint;
        int format;
        bool smooth, colors;
        // Group plus feature bits. The groups start at 0x00, 0x20, 0x40 and 0x60, and the bits are
        // 0x10 textured, 0x08 blend, 0x04 vertex colours, 0x02 modulate and 0x01 smooth. Smooth on
        // an opaque texture is thus 0x10 + 0x08 + 0x01 = 0x19, while untextured smooth gets no
        // blend bit: 0x60 + 0x04 + 0x01 = 0x65.
        int index;  // -1: no call
    } cases[] = {
        {"opaque texture", &kOpaque, kWhiteTint, RASTER_FORMAT_8888, false, false, 0x10},
        {"tint alpha 254 modulates", &kOpaque, {255, 255, 255, 254}, RASTER_FORMAT_8888, false, false, 0x12},
        {"smooth always blends", &kOpaque, kWhiteTint, RASTER_FORMAT_8888, true, false, 0x19},
        {"translucent texture blends", &translucent, kWhiteTint, RASTER_FORMAT_8888, false, false, 0x18},
        {"transparent texture blends", &transparent, kWhiteTint, RASTER_FORMAT_8888, false, false, 0x18},
        {"vertex colours", &kOpaque, kWhiteTint, RASTER_FORMAT_888, false, true, 0x34},
        {"all bits", &translucent, {1, 2, 3, 4}, RASTER_FORMAT_888, true, true, 0x3F},
        {"untextured", nullptr, {1, 2, 3, 4}, RASTER_FORMAT_565, false, false, 0x42},
        {"untextured smooth", nullptr, kWhiteTint, RASTER_FORMAT_555, true, true, 0x65},
        {"unknown format 0", &kOpaque, kWhiteTint, 0, false, false, -1},
        {"unknown format 1", &kOpaque, kWhiteTint, 1, false, false, -1},
        {"unknown format 0x1234", &kOpaque, kWhiteTint, 0x1234, false, false, -1},
        {"unknown format -1", &kOpaque, kWhiteTint, -1, false, false, -1},
    };
    for (const auto& c : cases) {
        gCalls.clear();
        Draw(Strip(3), c.tex, c.tint, c.format, c.smooth, c.colors);
        if (c.index < 0) {
            EXPECT_TRUE(gCalls.empty()) << c.what;
        } else {
            ASSERT_EQ(gCalls.size(), 1u) << c.what;
            EXPECT_EQ(gCalls[0].index, c.index) << c.what;
        }
    }
    gCalls.clear();
    // The tint arrives as red, green, blue, alpha and leaves in a structure that starts with
    // alpha. Four different values show a mix-up that a grey tint would hide.
    Draw(Strip(3), &kOpaque, {10, 20, 30, 40});
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0].color.alpha, 40);
    EXPECT_EQ(gCalls[0].color.red, 10);
    EXPECT_EQ(gCalls[0].color.green, 20);
    EXPECT_EQ(gCalls[0].color.blue, 30);
}

TEST_F(StripEntry, UnusableTextureDrawsNothing) {
    // The sizes need checking one by one, not through their product: -2 * -2 is a harmless-looking
    // 4, and 65536 * 65536 is 2^32, too large for the int texel count.
    const RasterTexture cases[] = {{nullptr, 2, 2, false, false},
                                   {kTexels, 0, 2, false, false},
                                   {kTexels, 2, 0, false, false},
                                   {kTexels, -2, -2, false, false},
                                   {kTexels, 1 << 16, 1 << 16, false, false}};
    for (const auto& tex : cases) Draw(Strip(4), &tex);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(StripEntry, NonFiniteVerticesDropOnlyTheirTriangles) {
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float b : bad) {
        for (int field = 0; field < 4; ++field) {
            gCalls.clear();
            // A fresh strip for each field, since the last one was spoiled. Five vertices make
            // three triangles, so two calls have to remain. The field index walks over x, y, u and
            // v.
            auto v = Strip(5);
            (&v[0].x)[field] = b;  // vertex 0 is used by the first triangle only
            // The texture is needed, or u and v would play no part in the draw.
            Draw(v, &kOpaque);
            EXPECT_EQ(gCalls.size(), 2u) << b << " in field " << field;
        }
    }
}

TEST_F(StripEntry, ClippedPolygonIsDrawnAsAFan) {
    // Cut by all four lines of the clip.
    Draw({{-20, 30, 0, 0, 0}, {60, -30, 0, 0, 0}, {80, 130, 0, 0, 0}}, nullptr, kWhiteTint,
         RASTER_FORMAT_8888, false, true, {10, 10, 50, 50});
    // Each clip line adds at most one corner to a convex polygon: 3 + 4 = 7 corners, hence at most
    // 5 fan triangles.
    ASSERT_GE(gCalls.size(), 2u);
    ASSERT_LE(gCalls.size(), 5u);
    for (size_t i = 0; i < gCalls.size(); ++i) {
        // All triangles share the first corner, and each one starts where the one before it ended.
        // Equality is bitwise, so shared edges have identical end points and can leave neither gap
        // nor overlap.
        EXPECT_EQ(0, std::memcmp(&gCalls[i].v[0], &gCalls[0].v[0], sizeof(FillerVertex)));
        if (i > 0) {
            EXPECT_EQ(0, std::memcmp(&gCalls[i].v[1], &gCalls[i - 1].v[2], sizeof(FillerVertex)));
        }
        for (const auto& v : gCalls[i].v) {
            // The upper bound is 10 + 50 - 1 = 59, the last column itself, and it may be reached.
            // The fillers leave out the right and bottom edge, so that column still isn't drawn.
            EXPECT_GE(v.x, 10 << 16);
            EXPECT_LE(v.x, 59 << 16);
            EXPECT_GE(v.y, 10 << 16);
            EXPECT_LE(v.y, 59 << 16);
        }
    }
}

// ---- the table ----

TEST(SpanFillerTable, SlotsAliasAsCatalogued) {
    InitSpanFillerTable();
    std::set<SpanFiller> distinct;
    for (int group : {FILLER_GROUP_8888, FILLER_GROUP_888, FILLER_GROUP_565, FILLER_GROUP_555}) {
        for (int k : {0, 1, 2, 3, 8, 9, 10, 11})
            EXPECT_EQ(gSpanFillerTable[group + k], &NullSpanFiller) << group + k;
        // Slots 4 and 6 are the untextured ones with vertex colours, without and with modulation.
        // Adding the smooth or blend bit changes nothing when there is no texture, so those slots
        // share one filler. Slots with neither texture nor vertex colours have no colour source
        // and are null.
        for (int k : {5, 12, 13}) EXPECT_EQ(gSpanFillerTable[group + k], gSpanFillerTable[group + 4]);
        for (int k : {7, 14, 15}) EXPECT_EQ(gSpanFillerTable[group + k], gSpanFillerTable[group + 6]);
        for (int k = 0; k < 32; ++k) {
            ASSERT_NE(gSpanFillerTable[group + k], nullptr);
            if (gSpanFillerTable[group + k] != &NullSpanFiller) distinct.insert(gSpanFillerTable[group + k]);
        }
    }
    // Each group has 32 slots less 8 null ones and 6 aliases, which leaves 18. Four groups make
    // 72, so no filler may be shared between groups.
    EXPECT_EQ(distinct.size(), 72u);
    // A second fill stores the same values.
    SpanFiller before[kSpanFillerCount];
    std::copy(std::begin(gSpanFillerTable), std::end(gSpanFillerTable), before);
    InitSpanFillerTable();
    EXPECT_TRUE(std::equal(before, before + kSpanFillerCount, gSpanFillerTable));
}

// Every slot, on a translucent textured, vertex-coloured triangle: the records stay unchanged,
// the same call twice draws the same, nothing leaves the triangle's rows and columns, and only
// the null slots draw nothing.
TEST(SpanFillerTable, EverySlotKeepsItsContract) {
    InitSpanFillerTable();
    std::vector<uint32_t> texels(16 * 16);
    // The step 7 is odd, so the 256 texels run through every alpha once, and skipped, blended and
    // stored texels all occur. The colour part, at most 255 * 977, stays below 24 bits and can't
    // disturb the alpha.
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = 0x01000000u * (i * 7 % 256) | (i * 977);
    const FillerTexture tex{texels.data(), 16, 256};
    const FillerColor tint{200, 100, 150, 250};
    for (int index = 0; index < kSpanFillerCount; ++index) {
        std::array<FillerVertex, 3> tri = {raster_test::Colored(1.5, 1.25, 0xFF20C040),
                                           raster_test::Colored(14.75, 4, 0x80FFFFFF),
                                           raster_test::Colored(6, 13.5, 0xF0102030)};
        // 1.0, 15.5 and 7.0 texels here and 0.5, 4.0 and 14.0 below, so the samples remain inside
        // the 16 * 16 texture.
        tri[0].u = 0x10000;
        tri[1].u = 0xF8000;
        tri[2].u = 0x70000;
        tri[0].v = 0x8000;
        tri[1].v = 0x40000;
        tri[2].v = 0xE0000;
        const auto records = tri;
        // Relies on the group order 8888, 888, 565, 555: slots from the 565 base upwards write two
        // bytes per pixel. With the wrong canvas type a filler would step through memory at the
        // wrong width.
        const bool is16 = index >= FILLER_GROUP_565;
        auto run = [&](auto& canvas) {
            gSpanFillerTable[index](tri.data(), canvas.origin(), canvas.pitch(), &tex, &tint);
        };
        if (is16) {
            Canvas<uint16_t> a(16, 16, 0x4321), b(16, 16, 0x4321);
            run(a);
            run(b);
            EXPECT_EQ(a.store, b.store) << index;
            EXPECT_TRUE(a.borderIntact()) << index;
            // Checked both ways: a null slot may change nothing, and any other slot has to change
            // something. The background must therefore be a value the fillers don't simply
            // reproduce.
            const auto m = a.changed(0x4321);
            EXPECT_EQ(gSpanFillerTable[index] == &NullSpanFiller, std::count(m.begin(), m.end(), 1) == 0)
                << index;
        } else {
            Canvas<uint32_t> a(16, 16, 0x80402010), b(16, 16, 0x80402010);
            run(a);
            run(b);
            EXPECT_EQ(a.store, b.store) << index;
            EXPECT_TRUE(a.borderIntact()) << index;
            const auto m = a.changed(0x80402010);
            EXPECT_EQ(gSpanFillerTable[index] == &NullSpanFiller, std::count(m.begin(), m.end(), 1) == 0)
                << index;
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(0, std::memcmp(&tri[i], &records[i], sizeof(FillerVertex))) << index;
    }
}

// ---- whole draws ----

constexpr int kFormats[] = {RASTER_FORMAT_8888, RASTER_FORMAT_888, RASTER_FORMAT_565, RASTER_FORMAT_555};

// Passes the canvas's origin and pitch to the entry. Format and Pixel are independent here, so the
// caller has to pair a 16-bit format with a 16-bit canvas.
template <typename Pixel>
void DrawInto(Canvas<Pixel>& c, const std::vector<ClipVertex>& v, const RasterTexture* tex, RasterTint tint,
              RasterRect clip, int format, bool smooth, bool colors) {
    RasterizeStrip(v.data(), static_cast<int>(v.size()), tex, tint, clip, c.origin(), c.pitch(), format,
                   smooth, colors);
}

TEST(StripDraw, LastClipColumnAndRowStayUnwritten) {
    InitSpanFillerTable();
    Canvas<uint32_t> c(12, 10, 0x11111111);
    const std::vector<ClipVertex> quad = {{-5, -5, 0, 0, 0xFFFFFFFF},
                                          {50, -5, 0, 0, 0xFFFFFFFF},
                                          {-5, 50, 0, 0, 0xFFFFFFFF},
                                          {50, 50, 0, 0, 0xFFFFFFFF}};
    DrawInto(c, quad, nullptr, kWhiteTint, {1, 2, 8, 6}, RASTER_FORMAT_888, false, true);
    EXPECT_TRUE(c.borderIntact());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            // Clip {1, 2, 8, 6} spans columns 1 to 8 and rows 2 to 7, and the quad covers it all.
            // Column 8 and row 7 must keep the background, since the last of each is left out.
            const bool drawn = x >= 1 && x < 8 && y >= 2 && y < 7;
            EXPECT_EQ(c.at(x, y), drawn ? 0xFFFFFFFFu : 0x11111111u) << x << "," << y;
        }
}

TEST(StripDraw, FanTrianglesShareTheFoldedColour) {
    InitSpanFillerTable();
    for (int format : kFormats) {
        Canvas<uint32_t> c32(40, 40, 0);
        Canvas<uint16_t> c16(40, 40, 0);
        // Large enough to be cut by the clip, so it is drawn as several triangles. All corners
        // have the same colour, and any difference between pixels would come from tinting the
        // fan's triangles unequally.
        const std::vector<ClipVertex> tri = {
            {-20, 10, 0, 0, 0xFFC86432}, {60, -30, 0, 0, 0xFFC86432}, {50, 90, 0, 0, 0xFFC86432}};
        // The loops visit only pixels the clip allows, columns 2 to 30 and rows 3 to 31. A pixel
        // left at the background among drawn ones would add a second value, so the set also
        // reveals gaps along shared edges. Tint alpha 250 leaves 249, above the store limit, so
        // the background can't show through.
        std::set<uint32_t> seen;
        if (format == RASTER_FORMAT_565 || format == RASTER_FORMAT_555) {
            DrawInto(c16, tri, nullptr, {128, 255, 64, 250}, {2, 3, 30, 30}, format, false, true);
            for (int y = 3; y < 32; ++y)
                for (int x = 2; x < 31; ++x) seen.insert(c16.at(x, y));
        } else {
            DrawInto(c32, tri, nullptr, {128, 255, 64, 250}, {2, 3, 30, 30}, format, false, true);
            for (int y = 3; y < 32; ++y)
                for (int x = 2; x < 31; ++x) seen.insert(c32.at(x, y));
        }
        EXPECT_EQ(seen.size(), 1u) << std::hex << format;
    }
}

// A square texture drawn over its own size, corners sampled at texel centres, is copied exactly;
// turned by 90, 180 or 270 degrees it is the same pixels permuted.
template <typename Pixel>
void CheckRotations(int format, bool smooth, bool blend) {
    // A power of two, so (x + 0.5) / N is exact in a float and multiplying by N gives back the
    // texel centre without error. With another size, truncation to 16.16 could slip a sample off
    // its centre.
    constexpr int N = 16;
    std::vector<uint32_t> texels(N * N);
    std::mt19937 rng(format + smooth);
    // Without blending the texels are forced opaque. With it they keep random alpha, and both
    // texture flags below are set to match.
    for (auto& t : texels) t = rng() | (blend ? 0u : 0xFF000000u);
    const RasterTexture tex{texels.data(), N, N, blend, blend};
    // Dest pixel (x, y) samples the centre of texel turn^k(x, y), turn(x, y) = (y, N - 1 - x).
    auto turned = [](float x, float y, int k) {
        for (int i = 0; i < k; ++i) {
            const float nx = y, ny = N - 1 - x;
            x = nx;
            y = ny;
        }
        return std::pair{(x + 0.5f) / N, (y + 0.5f) / N};
    };
    std::vector<Pixel> reference;
    for (int turn = 0; turn < 4; ++turn) {
        // One column and row larger than the texture. The clip of N + 1 leaves out its last line,
        // so exactly N * N pixels are drawn and the extra edge shows any overrun.
        Canvas<Pixel> c(N + 1, N + 1, static_cast<Pixel>(0x33445566));
        std::vector<ClipVertex> v;
        // Corners at 0 and N, one pixel per texel. The far corners map half a texel beyond the
        // edge, or to -0.5 when turned, but the pixels there are not drawn.
        const float pos[4][2] = {{0, 0}, {N, 0}, {0, N}, {N, N}};  // strip order
        for (const auto& p : pos) {
            const auto uv = turned(p[0], p[1], turn);
            v.push_back(ClipVertex{p[0], p[1], uv.first, uv.second, 0xFFFFFFFF});
        }
        DrawInto(c, v, &tex, kWhiteTint, {0, 0, N + 1, N + 1}, format, smooth, false);
        ASSERT_TRUE(c.borderIntact());
        // The unturned draw is the reference for the other three. Its own correctness is checked
        // only for nearest sampling without blending, where each result can be predicted from the
        // texel.
        if (turn == 0) {
            for (int y = 0; y < N; ++y)
                for (int x = 0; x < N; ++x) reference.push_back(c.at(x, y));
            if (!smooth && !blend) {
                // Identity: the texels themselves, in the format's own store.
                for (int y = 0; y < N; ++y)
                    for (int x = 0; x < N; ++x) {
                        Pixel expect;
                        const uint32_t t = texels[y * N + x];
                        if (format == RASTER_FORMAT_8888)
                            expect = static_cast<Pixel>(t | 0xFF000000u);
                        else if (format == RASTER_FORMAT_888)
                            expect = static_cast<Pixel>(t);
                        else if (format == RASTER_FORMAT_565)
                            expect = static_cast<Pixel>(((t >> 8) & 0xF800) | ((t >> 5) & 0x7E0) |
                                                        ((t >> 3) & 0x1F));
                        else
                            expect = static_cast<Pixel>(((t >> 9) & 0x7C00) | ((t >> 6) & 0x3E0) |
                                                        ((t >> 3) & 0x1F));
                        ASSERT_EQ(c.at(x, y), expect) << x << "," << y;
                    }
            }
        } else {
            for (int y = 0; y < N; ++y)
                for (int x = 0; x < N; ++x) {
                    // The same turn as in the lambda, in whole numbers: destination (x, y) must
                    // equal the reference pixel whose texel it samples. With N = 16, one turn
                    // takes (0, 0) to (0, 15).
                    int sx = x, sy = y;
                    for (int k = 0; k < turn; ++k) {
                        const int nx = sy, ny = N - 1 - sx;
                        sx = nx;
                        sy = ny;
                    }
                    ASSERT_EQ(c.at(x, y), reference[sy * N + sx])
                        << "turn " << turn << " at " << x << "," << y;
                }
        }
        for (int i = 0; i <= N; ++i) {
            ASSERT_EQ(c.at(N, i), static_cast<Pixel>(0x33445566));
            ASSERT_EQ(c.at(i, N), static_cast<Pixel>(0x33445566));
        }
    }
}

TEST(StripDraw, IdentityAndQuarterTurnsArePermutations) {
    InitSpanFillerTable();
    for (bool smooth : {false, true})
        for (bool blend : {false, true}) {
            SCOPED_TRACE(testing::Message() << "smooth " << smooth << " blend " << blend);
            CheckRotations<uint32_t>(RASTER_FORMAT_8888, smooth, blend);
            CheckRotations<uint32_t>(RASTER_FORMAT_888, smooth, blend);
            CheckRotations<uint16_t>(RASTER_FORMAT_565, smooth, blend);
            CheckRotations<uint16_t>(RASTER_FORMAT_555, smooth, blend);
        }
}

// Random strips with slivers, far-off, infinite and NaN coordinates and clips touching the
// buffer's edges: nothing outside the clip rectangle may change.
template <typename Pixel>
void Fuzz(int format, std::mt19937& rng) {
    long drawn = 0;
    constexpr int W = 37, H = 29;
    std::vector<uint32_t> texels(13 * 7);
    for (auto& t : texels) t = rng();
    // 13 * 7 is neither square nor a power of two, so row arithmetic can't pass by luck. Both
    // flags are on, which makes textured draws blend.
    const RasterTexture tex{texels.data(), 13, 7, true, true};
    std::uniform_real_distribution<float> coord(-20, 60);
    std::uniform_int_distribution<int> pick(0, 15);
    const float wild[] = {1e9f,
                          -1e9f,
                          3e38f,
                          -3e38f,
                          std::numeric_limits<float>::infinity(),
                          std::numeric_limits<float>::quiet_NaN(),
                          32767.9f,
                          -32768.5f,
                          16383.99f,
                          1e-38f};
    for (int n = 0; n < 400; ++n) {
        const Pixel fill = static_cast<Pixel>(rng());
        Canvas<Pixel> c(W, H, fill);
        // Position 0 to 2, then the size shrinks by the position and by 0 to 2 more. Position 2
        // with 1 more gives width 37 - 2 - 1 = 34 and a right edge at 36, so the clip never leaves
        // the buffer but often touches its edge.
        RasterRect clip{pick(rng) % 3, pick(rng) % 3, W, H};
        clip.width -= clip.x + pick(rng) % 3;
        clip.height -= clip.y + pick(rng) % 3;
        std::vector<ClipVertex> v(3 + pick(rng) % 4);
        for (auto& p : v) {
            p = ClipVertex{coord(rng), coord(rng), coord(rng) / 20, coord(rng) / 20,
                           static_cast<uint32_t>(rng())};
            // About one coordinate in sixteen gets an extreme value: beyond 16.16, just inside or
            // outside its limits, infinite or NaN. They go in one at a time, so most triangles
            // still draw.
            if (pick(rng) == 0) p.x = wild[pick(rng) % 10];
            if (pick(rng) == 0) p.y = wild[pick(rng) % 10];
            if (pick(rng) == 0) p.u = wild[pick(rng) % 10];
        }
        // Two vertices 0.0001 rows apart, on either side of a whole row, and 20 columns apart.
        // That is a slope of 200,000 columns per row, more than a signed 16.16 number holds, so an
        // edge step computed carelessly would overflow and land far outside.
        if (pick(rng) < 6) {  // a sliver across a row boundary
            v[0].y = std::floor(v[0].y) + 0.99995f;
            v[1].y = v[0].y + 1e-4f;
            v[0].x = 1.0f + static_cast<float>(pick(rng));
            v[1].x = v[0].x + 20;
        }
        const bool textured = pick(rng) < 12;
        // Red and blue take multiples of 17 from 0 to 255. Alpha is opaque for half of the draws
        // and 100 for the rest, so stores and blends both occur.
        const RasterTint tint{pick(rng) * 17, 255, pick(rng) * 17, pick(rng) < 8 ? 255 : 100};
        DrawInto(c, v, textured ? &tex : nullptr, tint, clip, format, pick(rng) < 6, pick(rng) < 10);
        ASSERT_TRUE(c.borderIntact()) << "case " << n;
        const auto m = c.changed(fill);
        drawn += std::count(m.begin(), m.end(), 1);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (x < clip.x || y < clip.y || x >= clip.x + clip.width - 1 ||
                    y >= clip.y + clip.height - 1) {
                    ASSERT_EQ(c.at(x, y), fill) << "case " << n << " at " << x << "," << y;
                }
    }
    // Keeps the test from passing on empty draws: 400 cases must change more than 20,000 pixels in
    // total. Pixels drawn in the background's own value aren't counted.
    EXPECT_GT(drawn, 400 * 50) << "the fuzz should draw, not only reject";
}

TEST(StripDraw, GuardBandFuzzNeverWritesOutsideTheClip) {
    InitSpanFillerTable();
    // One generator with a fixed seed feeds all four formats in turn. A case can be repeated, but
    // an additional draw from it in one format shifts every case after it.
    std::mt19937 rng(1234);
    Fuzz<uint32_t>(RASTER_FORMAT_8888, rng);
    Fuzz<uint32_t>(RASTER_FORMAT_888, rng);
    Fuzz<uint16_t>(RASTER_FORMAT_565, rng);
    Fuzz<uint16_t>(RASTER_FORMAT_555, rng);
}

TEST(StripDraw, UnknownFormatLeavesA16BitBufferAlone) {
    InitSpanFillerTable();
    // Two bytes per pixel, so a fallback to a 32-bit group would write twice the row's width and
    // show up in the pixels or in the border.
    Canvas<uint16_t> c(8, 8, 0x1234);
    const std::vector<ClipVertex> quad = {{0, 0, 0, 0, 0xFFFFFFFF},
                                          {8, 0, 0, 0, 0xFFFFFFFF},
                                          {0, 8, 0, 0, 0xFFFFFFFF},
                                          {8, 8, 0, 0, 0xFFFFFFFF}};
    for (int format : {0, 0x1234, 0x8889, 0x556, -0x8888})
        DrawInto(c, quad, nullptr, kWhiteTint, {0, 0, 8, 8}, format, false, true);
    EXPECT_TRUE(c.borderIntact());
    const auto m = c.changed(0x1234);
    EXPECT_EQ(std::count(m.begin(), m.end(), 1), 0);
}

}  // namespace

namespace {

// A small picture pinned as a golden: a 4 x 4 translucent texture turned 30 degrees, scaled up,
// tinted, with vertex colours, bilinear, over a 0x8888 background that is partly transparent.
std::vector<uint32_t> RotatedGoldenDraw() {
    InitSpanFillerTable();
    const uint32_t texels[16] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF, 0xFF808080, 0x00FFFFFF,
                                 0xC0102030, 0xFFFFFF00, 0x40FF00FF, 0xFF00FFFF, 0xFF000000, 0xFFFFFFFF,
                                 0xFF123456, 0x80654321, 0xFFABCDEF, 0x20FFFFFF};
    const RasterTexture tex{texels, 4, 4, true, true};
    Canvas<uint32_t> c(16, 16, 0);
    // Every third diagonal is translucent and the rest opaque, so the picture exercises the
    // blend's division as well as its opaque case.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) c.at(x, y) = (x + y) % 3 ? 0xFF204060 : 0x40C08000;
    // Sine and cosine already include the scale: one texel covers 3 pixels, and the picture is 12
    // pixels wide.
    const float cs = std::cos(0.5235988f) * 3.0f, sn = std::sin(0.5235988f) * 3.0f;
    const uint32_t colours[4] = {0xFFFFFFFF, 0xC0FF8040, 0xFF40FF80, 0x808080FF};
    std::vector<ClipVertex> v;
    const float corner[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        // Corners relative to the texture's middle, in texels, so that it turns about (8, 8). The
        // corner (2, -2) lands at x = 8 + 5.2 + 3 = 16.2, beyond the clip. All four corners lie
        // outside it, so clipping is part of the pinned result.
        const float x = (corner[i][0] - 0.5f) * 4, y = (corner[i][1] - 0.5f) * 4;
        v.push_back(
            ClipVertex{8 + cs * x - sn * y, 8 + sn * x + cs * y, corner[i][0], corner[i][1], colours[i]});
    }
    DrawInto(c, v, &tex, {230, 200, 255, 250}, {1, 1, 14, 14}, RASTER_FORMAT_8888, true, true);
    EXPECT_TRUE(c.borderIntact());
    std::vector<uint32_t> out;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) out.push_back(c.at(x, y));
    return out;
}

TEST(StripDraw, RotatedBilinearDrawMatchesGolden) {
    const auto pixels = RotatedGoldenDraw();
    std::string text;
    char word[16];
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Eight digits, a separator and the terminator need 10 of the 16 bytes. A newline after
        // every 16th pixel gives one text line per row, so a difference can be traced to its row.
        std::snprintf(word, sizeof word, "%08X%c", pixels[i], i % 16 == 15 ? '\n' : ' ');
        text += word;
    }
    const std::string path = kandrel::test::DataDir() + "/raster/rotated_bilinear_8888.txt";
    // With the variable set, the file is rewritten first and the comparison below reads the same
    // text back. Such a run records the present output and checks nothing; only a run without it
    // compares.
    if (std::getenv("KANDREL_WRITE_GOLDENS")) kandrel::test::WriteFileBytes(path, text);
    EXPECT_EQ(text, kandrel::test::ReadFileBytes(path));
}

}  // namespace
