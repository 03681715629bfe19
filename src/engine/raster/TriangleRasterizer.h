#pragma once
#include <cstdint>

namespace Plinth {

// The rasteriser's input vertex: position in destination pixels, texture coordinates as fractions
// of the texture's width and height, packed colour 0xAARRGGBB.
struct ClipVertex {
    float x;
    float y;
    float u;
    float v;
    uint32_t color;
};

constexpr int kClipListSize = 64;

// Vertices that clipping creates live here until the next triangle is clipped. Each thread has
// its own pool, so draws on different threads cannot overwrite each other's vertices.
extern thread_local ClipVertex gClipVertexPool[kClipListSize];
extern thread_local unsigned gClipVertexPoolUsed;

// Clips a triangle to the inclusive lines left..right, top..bottom. Writes a null-terminated
// list of up to 64 pointers and returns its length: 0, or 3 and more.
unsigned ClipTriangle(const ClipVertex* a, const ClipVertex* b, const ClipVertex* c, const ClipVertex** out,
                      float left, float right, float top, float bottom);

// One Sutherland-Hodgman stage each; the input list is null-terminated.
unsigned ClipPolygonLeft(const ClipVertex** out, const ClipVertex* const* in, float x);
unsigned ClipPolygonRight(const ClipVertex** out, const ClipVertex* const* in, float x);
unsigned ClipPolygonTop(const ClipVertex** out, const ClipVertex* const* in, float y);
unsigned ClipPolygonBottom(const ClipVertex** out, const ClipVertex* const* in, float y);

// The point where the edge from the outside vertex a to the inside vertex b crosses the line.
void IntersectVerticalLine(const ClipVertex& a, const ClipVertex& b, ClipVertex& out, float x);
void IntersectHorizontalLine(const ClipVertex& a, const ClipVertex& b, ClipVertex& out, float y);

}  // namespace Plinth
