#pragma once
#include <cstdint>

namespace Plinth {

// One corner of a triangle handed to a span filler. Every field is signed 16.16: x and y in
// destination pixels, u and v in texels, a/r/g/b as the 0-255 channel shifted left by 16.
struct FillerVertex {
    int32_t x;
    int32_t y;
    int32_t a;
    int32_t r;
    int32_t g;
    int32_t b;
    int32_t u;
    int32_t v;
};

struct FillerTexture {
    const uint32_t* pixels;  // 0xAARRGGBB, row-major, rows of exactly width texels
    int width;
    int pixelCount;  // width * height; bounds every texel read
};

// The blit colour, alpha first.
struct FillerColor {
    int alpha;
    int red;
    int green;
    int blue;
};

// Draws one triangle. Never writes the three records; reads the texture only when textured and
// the colour only when modulating.
using SpanFiller = void (*)(const FillerVertex* vertices, void* pixels, int pitch,
                            const FillerTexture* texture, const FillerColor* color);

enum : int {
    FILLER_SMOOTH = 1,
    FILLER_MODULATE = 2,
    FILLER_VERTEX_COLORS = 4,
    FILLER_BLEND = 8,
    FILLER_TEXTURED = 16,
    FILLER_GROUP_8888 = 0x00,
    FILLER_GROUP_888 = 0x20,
    FILLER_GROUP_565 = 0x40,
    FILLER_GROUP_555 = 0x60,
};

constexpr int kSpanFillerCount = 128;

// Null until InitSpanFillerTable runs; read-only afterwards.
extern SpanFiller gSpanFillerTable[kSpanFillerCount];

// Fills every slot; running it again stores the same values.
void InitSpanFillerTable();

void NullSpanFiller(const FillerVertex* vertices, void* pixels, int pitch, const FillerTexture* texture,
                    const FillerColor* color);

}  // namespace Plinth
