/*
 * Takes drawing calls in local coordinates, adds the origin offset and passes them to the
 * destination image with the current colour or tint and draw mode. Fills and plain blits are cut
 * to the clip here, while fractional, stretched, rotated and matrix blits hand the clip on with
 * the call. Text goes to the font untranslated: wrapped text is laid out in lines, each drawn as
 * colour-coded text, which in turn is split into single-colour runs. The image and font are
 * borrowed pointers and must outlive their use here.
 */
#include "engine/graphics/Graphics.h"

#include <algorithm>

#include "engine/graphics/Font.h"
#include "engine/util/Matrix.h"

namespace Plinth {

// Built on first use and shared by every Graphics without a destination. Its size is 0 by 0 and
// nobody may delete it.
Image* Graphics::EmptyImage() {
    static Image empty;
    return &empty;
}

// The clip starts as the whole destination, and ClipTo can only cut it down from there.
Graphics::Graphics(Image* destination) {
    mDestImage = destination ? destination : EmptyImage();
    mClipRect = Rect(0, 0, mDestImage->mWidth, mDestImage->mHeight);
}

Graphics::Graphics(const Graphics& other) : GraphicsState(other) {}

Graphics::~Graphics() = default;

// The caller owns the new object. Its stack of saved states starts empty, so RestoreState on the
// clone cannot undo a SaveState made on the original.
Graphics* Graphics::Clone() const { return new Graphics(*this); }

// Only the GraphicsState part of this object is stored; the stack itself is not copied into its
// own entries.
void Graphics::SaveState() { mStateStack.push_back(*this); }

// Without a matching SaveState this does nothing. The cast limits the assignment to the state
// members, leaving the stack intact for the pop that follows.
void Graphics::RestoreState() {
    if (mStateStack.empty()) return;
    static_cast<GraphicsState&>(*this) = mStateStack.back();
    mStateStack.pop_back();
}

void Graphics::MoveOrigin(int dx, int dy) {
    mTransX += float(dx);
    mTransY += float(dy);
}

// The new rectangle is translated before it is stored, so a later MoveOrigin does not shift a clip
// already set.
void Graphics::ClipTo(int x, int y, int w, int h) {
    mClipRect = mClipRect.Intersection(Rect(TransX(x), TransY(y), w, h));
}

void Graphics::FillRect(int x, int y, int w, int h) {
    if (mColor.mAlpha == 0) return;
    Rect r = Rect(TransX(x), TransY(y), w, h).Intersection(mClipRect);
    mDestImage->FillRect(r, mColor, mDrawMode);
}

void Graphics::DrawRect(int x, int y, int w, int h) {
    if (mColor.mAlpha == 0) return;
    // Width and height grow by one because the outline includes its far edges: w = 4 and h = 3
    // touch 5 by 4 pixels.
    Rect outer(TransX(x), TransY(y), w + 1, h + 1);
    // The image's outline call takes no clip, so it is used only when the whole outline lies
    // inside. Otherwise four fills are clipped one by one.
    if (outer.Intersection(mClipRect) == outer) {
        mDestImage->DrawRectOutline(Rect(outer.mX, outer.mY, w, h), mColor, mDrawMode);
        return;
    }
    FillRect(x, y, w + 1, 1);
    FillRect(x, y + h, w + 1, 1);
    // The sides leave out the top and bottom rows, so a translucent colour is not laid twice on
    // the corners. With h = 3 they cover the two rows between.
    FillRect(x, y + 1, 1, h - 1);
    FillRect(x + w, y + 1, 1, h - 1);
}

void Graphics::DrawImageAt(Image* image, int x, int y) {
    if (!image) return;
    int tx = TransX(x), ty = TransY(y);
    Rect d = Rect(tx, ty, image->mWidth, image->mHeight).Intersection(mClipRect);
    if (d.mWidth < 1 || d.mHeight < 1) return;
    // Blit takes no clip, so the source rectangle is moved by as much as the clip cut off. An
    // image at 5 under a clip starting at 8 is read from its column 3.
    mDestImage->Blit(image, d.mX, d.mY, Rect(d.mX - tx, d.mY - ty, d.mWidth, d.mHeight), ImageTint(),
                     mDrawMode);
}

void Graphics::DrawImageAt(Image* image, int x, int y, const Rect& s) {
    if (!image) return;
    // The near edges count too: a negative origin would read before the pixels.
    if (s.mX < 0 || s.mY < 0 || s.mX + s.mWidth > image->mWidth || s.mY + s.mHeight > image->mHeight) return;
    int tx = TransX(x), ty = TransY(y);
    Rect d = Rect(tx, ty, s.mWidth, s.mHeight).Intersection(mClipRect);
    if (d.mWidth < 1 || d.mHeight < 1) return;
    // The cut is added to the source's own origin: a source starting at 10 with 3 columns clipped
    // away is read from column 13.
    mDestImage->Blit(image, d.mX, d.mY, Rect(s.mX + d.mX - tx, s.mY + d.mY - ty, d.mWidth, d.mHeight),
                     ImageTint(), mDrawMode);
}

void Graphics::DrawImageAtF(Image* image, float x, float y) {
    if (!image) return;
    DrawImageAtF(image, x, y, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImageAtF(Image* image, float x, float y, const Rect& source) {
    if (!image) return;
    mDestImage->BlitF(image, x + mTransX, y + mTransY, source, mClipRect, ImageTint(), mDrawMode);
}

void Graphics::DrawImageStretched(Image* image, int x, int y, int w, int h) {
    if (!image) return;
    // The full destination goes along with the clip instead of being cut here, since cutting it
    // alone would change the scale between source and destination.
    mDestImage->BlitStretched(image, Rect(TransX(x), TransY(y), w, h),
                              Rect(0, 0, image->mWidth, image->mHeight), mClipRect, ImageTint(), mDrawMode,
                              mQuickStretch);
}

void Graphics::DrawImageStretched(Image* image, const Rect& dest, const Rect& source) {
    if (!image) return;
    mDestImage->BlitStretched(image, Rect(TransX(dest.mX), TransY(dest.mY), dest.mWidth, dest.mHeight),
                              source, mClipRect, ImageTint(), mDrawMode, mQuickStretch);
}

void Graphics::DrawImageRotated(Image* image, float x, float y, double angle, float cx, float cy) {
    if (!image) return;
    DrawImageRotated(image, x, y, angle, cx, cy, Rect(0, 0, image->mWidth, image->mHeight));
}

void Graphics::DrawImageRotated(Image* image, float x, float y, double angle, float cx, float cy,
                                const Rect& source) {
    if (!image) return;
    mDestImage->BlitRotated(image, x + mTransX, y + mTransY, source, mClipRect, ImageTint(), mDrawMode, angle,
                            cx, cy);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int cx, int cy) {
    DrawImageRotated(image, float(x), float(y), angle, float(cx), float(cy));
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int cx, int cy,
                                const Rect& source) {
    DrawImageRotated(image, float(x), float(y), angle, float(cx), float(cy), source);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3x3& matrix, const Rect& source, float x, float y) {
    if (!image) return;
    mDestImage->BlitMatrix(image, x + mTransX, y + mTransY, matrix, mClipRect, ImageTint(), mDrawMode, source,
                           mSmoothTransforms);
}

void Graphics::DrawImageTransformed(Image* image, const AffineTransform& transform, float x, float y) {
    if (!image) return;
    DrawImageTransformed(image, transform, Rect(0, 0, image->mWidth, image->mHeight), x, y);
}

// Picks one blit by the transform's flags, testing the full matrix first, then rotation, then
// scale. Apart from the matrix case, the position is worked out from half the source size, so that
// the source is centred and not hung from its top-left corner.
void Graphics::DrawImageTransformed(Image* image, const AffineTransform& t, const Rect& source, float x,
                                    float y) {
    if (!image) return;
    const float hw = float(source.mWidth) * 0.5f, hh = float(source.mHeight) * 0.5f;
    if (t.fullMatrix) {
        AffineTransform built = t;
        DrawImageMatrix(image, built.GetMatrix(), source, x, y);
    } else if (t.hasRotation) {
        // The pivot is the source's centre moved back by the pre-translation, and the image is
        // placed so that the pivot lands on the post-translation. A 32-pixel source with no
        // pre-translation has its pivot at 16; with x + post = 100 it is placed at int(84.5) = 84.
        const float cx = hw - t.preTranslation.x, cy = hh - t.preTranslation.y;
        const float px = x + t.postTranslation.x - cx + 0.5f;
        const float py = y + t.postTranslation.y - cy + 0.5f;
        DrawImageRotated(image, int(px), int(py), double(t.rotation), int(cx), int(cy), source);
    } else if (t.hasScale) {
        // These are half the scaled size: a 32-pixel width at scale 2 gives sw = 32, so the image
        // starts 32 pixels left of the centre and is 64 wide.
        const float sw = hw * t.scale.x, sh = hh * t.scale.y;
        DrawImageStretched(image,
                           Rect(int(x + t.postTranslation.x - sw), int(y + t.postTranslation.y - sh),
                                int(2 * sw), int(2 * sh)),
                           source);
    } else {
        // Adding 0.5 before the cast rounds to the nearest pixel for positions from zero up; the
        // cast truncates toward zero.
        const float px = t.postTranslation.x + t.preTranslation.x + x - hw + 0.5f;
        const float py = t.postTranslation.y + t.preTranslation.y + y - hh + 0.5f;
        DrawImageAt(image, int(px), int(py), source);
    }
}

void Graphics::DrawImageFramed(const Rect& dest, Image* image) {
    if (!image) return;
    DrawImageFramed(Rect(0, 0, image->mWidth, image->mHeight), dest, image);
}

void Graphics::DrawImageFramed(const Rect& s, const Rect& d, Image* image) {
    // A source at least one pixel each way keeps cW and cH at 1 or more, which the divisions below
    // rely on.
    if (!image || s.mWidth < 1 || s.mHeight < 1) return;
    // Corners take a third, rounded down, and the middle takes the rest: a width of 10 splits into
    // 3, 4 and 3.
    const int cw = s.mWidth / 3, ch = s.mHeight / 3;
    const int cW = s.mWidth - 2 * cw, cH = s.mHeight - 2 * ch;
    const int colMid = s.mX + cw, colRight = s.mX + cw + cW;
    const int rowMid = s.mY + ch, rowBottom = s.mY + ch + cH;

    DrawImageAt(image, d.mX, d.mY, Rect(s.mX, s.mY, cw, ch));
    DrawImageAt(image, d.mX + d.mWidth - cw, d.mY, Rect(colRight, s.mY, cw, ch));
    DrawImageAt(image, d.mX, d.mY + d.mHeight - ch, Rect(s.mX, rowBottom, cw, ch));
    DrawImageAt(image, d.mX + d.mWidth - cw, d.mY + d.mHeight - ch, Rect(colRight, rowBottom, cw, ch));

    // Tile counts round up so the last partial tile is still drawn: with cW = 4, an inner width of
    // 45 needs 12 tiles. A box too small for any middle gets a count of zero or less and the loops
    // are skipped.
    const int n = (d.mWidth - 2 * cw + cW - 1) / cW;
    const int m = (d.mHeight - 2 * ch + cH - 1) / cH;
    {
        // Tiles may run past the far corner, so they are drawn through a copy with a narrower
        // clip. The copy ends with the block and this object's clip stays as it was.
        Graphics g(*this);
        g.ClipTo(d.mX + cw, d.mY, d.mWidth - 2 * cw, d.mHeight);
        for (int i = 0; i < n; ++i) {
            const int px = d.mX + cw + i * cW;
            g.DrawImageAt(image, px, d.mY, Rect(colMid, s.mY, cW, ch));
            g.DrawImageAt(image, px, d.mY + d.mHeight - ch, Rect(colMid, rowBottom, cW, ch));
        }
    }
    {
        Graphics g(*this);
        g.ClipTo(d.mX, d.mY + ch, d.mWidth, d.mHeight - 2 * ch);
        for (int j = 0; j < m; ++j) {
            const int py = d.mY + ch + j * cH;
            g.DrawImageAt(image, d.mX, py, Rect(s.mX, rowMid, cw, cH));
            g.DrawImageAt(image, d.mX + d.mWidth - cw, py, Rect(colRight, rowMid, cw, cH));
        }
    }
    {
        Graphics g(*this);
        g.ClipTo(d.mX + cw, d.mY + ch, d.mWidth - 2 * cw, d.mHeight - 2 * ch);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < m; ++j)
                g.DrawImageAt(image, d.mX + cw + i * cW, d.mY + ch + j * cH, Rect(colMid, rowMid, cW, cH));
    }
}

void Graphics::DrawText(const std::string& text, int x, int y) {
    if (!mFont) return;
    // Position is passed without translation because the font adds it, while the clip is already
    // in destination pixels.
    mFont->DrawText(this, x, y, text, mColor, mClipRect);
}

namespace {

// Characters that are not hex digits count as 0, so a malformed colour still gives a value.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return 0;
}

// Reads two characters, so at + 1 must be inside the text. "1F" gives 1 * 16 + 15 = 31.
int HexByte(const std::string& text, size_t at) { return HexDigit(text[at]) * 16 + HexDigit(text[at + 1]); }

}  // namespace

int Graphics::DrawColourCodedText(const std::string& text, int x, int y, int width, int justification,
                                  bool draw, int start, int length) {
    if (!mFont) return 0;
    if (draw && (justification == JUSTIFY_CENTER || justification == JUSTIFY_RIGHT)) {
        // Measures first with draw off and left alignment, which also stops the recursion after
        // one level. For width 100 and text 40 wide, x moves by 30 when centred and by 60 when
        // right-aligned.
        const int measured = DrawColourCodedText(text, x, y, width, JUSTIFY_LEFT, false, start, length);
        x += justification == JUSTIFY_CENTER ? (width - measured) / 2 : width - measured;
    }
    const int size = int(text.size());
    start = std::clamp(start, 0, size);
    // Comparing with size - start, not adding first, keeps a huge length from overflowing.
    const int end = (length < 0 || length > size - start) ? size : start + length;

    std::string run;
    int offset = 0;
    int i = start;
    while (i < end) {
        const char ch = text[i];
        if (ch != '^' || !mColourCodes) {
            run += ch;
            ++i;
            continue;
        }
        if (end - i < 8) break;
        if (text[i + 1] == '^') {
            run += '^';
            i += 2;
            continue;
        }
        if (draw) {
            // The pending run must be drawn before the colour changes, as it belongs to the old
            // one. The alpha is kept, and the new colour stays in mColor after the call.
            mFont->DrawText(this, x + offset, y, run, mColor, mClipRect);
            mColor = Color(HexByte(text, i + 1), HexByte(text, i + 3), HexByte(text, i + 5), mColor.mAlpha);
        }
        offset += mFont->TextWidth(run);
        run.clear();
        // Skips caret, six digits and closing caret; the last one is passed over without being
        // checked.
        i += 8;
    }
    if (draw) mFont->DrawText(this, x + offset, y, run, mColor, mClipRect);
    return offset + mFont->TextWidth(run);
}

// Walks the text adding up glyph widths, remembers the last space, and draws a line whenever the
// width no longer fits.
int Graphics::DrawWrappedText(const Rect& rect, const std::string& text, int lineSpacing, int justification,
                              int* widestLine) {
    if (!mFont) {
        if (widestLine) *widestLine = 0;
        return 0;
    }
    const Color savedColor = mColor;
    if (lineSpacing == -1) lineSpacing = mFont->GetLineSpacing();
    // The first baseline lies below the rectangle's top by the ascent less its padding: 12 and 2
    // give 10.
    int yo = mFont->GetAscent() - mFont->GetAscentPadding();
    int lastSpace = -1, lineWidth = 0, widest = 0, lineStart = 0, i = 0;
    char previous = 0;
    const int size = int(text.size());

    // A colour set by a code in one line carries on into the next, because mColor is put back only
    // after the last line.
    auto drawLine = [&](int from, int count) {
        const int drawn =
            DrawColourCodedText(text, rect.mX, rect.mY + yo, rect.mWidth, justification, true, from, count);
        widest = std::max(widest, drawn);
        yo += lineSpacing;
    };

    while (i < size) {
        char ch = text[i];
        if (ch == '^' && mColourCodes && i + 1 < size) {
            if (text[i + 1] != '^') {
                // A colour code has no width and is stepped over whole, so no line break falls
                // inside it.
                i += 8;
                continue;
            }
            ++i;
        } else if (ch == ' ') {
            lastSpace = i;
        } else if (ch == '\n') {
            lastSpace = i;
            // Makes the line too wide on purpose, so a newline goes through the same break as an
            // overflow, with itself as the break position.
            lineWidth = rect.mWidth + 1;
            ++i;
        }
        lineWidth += mFont->GlyphWidthAfter(ch, previous);
        previous = ch;
        if (lineWidth <= rect.mWidth) {
            ++i;
            continue;
        }
        if (lastSpace != -1) {
            drawLine(lineStart, lastSpace - lineStart);
            i = lastSpace + 1;
            // Spaces at a soft wrap are swallowed, but those after a newline are kept as
            // indentation.
            if (ch != '\n')
                while (i < size && text[i] == ' ') ++i;
        } else {
            // A word with no space to break at is split before the glyph that overflowed. If even
            // the first glyph is too wide, it is taken anyway, or the loop would never advance.
            if (i == lineStart) ++i;
            drawLine(lineStart, i - lineStart);
        }
        lineStart = i;
        lastSpace = -1;
        lineWidth = 0;
        previous = 0;
    }
    // Draws what is left after the last break. A newline at the very end leaves nothing here and
    // adds no line.
    if (lineStart < size) drawLine(lineStart, size - lineStart);

    mColor = savedColor;
    if (widestLine) *widestLine = widest;
    // The last drawLine advanced yo once too often, so one spacing is taken off. Two lines with
    // first baseline 10, spacing 16 and descent 4 give 4 + 42 - 16 = 30.
    return mFont->GetDescent() + yo - lineSpacing;
}

// Runs the real layout on the empty image, so height and widest line come from the same breaking
// rules as drawing.
int Graphics::MeasureWrappedTextHeight(int width, const std::string& text, int lineSpacing, int* widestLine) {
    Graphics g(nullptr);
    g.mFont = mFont;
    return g.DrawWrappedText(Rect(0, 0, width, 0), text, lineSpacing, JUSTIFY_LEFT, widestLine);
}

}  // namespace Plinth
