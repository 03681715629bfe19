#pragma once
#include <cstdint>
#include <vector>

#include "engine/graphics/Color.h"
#include "engine/graphics/Rect.h"
#include "engine/raster/TriangleRasterizer.h"

namespace Plinth {

class Matrix3x3;

// How the cels of an image play as an animation.
class CelAnimation {
public:
    enum Kind { None = 0, Once = 1, PingPong = 2, Loop = 3 };

    int mKind = None;
    int mFrameDelay = 1;
    int mFrameCount = 1;
    std::vector<int> mPerFrameDelay;
    std::vector<int> mFrameMap;
    int mTotalTime = 0;

    // Completes the description once the cel count is known.
    void Prepare(int cels, int beginDelay, int endDelay);
};

struct IntPoint {
    int x = 0;
    int y = 0;
};

// One row piece of a filled shape.
struct Span {
    int y = 0;
    int x = 0;
    int width = 0;
};

// Three textured vertices: position in destination pixels, u and v as fractions of the source's
// size, packed colour 0xAARRGGBB.
struct TriVertexTriangle {
    ClipVertex v[3];
};

enum DrawMode { DRAWMODE_NORMAL = 0, DRAWMODE_ADDITIVE = 1 };

// The abstract picture: a size, a cel layout and the drawing operations it answers as a
// destination. The base draws nothing.
class Image {
public:
    int mWidth = 0;
    int mHeight = 0;
    int mCelRows = 1;
    int mCelColumns = 1;
    CelAnimation* mAnimation = nullptr;

    Image() = default;
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    int CelWidth() const { return mWidth / mCelColumns; }
    int CelHeight() const { return mHeight / mCelRows; }

    void CopyCelLayoutFrom(const Image& other);

    virtual bool FillPolygonAccelerated(const IntPoint* points, int count, const Rect& clip,
                                        const Color& color, int mode, int tx, int ty);
    virtual void FillRect(const Rect& rect, const Color& color, int mode);
    virtual void DrawRectOutline(const Rect& rect, const Color& color, int mode);
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode);
    virtual void FillSpans(const Span* spans, int count, const Color& color, int mode);
    virtual void Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int mode);
    virtual void BlitF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                       const Color& color, int mode);
    virtual void BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                             const Color& color, int mode, double angle, float centerX, float centerY);
    virtual void BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                               const Color& color, int mode, bool quick);
    virtual void BlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                            const Color& color, int mode, const Rect& sourceRect, bool smooth);
    virtual void BlitTriangles(Image* source, const TriVertexTriangle* triangles, int count, const Rect& clip,
                               const Color& color, int mode, float tx, float ty, bool smooth);
    virtual void BlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                              int mode);
    virtual void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect,
                                       const Rect& clip, const Color& color, int mode, bool quick);
};

}  // namespace Plinth
