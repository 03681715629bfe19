/*
 * Checks how an image is cut into textures, converted, uploaded and drawn, along with the polygon
 * clipping, vertex storage and error text used in drawing. The devices draw into plain arrays, so
 * results can be compared pixel by pixel. A drawing test gives a MemoryImage its pixels, builds a
 * TextureSet on a device, begins a scene, draws and then reads the array. Device limits and the
 * last error sit in one shared RendererValues, which the fixture saves before each of its tests
 * and restores afterwards, so those tests may change the limits freely.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/D3DRender.h"
#include "engine/graphics/Image.h"
#include "engine/raster/TriangleRasterizer.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/TextureSet.h"
#include "engine/util/Matrix.h"

using namespace Plinth;
using namespace platform;

namespace {

// The renderer's values as a device allowing 1..1024 textures and any aspect sets them.
class TextureSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A full copy, taken before `r` starts changing the shared values in place.
        saved = Renderer();
        RendererValues& r = Renderer();
        r.minTextureWidth = r.minTextureHeight = 1;
        r.maxTextureWidth = r.maxTextureHeight = 1024;
        r.maxAspectRatio = 1024;
        r.formatMask = TEXFMT_A8R8G8B8 | TEXFMT_A4R4G4B4 | TEXFMT_R5G6B5 | TEXFMT_PALETTE8;
        // Failed device calls leave their text here, so it has to start empty for the later checks
        // that a draw recorded no error.
        r.runtimeError.clear();
    }
    void TearDown() override { Renderer() = saved; }
    RendererValues saved;
    // Has to be declared before `device`, whose initializer takes this vector's address; members
    // are initialized in declaration order. The vector must not be resized afterwards. The 64 * 4
    // below is the row pitch in bytes.
    std::vector<uint32_t> target = std::vector<uint32_t>(64 * 64, 0);
    D3DDevice device{RenderTarget{target.data(), 64 * 4, 64, 64, TargetFormat::X8R8G8B8}};
};

TEST_F(TextureSetTest, SizeTableRaisesOrSplits) {
    // An entry above the size pads one texture, as 100 does to 128. An entry below it is the width
    // of repeated pieces, with the rest left for a last one: 600 gives 64, so nine pieces and 24
    // pixels over. The limit for padding shows at 192, which is 64 short of 256 and raised, while
    // 191 is 65 short and split.
    const std::pair<int, int> cases[] = {{0, 1},     {1, 1},    {64, 64},   {100, 128}, {300, 256},
                                         {400, 128}, {600, 64}, {640, 512}, {800, 256}, {1000, 1024},
                                         {192, 256}, {191, 128}};  // 64 short of the power: raised
    for (auto [size, want] : cases) EXPECT_EQ(TextureSizeTableEntry(size), want) << size;
}

TEST_F(TextureSetTest, SizeChoiceKeepsToTheDeviceLimits) {
    // ChooseTextureSize changes both arguments in place, so they are set anew before each call.
    int w = 100, h = 100;
    ChooseTextureSize(w, h, false, 0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(128, 128));
    w = 1000, h = 10;
    ChooseTextureSize(w, h, false, 0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(1024, 16));
    w = 300, h = 300;
    // With this flag 300 goes up to 512, where the size table would split it at 256.
    ChooseTextureSize(w, h, false, TEXFLAG_MIN_SUBDIVISION);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(512, 512));

    Renderer().maxTextureWidth = Renderer().maxTextureHeight = 256;
    Renderer().minTextureWidth = Renderer().minTextureHeight = 8;
    Renderer().maxAspectRatio = 2;
    // Width 900 is held to 256. Height 3 would be 8 by the minimum alone, but a ratio of at most 2
    // to 256 requires 128.
    w = 900, h = 3;
    ChooseTextureSize(w, h, true, 0);
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(256, 128));
}

TEST_F(TextureSetTest, A640x480ImageIsTwoPieces) {
    // The right-hand piece is 128 by 512, exactly 4 to 1, so this limit still lets it stay that
    // narrow.
    Renderer().maxAspectRatio = 4;
    TextureSet set;
    set.LayOutPieces(640, 480);
    ASSERT_EQ(set.mAcross, 2);
    ASSERT_EQ(set.mDown, 1);
    EXPECT_EQ(set.PieceAt(0, 0).width, 512);
    EXPECT_EQ(set.PieceAt(0, 0).height, 512);
    EXPECT_EQ(set.PieceAt(1, 0).width, 128);
    EXPECT_EQ(set.PieceAt(1, 0).height, 512);
    // Equal to 640 / 512, the image's width over that of the first piece.
    EXPECT_FLOAT_EQ(set.mScaleX, 1.25f);

    // A second layout replaces the first: pieces left from 640x480 would make the count 3.
    set.LayOutPieces(100, 100);
    EXPECT_EQ(set.mPieces.size(), 1u);
    EXPECT_EQ(set.PieceAt(0, 0).width, 128);
}

TEST_F(TextureSetTest, FormatChoice) {
    // The mask is passed in, so the cases do not depend on the fixture's formatMask. They show the
    // order of choice: a palette format when the image has a palette and the device takes it,
    // otherwise 565 for opaque and 8888 for alpha unless an option prefers another. When the mask
    // lacks the first choice, another allowed format is taken, as 4444 for alpha without 8888.
    const uint32_t all = TEXFMT_A8R8G8B8 | TEXFMT_A4R4G4B4 | TEXFMT_R5G6B5 | TEXFMT_PALETTE8;
    struct Case {
        bool alpha, palette;
        uint32_t options, mask, want;
    } cases[] = {
        {false, false, 0, all, TEXFMT_R5G6B5},
        {false, false, TEXFLAG_PREFER_A8R8G8B8, all, TEXFMT_A8R8G8B8},
        {true, false, 0, all, TEXFMT_A8R8G8B8},
        {true, false, TEXFLAG_PREFER_A4R4G4B4, all, TEXFMT_A4R4G4B4},
        {true, false, 0, TEXFMT_A4R4G4B4 | TEXFMT_R5G6B5, TEXFMT_A4R4G4B4},
        {false, false, 0, TEXFMT_A8R8G8B8, TEXFMT_A8R8G8B8},
        {true, true, 0, all, TEXFMT_PALETTE8},
        {true, true, 0, all & ~TEXFMT_PALETTE8, TEXFMT_A8R8G8B8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTextureFormat(c.alpha, c.palette, c.options, c.mask), c.want)
            << c.alpha << c.palette << " " << c.options << " " << c.mask;
}

TEST_F(TextureSetTest, ReadBackPerFormat) {
    // Each channel has low bits that a narrower format loses. In 565, red 0xF1 keeps its top five
    // bits and returns as 0xF0, green 0xA2 its top six as 0xA0, blue 0x53 its top five as 0x50;
    // alpha is not stored and comes back as 0xFF.
    const uint32_t argb = 0x8CF1A253;
    struct Case {
        uint32_t format, want;
    } cases[] = {
        {TEXFMT_A8R8G8B8, 0x8CF1A253},
        {TEXFMT_A4R4G4B4, 0x88F0A050},  // the alpha nibble is kept, times 17
        {TEXFMT_R5G6B5, 0xFFF0A050},
    };
    for (const Case& c : cases) {
        // Four bytes hold the widest of these texels; the 16-bit formats use the first two.
        uint8_t texels[4] = {};
        ConvertToTexels(c.format, &argb, texels, 1);
        uint32_t back = 0;
        ConvertFromTexels(c.format, texels, nullptr, &back, 1);
        EXPECT_EQ(back, c.want) << TextureFormatName(c.format);
    }
    D3DPalette palette;
    // Entries are red, green, blue, alpha, so alpha moves from last place to the top byte:
    // 0x44112233.
    palette.entries[3] = {0x11, 0x22, 0x33, 0x44};
    const uint8_t index = 3;
    uint32_t back = 0;
    ConvertFromTexels(TEXFMT_PALETTE8, &index, &palette, &back, 1);
    EXPECT_EQ(back, 0x44112233u);
}

TEST_F(TextureSetTest, BuildsUploadsAndRebuildsOnlyOnANewPixelVersion) {
    MemoryImage image(nullptr);
    std::vector<uint32_t> pixels(600 * 3);
    // The largest product, 1799 * 0x010203, stays below 0x08000000, so alpha runs from 0x80 to
    // 0x87. The picture is therefore translucent, which leads to the 8888 format expected below.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0x80000000u | uint32_t(i * 0x010203);
    image.SetPixels(pixels.data(), 600, 3, true);
    TextureSet set;
    ASSERT_TRUE(set.NeedsBuild(image));
    set.Build(&device, &image);
    ASSERT_EQ(set.mFormat, uint32_t(TEXFMT_A8R8G8B8));
    ASSERT_EQ(set.mPieces.size(), 10u);  // nine of 64 and a 24-wide last column
    // The last column's 24 pixels are padded to 32, and the 3 rows to 4.
    EXPECT_EQ(set.PieceAt(9, 0).width, 32);
    EXPECT_EQ(set.PieceAt(0, 0).height, 4);
    EXPECT_FALSE(set.NeedsBuild(image));

    std::vector<uint32_t> back(pixels.size(), 0);
    // ReadBack joins the pieces and drops their padding. The result is exact because 8888 keeps
    // all the bits; a 16-bit format would fail here.
    ASSERT_TRUE(set.ReadBack(back.data()));
    EXPECT_EQ(back, pixels);
    // Past the image the last piece repeats the image's last column, and every piece its last row.
    EXPECT_EQ(set.PieceAt(9, 0).texture->Texel(30, 0), pixels[599]);
    // Column 30 is past the 24 in use and row 3 past the 3 rows, so this texel is padded both ways
    // and repeats the image's bottom right pixel.
    EXPECT_EQ(set.PieceAt(9, 0).texture->Texel(30, 3), pixels[2 * 600 + 599]);
    EXPECT_EQ(set.PieceAt(0, 0).texture->Texel(5, 3), pixels[2 * 600 + 5]);

    // A changed format preference calls for a rebuild even though the pixels are the same. It is
    // taken back below, so the next check rests on the pixel change alone.
    image.mTextureFlags = TEXFLAG_PREFER_A4R4G4B4;
    EXPECT_TRUE(set.NeedsBuild(image));
    image.mTextureFlags = 0;
    image.GetPixels()[0] = 0xFF123456;
    // A write through the pointer cannot be noticed by itself; this call announces it.
    image.NotePixelsChanged();
    EXPECT_TRUE(set.NeedsBuild(image));
    set.Build(&device, &image);
    EXPECT_EQ(set.PieceAt(0, 0).texture->Texel(0, 0), 0xFF123456u);
    // Nine 64x4 pieces and one 32x4, at four bytes a texel, make 9728. The second build replaces
    // the first one's count and does not add to it.
    EXPECT_EQ(set.mTextureBytes, (9 * 64 * 4 + 32 * 4) * 4);
}

// Runs each test body twice: true draws through DrawRect, false through triangles or a transform,
// and both must give the same pixels.
class TextureSetDrawTest : public TextureSetTest, public ::testing::WithParamInterface<bool> {};

// An opaque picture of distinct pixels, kept in 32 bits by the textures.
std::vector<uint32_t> OpaquePicture(MemoryImage& image, int w, int h, uint32_t first, uint32_t step) {
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    // Alpha is forced to 0xFF after the product, which may run past 24 bits. A `first` of 1 keeps
    // the first pixel from being black, so it can be told from a screen pixel that was not drawn.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t((i + first) * step);
    image.SetPixels(pixels.data(), w, h, true);
    // An opaque image would otherwise get 565, whose lost low bits would break the exact
    // comparisons.
    image.mTextureFlags = TEXFLAG_PREFER_A8R8G8B8;
    return pixels;
}

TEST_P(TextureSetDrawTest, AcrossPiecesCopiesPixelsExactly) {
    MemoryImage image(nullptr);
    const std::vector<uint32_t> pixels = OpaquePicture(image, 600, 3, 0, 0x030507);
    std::vector<uint32_t> screen(200 * 8, 0);
    // The fixture's target is 64 wide, too narrow for a draw of 100 columns, so this test has a
    // device of its own.
    D3DDevice wide(RenderTarget{screen.data(), 200 * 4, 200, 8, TargetFormat::X8R8G8B8});
    TextureSet set;
    set.Build(&wide, &image);
    ASSERT_EQ(set.mFormat, uint32_t(TEXFMT_A8R8G8B8));
    ASSERT_EQ(wide.BeginScene(), S_OK);
    if (GetParam()) {
        set.DrawRect(&wide, 5, 2, Rect(50, 0, 100, 3), 0xFFFFFFFF);  // crosses pieces 0, 1 and 2
    } else {
        // The same picture as two triangles, cut at the piece edges in texture space.
        const float l = 4.5f, t = 1.5f, r = 104.5f, b = 4.5f;
        // Texture coordinates are fractions of the whole image, not of a piece: columns 50 to 149
        // of 600. Pixel centres lie on whole numbers, so the edges 4.5 and 104.5 cover pixels 5 to
        // 104, just as the rectangle draw at x = 5 does.
        const float u0 = 50 / 600.0f, u1 = 150 / 600.0f, v1 = 1.0f;
        TriVertexTriangle tris[2];
        tris[0].v[0] = {l, t, u0, 0, 0};
        tris[0].v[1] = {l, b, u0, v1, 0};
        tris[0].v[2] = {r, t, u1, 0, 0};
        tris[1].v[0] = {r, t, u1, 0, 0};
        tris[1].v[1] = {l, b, u0, v1, 0};
        tris[1].v[2] = {r, b, u1, v1, 0};
        set.DrawTriangles(&wide, tris, 2, 0xFFFFFFFF, 0, 0);
    }
    EXPECT_EQ(Renderer().runtimeError, "");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 5 && x < 105 && y >= 2 && y < 5;
            // The top byte is masked off because the target format gives it no meaning. Pixels
            // outside the rectangle must still be 0, which catches a draw that spills over.
            const uint32_t want = inside ? pixels[size_t(y - 2) * 600 + (x - 5 + 50)] & 0xFFFFFF : 0;
            ASSERT_EQ(screen[size_t(y) * 200 + x] & 0xFFFFFF, want) << x << "," << y;
        }
}

// A source rectangle reaching outside the image draws the part inside, where it would have been;
// the pieces are never looked up beyond the image.
TEST_P(TextureSetDrawTest, SourceOutsideTheImageDrawsThePartInside) {
    MemoryImage image(nullptr);
    const std::vector<uint32_t> pixels = OpaquePicture(image, 4, 4, 1, 0x0A0B0C);
    std::vector<uint32_t> screen(16 * 16, 0);
    D3DDevice small(RenderTarget{screen.data(), 16 * 4, 16, 16, TargetFormat::X8R8G8B8});
    TextureSet set;
    set.Build(&small, &image);
    ASSERT_EQ(small.BeginScene(), S_OK);
    // The image's first pixel is 2 columns and 3 rows into this source, so a draw at (5, 4) puts
    // it at (7, 7), and the 4x4 picture covers 7 to 10 both ways.
    const Rect source(-2, -3, 4000, 4000);
    if (GetParam()) {
        set.DrawRect(&small, 5, 4, source, 0xFFFFFFFF);
    } else {
        Matrix3x3 m;
        m.Translate(5, 4);
        set.DrawTransformed(&small, m, source, 0xFFFFFFFF, nullptr, 0, 0, false);
    }
    // Drawn at (0, 0), away from the picture, so a stray pixel would fail the check for 0 below.
    set.DrawRect(&small, 0, 0, Rect(4000, 0, 4, 4), 0xFFFFFFFF);  // wholly outside: nothing
    EXPECT_EQ(Renderer().runtimeError, "");
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const bool inside = x >= 7 && x < 11 && y >= 7 && y < 11;
            const uint32_t want = inside ? pixels[size_t(y - 7) * 4 + size_t(x - 7)] & 0xFFFFFF : 0;
            ASSERT_EQ(screen[size_t(y) * 16 + x] & 0xFFFFFF, want) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(RectAndTriangles, TextureSetDrawTest, ::testing::Bool());

// Triangles reaching into the last, narrower column of pieces take their texels from its own scale.
TEST_F(TextureSetTest, TrianglesIntoTheLastColumnOfPiecesCopyPixelsExactly) {
    MemoryImage image(nullptr);
    std::vector<uint32_t> pixels(600 * 3);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i * 0x030507);
    image.SetPixels(pixels.data(), 600, 3, true);
    image.mTextureFlags = TEXFLAG_PREFER_A8R8G8B8;
    std::vector<uint32_t> screen(200 * 8, 0);
    D3DDevice wide(RenderTarget{screen.data(), 200 * 4, 200, 8, TargetFormat::X8R8G8B8});
    TextureSet set;
    set.Build(&wide, &image);
    ASSERT_EQ(wide.BeginScene(), S_OK);
    const float l = 4.5f, t = 1.5f, r = 104.5f, b = 4.5f;
    // Cut at every 64 columns, 490 to 589 starts in piece 7, crosses piece 8 and ends in piece 9,
    // which holds 24 columns in a 32-wide texture. Column 588 is texel 12 of 32 there; scaled as
    // in a 64-wide piece it would come from the wrong place.
    const float u0 = 490 / 600.0f, u1 = 590 / 600.0f, v1 = 1.0f;  // from the second piece into the third
    TriVertexTriangle tris[2];
    tris[0].v[0] = {l, t, u0, 0, 0};
    tris[0].v[1] = {l, b, u0, v1, 0};
    tris[0].v[2] = {r, t, u1, 0, 0};
    tris[1].v[0] = {r, t, u1, 0, 0};
    tris[1].v[1] = {l, b, u0, v1, 0};
    tris[1].v[2] = {r, b, u1, v1, 0};
    set.DrawTriangles(&wide, tris, 2, 0xFFFFFFFF, 0, 0);
    EXPECT_EQ(Renderer().runtimeError, "");
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool inside = x >= 5 && x < 105 && y >= 2 && y < 5;
            const uint32_t want = inside ? pixels[size_t(y - 2) * 600 + (x - 5 + 490)] & 0xFFFFFF : 0;
            ASSERT_EQ(screen[size_t(y) * 200 + x] & 0xFFFFFF, want) << x << "," << y;
        }
}

// A centred transformed draw puts the source's middle pixel on (x, y): with the identity, an exact
// copy, also for odd sizes.
TEST_F(TextureSetTest, ACentredIdentityDrawIsAnExactCopy) {
    // An odd and an even size, because halving 3 leaves a remainder that could shift the copy by
    // half a pixel.
    for (int size : {3, 4}) {
        MemoryImage image(nullptr);
        std::vector<uint32_t> pixels(size_t(size * size));
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t((i + 1) * 0x0F0D0B);
        image.SetPixels(pixels.data(), size, size, true);
        image.mTextureFlags = TEXFLAG_PREFER_A8R8G8B8;
        // Both rounds draw on the fixture's one target, so pixels of the first would otherwise
        // remain in the second.
        std::fill(target.begin(), target.end(), 0u);
        TextureSet set;
        set.Build(&device, &image);
        ASSERT_EQ(device.BeginScene(), S_OK);
        Matrix3x3 identity;
        set.DrawTransformed(&device, identity, Rect(0, 0, size, size), 0xFFFFFFFF, nullptr, 10, 10, true);
        // The device is used again in the next round, so the scene must be closed before
        // BeginScene is called again.
        ASSERT_EQ(device.EndScene(), S_OK);
        const int first = 10 - size / 2;  // 9 for 3 pixels, 8 for 4
        for (int y = 6; y < 14; ++y)
            for (int x = 6; x < 14; ++x) {
                const bool inside = x >= first && x < first + size && y >= first && y < first + size;
                const uint32_t want =
                    inside ? pixels[size_t((y - first) * size + (x - first))] & 0xFFFFFF : 0;
                ASSERT_EQ(target[size_t(y) * 64 + size_t(x)] & 0xFFFFFF, want)
                    << size << ": " << x << "," << y;
            }
    }
}

}  // namespace

// The box is 0 to 10 both ways, edges included. A corner cut off adds a vertex: the triangle's
// long side crosses at (0, 3) and (3, 0), its other two at (0, 5) and (5, 0), and with (5, 5) that
// makes five. The covering square shrinks to the box's own four corners.
TEST(PolygonClipper, ClipTable) {
    struct Case {
        const char* name;
        std::vector<std::pair<float, float>> in;
        int wantCount;
    } cases[] = {
        {"inside", {{1, 1}, {1, 5}, {5, 5}, {5, 1}}, 4},
        {"outside", {{20, 20}, {20, 25}, {25, 25}, {25, 20}}, 0},
        {"across the left", {{-5, 2}, {-5, 4}, {5, 4}, {5, 2}}, 4},
        {"over a corner", {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}, 4},
        {"covering", {{-5, -5}, {-5, 15}, {15, 15}, {15, -5}}, 4},
        {"triangle across a corner", {{-2, 5}, {5, -2}, {5, 5}}, 5},
        {"a single point", {{3, 3}}, 1},
    };
    for (const Case& c : cases) {
        VertexBatch polygon;
        for (auto [x, y] : c.in) polygon.Add({x, y, 0, 1, 0xFF000000, 0, 0, 0});
        ClipPolygon(polygon, 0, 0, 10, 10);
        EXPECT_EQ(polygon.Count(), c.wantCount) << c.name;
        for (int i = 0; i < polygon.Count(); ++i) {
            EXPECT_GE(polygon[i].sx, 0) << c.name;
            EXPECT_LE(polygon[i].sx, 10) << c.name;
            EXPECT_GE(polygon[i].sy, 0) << c.name;
            EXPECT_LE(polygon[i].sy, 10) << c.name;
        }
    }
}

TEST(PolygonClipper, InterpolatesTextureAndTruncatesColour) {
    VertexBatch polygon;
    polygon.Add({-10, 0, 0.5f, 1, 0xFF000000, 7, 0, 0});
    polygon.Add({10, 0, 0.5f, 1, 0x00FF0A01, 0, 1, 0});
    polygon.Add({10, 10, 0.5f, 1, 0x00FF0A01, 0, 1, 1});
    // Only the left limit cuts, as the others lie well outside the triangle.
    ClipPolygon(polygon, 0, -100, 100, 100);
    ASSERT_EQ(polygon.Count(), 4);
    // The edge from the last vertex back to the first leaves, so the intersection comes first.
    const D3DTLVERTEX& cut = polygon[0];
    EXPECT_FLOAT_EQ(cut.sx, 0);
    EXPECT_FLOAT_EQ(cut.tu, 0.5f);
    EXPECT_FLOAT_EQ(cut.tv, 0.5f);
    // Halfway between 0x00FF0A01 and 0xFF000000: alpha and red are 127.5 and become 0x7F, green 10
    // becomes 5, and blue 0.5 becomes 0.
    EXPECT_EQ(cut.color, 0x7F7F0500u);  // each channel truncated
    // Specular is copied, not blended. This edge starts at the last vertex, which has 0; the 7
    // belongs to its other end.
    EXPECT_EQ(cut.specular, 0u);        // from the edge's first vertex
}

// The batch holds 100 vertices in itself; the next one moves them to the heap with room for 200.
// Reading 57 and 100 back shows that the old vertices came along and the new one was stored.
TEST(VertexBatch, GrowsOntoTheHeapPast100) {
    VertexBatch batch;
    for (int i = 0; i < 100; ++i) batch.Add({float(i), 0, 0, 1, 0, 0, 0, 0});
    EXPECT_FALSE(batch.OnHeap());
    batch.Add({100, 0, 0, 1, 0, 0, 0, 0});
    EXPECT_TRUE(batch.OnHeap());
    EXPECT_EQ(batch.Capacity(), 200);
    EXPECT_EQ(batch[57].sx, 57.0f);
    EXPECT_EQ(batch[100].sx, 100.0f);
}

// The result is true for a failure, so callers can test it directly; success leaves the text
// alone. This test has no fixture to restore the shared error text, so it clears it before and
// after.
TEST(RecordD3DError, NamesTheCallAndTheCode) {
    Renderer().runtimeError.clear();
    EXPECT_FALSE(RecordD3DError(S_OK, "DrawPrimitive (Rect)"));
    EXPECT_TRUE(Renderer().runtimeError.empty());
    EXPECT_TRUE(RecordD3DError(DDERR_SURFACELOST, "DrawPrimitive (Rect)"));
    EXPECT_EQ(Renderer().runtimeError, "DrawPrimitive (Rect): DDERR_SURFACELOST");
    Renderer().runtimeError.clear();
}
