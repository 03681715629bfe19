#pragma once
// Values and helpers the 3-D renderer shares with its texture cache: the device's texture limits,
// the usable texture formats, the runtime error text and the polygon clipper.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3d/d3d.h"

namespace Plinth {

// Texture formats as bits of the usable-format mask.
enum TextureFormatBit : uint32_t {
    TEXFMT_A8R8G8B8 = 1,
    TEXFMT_A4R4G4B4 = 2,
    TEXFMT_R5G6B5 = 4,
    TEXFMT_PALETTE8 = 8,
};
const char* TextureFormatName(uint32_t format);
// The format bit a pixel format is exactly, or 0.
uint32_t TextureFormatOf(const platform::DDPIXELFORMAT& format);
platform::DDPIXELFORMAT PixelFormatOf(uint32_t format);

// One renderer exists, so its device's limits are process-wide.
struct RendererValues {
    int minTextureWidth = 64;
    int minTextureHeight = 64;
    int maxTextureWidth = 64;
    int maxTextureHeight = 64;
    int maxAspectRatio = 1;
    uint32_t formatMask = 0;
    bool linearFilter = false;  // the filter last set on stage 0
    bool renderTargetFailed = false;
    std::string runtimeError;  // empty while all is well
};
RendererValues& Renderer();

// Writes the registry value that keeps the last runtime error; set by the application.
using RuntimeErrorWriter = void (*)(const std::string& valueName, const std::string& text);
void SetRuntimeErrorWriter(RuntimeErrorWriter writer);

// Records a failed 3-D call as "CALL: NAME"; true when it failed.
bool RecordD3DError(platform::HRESULT hr, const char* call);

// A vertex list that keeps up to 100 vertices inside itself.
class VertexBatch {
public:
    static constexpr int kInline = 100;
    VertexBatch() = default;
    VertexBatch(const VertexBatch&) = delete;
    VertexBatch& operator=(const VertexBatch&) = delete;
    void Add(const platform::D3DTLVERTEX& v);
    void Clear() { mCount = 0; }
    int Count() const { return mCount; }
    int Capacity() const { return mCapacity; }
    bool OnHeap() const { return mHeap != nullptr; }
    platform::D3DTLVERTEX* Data() { return mHeap ? mHeap.get() : mInline; }
    const platform::D3DTLVERTEX* Data() const { return mHeap ? mHeap.get() : mInline; }
    platform::D3DTLVERTEX& operator[](int i) { return Data()[i]; }
    void Swap(VertexBatch& other);

private:
    platform::D3DTLVERTEX mInline[kInline];
    std::unique_ptr<platform::D3DTLVERTEX[]> mHeap;
    int mCount = 0;
    int mCapacity = kInline;
};

// Clips a polygon in place to clipX <= x < clipRight, clipY <= y < clipBottom.
void ClipPolygon(VertexBatch& polygon, float clipX, float clipY, float clipRight, float clipBottom);

// Clips and draws a polygon as a triangle fan when at least 3 vertices are left.
void DrawClippedPolygon(platform::D3DDevice* device, VertexBatch& polygon, float clipX, float clipY,
                        float clipRight, float clipBottom);

}  // namespace Plinth
