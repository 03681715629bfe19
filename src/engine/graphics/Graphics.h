#pragma once
#include <cstdint>
#include <list>
#include <string>

#include "engine/graphics/Color.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Rect.h"

namespace Plinth {

class AffineTransform;
class Font;
class Matrix3x3;

// The state a Graphics saves and restores.
class GraphicsState {
public:
    Image* mDestImage = nullptr;
    float mTransX = 0;
    float mTransY = 0;
    Rect mClipRect;  // destination pixels, translation already applied
    Color mColor;
    Font* mFont = nullptr;
    int mDrawMode = DRAWMODE_NORMAL;
    // When set, images are drawn with the current colour as a multiplier.
    bool mTintImages = false;
    // Nearest-pixel stretching.
    bool mQuickStretch = false;
    // Text drawing interprets ^RRGGBB^ colour codes.
    bool mColourCodes = true;
    // Bilinear filtering for matrix blits.
    bool mSmoothTransforms = false;
};

// Justification codes of the text operations; any other value is left-aligned.
enum Justification { JUSTIFY_CENTER = 0, JUSTIFY_RIGHT = 1, JUSTIFY_LEFT = -1 };

// The drawing context: translates and clips, then hands the work to the destination image.
class Graphics : public GraphicsState {
public:
    // A null image selects a process-wide empty image, so nothing is ever drawn.
    explicit Graphics(Image* destination = nullptr);
    // Copies the state; the saved states stay with the original.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    Graphics* Clone() const;

    void SaveState();
    void RestoreState();
    size_t SavedStateCount() const { return mStateStack.size(); }

    Font* GetFont() const { return mFont; }
    void SetFont(Font* font) { mFont = font; }
    const Color& GetColor() const { return mColor; }
    void SetColor(const Color& color) { mColor = color; }
    int GetDrawMode() const { return mDrawMode; }
    void SetDrawMode(int mode) { mDrawMode = mode; }
    bool GetTintImages() const { return mTintImages; }
    void SetTintImages(bool on) { mTintImages = on; }
    bool GetQuickStretch() const { return mQuickStretch; }
    void SetQuickStretch(bool on) { mQuickStretch = on; }
    bool GetSmoothTransforms() const { return mSmoothTransforms; }
    void SetSmoothTransforms(bool on) { mSmoothTransforms = on; }

    void MoveOrigin(int dx, int dy);
    // The clip only shrinks; RestoreState or a copy is the way back.
    void ClipTo(int x, int y, int w, int h);
    void ClipTo(const Rect& r) { ClipTo(r.mX, r.mY, r.mWidth, r.mHeight); }

    void FillRect(int x, int y, int w, int h);
    void FillRect(const Rect& r) { FillRect(r.mX, r.mY, r.mWidth, r.mHeight); }
    // An outline covering w + 1 by h + 1 pixels.
    void DrawRect(int x, int y, int w, int h);
    void DrawRect(const Rect& r) { DrawRect(r.mX, r.mY, r.mWidth, r.mHeight); }

    void DrawImageAt(Image* image, int x, int y);
    void DrawImageAt(Image* image, int x, int y, const Rect& source);
    void DrawImageAtF(Image* image, float x, float y);
    void DrawImageAtF(Image* image, float x, float y, const Rect& source);
    void DrawImageStretched(Image* image, int x, int y, int w, int h);
    void DrawImageStretched(Image* image, const Rect& dest, const Rect& source);
    // angle in radians; (cx, cy) the centre of rotation relative to the source's top-left.
    void DrawImageRotated(Image* image, float x, float y, double angle, float cx, float cy);
    void DrawImageRotated(Image* image, float x, float y, double angle, float cx, float cy,
                          const Rect& source);
    void DrawImageRotated(Image* image, int x, int y, double angle, int cx, int cy);
    void DrawImageRotated(Image* image, int x, int y, double angle, int cx, int cy, const Rect& source);
    void DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& source, float x, float y);
    // The source centred on the transform's origin, offset by (x, y); simple transforms go to
    // the plain, rotated and stretched blits, full matrices to the matrix blit.
    void DrawImageTransformed(Image* image, const AffineTransform& transform, float x, float y);
    void DrawImageTransformed(Image* image, const AffineTransform& transform, const Rect& source, float x,
                              float y);
    // Nine-piece box: corners kept, edges and centre tiled.
    void DrawImageFramed(const Rect& source, const Rect& dest, Image* image);
    void DrawImageFramed(const Rect& dest, Image* image);

    void DrawText(const std::string& text, int x, int y);
    // Draws (or only measures) text[start, start + length) with ^RRGGBB^ colour codes; returns
    // the width in pixels. A negative length runs to the end.
    int DrawColourCodedText(const std::string& text, int x, int y, int width, int justification,
                            bool draw = true, int start = 0, int length = -1);
    // Word-wrapped paragraph; a line spacing of -1 is the font's own. Returns the height.
    int DrawWrappedText(const Rect& rect, const std::string& text, int lineSpacing, int justification,
                        int* widestLine = nullptr);
    int MeasureWrappedTextHeight(int width, const std::string& text, int lineSpacing,
                                 int* widestLine = nullptr);

    // The image a null destination stands for.
    static Image* EmptyImage();

private:
    int TransX(int x) const { return PixelOf(float(x) + mTransX); }
    int TransY(int y) const { return PixelOf(float(y) + mTransY); }
    // Truncates toward zero; a position beyond the int range stays at its end (near INT_MAX a
    // float already rounds past it).
    static int PixelOf(float v) {
        if (v >= 2147483648.0f) return INT32_MAX;
        if (v > -2147483648.0f) return int(v);
        return v == v ? INT32_MIN : 0;
    }
    const Color& ImageTint() const { return mTintImages ? mColor : Color::White; }

    std::list<GraphicsState> mStateStack;
};

}  // namespace Plinth
