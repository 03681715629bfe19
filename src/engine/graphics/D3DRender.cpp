/*
 * Holds the renderer's shared state and clips polygons on the CPU. Failed calls pass through
 * RecordD3DError, which keeps the latest text in Renderer() and hands it to the installed writer.
 * Clipping passes the vertices through one bound at a time, swapping roles between two batches.
 */
#include "engine/graphics/D3DRender.h"

#include <algorithm>
#include <cstring>

#include "engine/util/DirectXResults.h"

namespace Plinth {

using namespace platform;

namespace {
RuntimeErrorWriter gRuntimeErrorWriter = nullptr;
}

const char* TextureFormatName(uint32_t format) {
    switch (format) {
        case TEXFMT_A8R8G8B8: return "A8R8G8B8";
        case TEXFMT_A4R4G4B4: return "A4R4G4B4";
        case TEXFMT_R5G6B5: return "R5G6B5";
        case TEXFMT_PALETTE8: return "Palette8";
        // Also reached by 0 and by masks of several bits.
        default: return "";
    }
}

uint32_t TextureFormatOf(const DDPIXELFORMAT& format) {
    switch (TexelFormatOf(format)) {
        case TexelFormat::A8R8G8B8: return TEXFMT_A8R8G8B8;
        case TexelFormat::A4R4G4B4: return TEXFMT_A4R4G4B4;
        case TexelFormat::R5G6B5: return TEXFMT_R5G6B5;
        case TexelFormat::P8: return TEXFMT_PALETTE8;
        case TexelFormat::None: break;
    }
    return 0;
}

DDPIXELFORMAT PixelFormatOf(uint32_t format) {
    switch (format) {
        case TEXFMT_A4R4G4B4: return PixelFormatA4R4G4B4();
        case TEXFMT_R5G6B5: return PixelFormatR5G6B5();
        case TEXFMT_PALETTE8: return PixelFormatP8();
        // Unknown values, 0 included, fall back to the 32-bit format.
        default: return PixelFormatA8R8G8B8();
    }
}

RendererValues& Renderer() {
    static RendererValues values;
    return values;
}

void SetRuntimeErrorWriter(RuntimeErrorWriter writer) { gRuntimeErrorWriter = writer; }

// Success leaves an earlier error in place; a new failure replaces it.
bool RecordD3DError(HRESULT hr, const char* call) {
    if (!FAILED(hr)) return false;
    std::string text = std::string(call ? call : "") + ": " + DirectXErrorName(hr);
    Renderer().runtimeError = text;
    if (gRuntimeErrorWriter) gRuntimeErrorWriter("Test3D\\RuntimeError", text);
    return true;
}

void VertexBatch::Add(const D3DTLVERTEX& v) {
    if (mCount == mCapacity) {
        auto grown = std::make_unique<D3DTLVERTEX[]>(size_t(mCapacity) * 2);
        // Data() still yields the old storage here, so the copy must precede the move into mHeap.
        // Capacity goes 100, 200, 400.
        std::memcpy(grown.get(), Data(), sizeof(D3DTLVERTEX) * size_t(mCount));
        mHeap = std::move(grown);
        mCapacity *= 2;
    }
    Data()[mCount++] = v;
}

void VertexBatch::Swap(VertexBatch& other) {
    std::swap(mHeap, other.mHeap);
    std::swap(mCount, other.mCount);
    std::swap(mCapacity, other.mCapacity);
    // Batches not on the heap keep their vertices in the array, so it must be swapped too.
    std::swap(mInline, other.mInline);
}

namespace {

// The point at fraction t of the way from a to b.
D3DTLVERTEX Intersect(const D3DTLVERTEX& a, const D3DTLVERTEX& b, float t) {
    D3DTLVERTEX out = a;  // z, rhw and specular from the first vertex
    out.sx = a.sx + t * (b.sx - a.sx);
    out.sy = a.sy + t * (b.sy - a.sy);
    out.tu = a.tu + t * (b.tu - a.tu);
    out.tv = a.tv + t * (b.tv - a.tv);
    uint32_t color = 0;
    for (int s = 0; s < 32; s += 8) {
        const int first = int((a.color >> s) & 0xFF), second = int((b.color >> s) & 0xFF);
        // Truncates: from 0 to 255 at t = 0.5 gives 127.
        const int c = int(float(first) + t * float(second - first));
        color |= uint32_t(std::clamp(c, 0, 255)) << s;
    }
    out.color = color;
    return out;
}

// One bound: axis 0 is x, 1 is y; keep >= limit when low, else < limit.
void ClipBound(VertexBatch& in, VertexBatch& out, int axis, float limit, bool low) {
    out.Clear();
    const int n = in.Count();
    if (n < 2) {
        // Too few vertices to form an edge, so they pass on unclipped.
        out.Swap(in);
        return;
    }
    auto coord = [axis](const D3DTLVERTEX& v) { return axis == 0 ? v.sx : v.sy; };
    auto inside = [&](const D3DTLVERTEX& v) { return low ? coord(v) >= limit : coord(v) < limit; };
    for (int i = 0; i < n; ++i) {
        // For i = 0 this is the last vertex, which closes the outline.
        const D3DTLVERTEX& a = in[(i + n - 1) % n];
        const D3DTLVERTEX& b = in[i];
        const bool ia = inside(a), ib = inside(b);
        // Differing sides imply differing coordinates, so the divisor is not 0. From x = 4 to 16
        // with limit 10, t is 0.5. Adding the crossing before b keeps the vertex order.
        if (ia != ib) out.Add(Intersect(a, b, (limit - coord(a)) / (coord(b) - coord(a))));
        if (ib) out.Add(b);
    }
}

}  // namespace

void ClipPolygon(VertexBatch& polygon, float clipX, float clipY, float clipRight, float clipBottom) {
    // Four passes, an even number, leave the result in polygon.
    VertexBatch scratch;
    ClipBound(polygon, scratch, 0, clipX, true);
    ClipBound(scratch, polygon, 1, clipY, true);
    ClipBound(polygon, scratch, 0, clipRight, false);
    ClipBound(scratch, polygon, 1, clipBottom, false);
}

void DrawClippedPolygon(D3DDevice* device, VertexBatch& polygon, float clipX, float clipY, float clipRight,
                        float clipBottom) {
    // The caller's batch is overwritten; a polygon wholly outside ends up empty and is not drawn.
    ClipPolygon(polygon, clipX, clipY, clipRight, clipBottom);
    if (polygon.Count() >= 3)
        RecordD3DError(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX_ALL, polygon.Data(),
                                             uint32_t(polygon.Count()), 0),
                       "DrawPrimitive (Tri) 2");
}

}  // namespace Plinth
