/*
 * Doubles and small builders that let graphics code be tested without a window. The font and the
 * recording image keep the calls they receive, as values or as lines of text, and the canvas
 * counts how often each pixel is filled. The fake host makes itself the current ImageHost while it
 * lives and answers from public fields, which a test sets before running the code that asks. The
 * display builders fill in a pixel layout by hand and open nothing; a test can point the host's
 * `display` at one, which must then outlive its use.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/ImageHost.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/NativeDisplay.h"
#include <algorithm>

namespace kandrel::test {

// Every glyph is `advance` pixels wide; records what it is asked to draw.
class FixedFont : public Plinth::Font {
public:
    // Text, colour and clip are copies, so a call can be checked after the caller's own values are
    // gone.
    struct Call {
        int x, y;
        std::string text;
        Plinth::Color color;
        Plinth::Rect clip;
    };

    explicit FixedFont(int advance = 6, int ascent = 8, int height = 10, int padding = 0,
                       int spacingOffset = 2)
        : mAdvance(advance) {
        // These four belong to the base class, so they are assigned here and cannot stand in the
        // initializer list.
        mAscent = ascent;
        mHeight = height;
        mAscentPadding = padding;
        mLineSpacingOffset = spacingOffset;
    }
    // Counts bytes, with no kerning and no special case for line breaks: "hello" at the default
    // advance is 30 wide.
    int TextWidth(const std::string& text) override { return int(text.size()) * mAdvance; }
    void DrawText(Plinth::Graphics*, int x, int y, const std::string& text, const Plinth::Color& color,
                  const Plinth::Rect& clip) override {
        // Empty strings leave no entry, so the size of `calls` is the number of draws that had
        // text.
        if (!text.empty()) calls.push_back({x, y, text, color, clip});
    }
    // The copy starts with the calls recorded so far, and the two lists grow apart from then on.
    // The caller receives a bare `new` object.
    Plinth::Font* Clone() override { return new FixedFont(*this); }

    // Pieces run together in drawing order with nothing between them: "ab" then "cd" gives "abcd",
    // wherever each was placed.
    std::string Joined() const {
        std::string s;
        for (auto& c : calls) s += c.text;
        return s;
    }

    int mAdvance;
    std::vector<Call> calls;
};

// An image that records the operations the drawing context hands it.
class RecordingImage : public Plinth::Image {
public:
    RecordingImage(int w, int h) {
        mWidth = w;
        mHeight = h;
    }
    void FillRect(const Plinth::Rect& r, const Plinth::Color& c, int mode) override {
        log.push_back("FillRect " + R(r) + C(c) + " " + std::to_string(mode));
    }
    void DrawRectOutline(const Plinth::Rect& r, const Plinth::Color& c, int) override {
        log.push_back("Outline " + R(r) + C(c));
    }
    void Blit(Plinth::Image*, int x, int y, const Plinth::Rect& s, const Plinth::Color& c,
              int mode) override {
        log.push_back("Blit " + std::to_string(x) + "," + std::to_string(y) + " " + R(s) + C(c) + " " +
                      std::to_string(mode));
    }
    // The order is destination, source, clip, colour; the mode is not logged, so a test cannot
    // tell modes apart here.
    void BlitStretched(Plinth::Image*, const Plinth::Rect& d, const Plinth::Rect& s, const Plinth::Rect& clip,
                       const Plinth::Color& c, int, bool quick) override {
        log.push_back("Stretch " + R(d) + " " + R(s) + " " + R(clip) + C(c) + (quick ? " q" : ""));
    }
    void BlitRotated(Plinth::Image*, float x, float y, const Plinth::Rect& s, const Plinth::Rect& clip,
                     const Plinth::Color& c, int, double angle, float cx, float cy) override {
        char buf[160];
        // The strings behind c_str() are temporaries that live until this call ends. A line too
        // long for `buf` is cut short, not written past its end.
        snprintf(buf, sizeof buf, "Rotated %g,%g %s %s%s a=%g c=%g,%g", x, y, R(s).c_str(), R(clip).c_str(),
                 C(c).c_str(), angle, cx, cy);
        log.push_back(buf);
    }
    // Neither the matrix nor the mode reaches the log; a test of the transform itself needs
    // another check.
    void BlitMatrix(Plinth::Image*, float x, float y, const Plinth::Matrix3x3&, const Plinth::Rect& clip,
                    const Plinth::Color& c, int, const Plinth::Rect& s, bool smooth) override {
        char buf[160];
        snprintf(buf, sizeof buf, "Matrix %g,%g %s %s%s%s", x, y, R(s).c_str(), R(clip).c_str(), C(c).c_str(),
                 smooth ? " smooth" : "");
        log.push_back(buf);
    }
    static std::string R(const Plinth::Rect& r) {
        return "(" + std::to_string(r.mX) + "," + std::to_string(r.mY) + "," + std::to_string(r.mWidth) +
               "," + std::to_string(r.mHeight) + ")";
    }
    static std::string C(const Plinth::Color& c) {
        return " #" + std::to_string(c.mRed) + "." + std::to_string(c.mGreen) + "." +
               std::to_string(c.mBlue) + "." + std::to_string(c.mAlpha);
    }
    std::vector<std::string> log;
};

// An image whose FillRect marks a grid of hit counts; outlines come from the base class.
class CanvasImage : public Plinth::Image {
public:
    CanvasImage(int w, int h) : hits(size_t(w * h), 0) {
        mWidth = w;
        mHeight = h;
    }
    // Pixels outside the image are skipped, and an empty or negative size marks nothing.
    // Overlapping fills add up, so a pixel drawn twice can be told from one drawn once.
    void FillRect(const Plinth::Rect& r, const Plinth::Color&, int) override {
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                if (x >= 0 && y >= 0 && x < mWidth && y < mHeight) ++hits[size_t(y * mWidth + x)];
    }
    // No bounds check: x and y must lie inside the image.
    int At(int x, int y) const { return hits[size_t(y * mWidth + x)]; }
    // Rows of '#' (hit) and '.' (not hit).
    std::string Picture() const {
        // A 2x2 canvas hit at the top left gives "#.\n..\n". Repeated hits look like one here; At
        // gives the count.
        std::string s;
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) s += At(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    std::vector<int> hits;
};

// Stands in for the application: records registrations and answers the display questions.
class FakeHost : public Plinth::ImageHost {
public:
    // The current host is read before this one replaces it, and the destructor puts it back, so
    // nested hosts must end in reverse order.
    FakeHost() : mPrevious(Current()) { SetCurrent(this); }
    ~FakeHost() override { SetCurrent(mPrevious); }
    void RegisterImage(Plinth::MemoryImage* image) override { images.push_back(image); }
    void UnregisterImage(Plinth::MemoryImage* image) override {
        images.erase(std::remove(images.begin(), images.end(), image), images.end());
    }
    void DropImageFromDisplay(Plinth::MemoryImage*) override { ++dropped; }
    bool Is3DActive() override { return threeD; }
    Plinth::NativeDisplay* GetDisplay() override { return display; }
    // A zero `readBackValue` means there is nothing to read back. Otherwise the whole image is
    // filled with it, so its pixel store must already have the full size.
    bool ReadBackTextures(Plinth::MemoryImage* image) override {
        if (!readBackValue) return false;
        uint32_t* p = image->PeekPixels();
        std::fill(p, p + image->mWidth * image->mHeight, readBackValue);
        return true;
    }
    void SetSharedImagesNeedCleanUp() override { ++cleanUps; }

    std::vector<Plinth::MemoryImage*> images;
    int dropped = 0;
    int cleanUps = 0;
    bool threeD = false;
    uint32_t readBackValue = 0;
    Plinth::NativeDisplay* display = nullptr;

private:
    Plinth::ImageHost* mPrevious;
};

inline Plinth::NativeDisplay Display32() {
    Plinth::NativeDisplay d;
    d.mBitsPerPixel = 32;
    d.mRedMask = 0xFF0000;
    d.mGreenMask = 0xFF00;
    d.mBlueMask = 0xFF;
    d.mRedBits = d.mGreenBits = d.mBlueBits = 8;
    d.mRedShift = 16;
    d.mGreenShift = 8;
    d.mBlueShift = 0;
    return d;
}

// Each mask is the channel's full value moved up by its shift: 31 << 11 is 0xF800 and 63 << 5 is
// 0x07E0. Mask, bit count and shift have to change together.
inline Plinth::NativeDisplay Display565() {
    Plinth::NativeDisplay d;
    d.mBitsPerPixel = 16;
    d.mRedMask = 0xF800;
    d.mGreenMask = 0x07E0;
    d.mBlueMask = 0x001F;
    d.mRedBits = 5;
    d.mGreenBits = 6;
    d.mBlueBits = 5;
    d.mRedShift = 11;
    d.mGreenShift = 5;
    d.mBlueShift = 0;
    return d;
}

// A memory image with the given rows of pixels.
inline void Fill(Plinth::MemoryImage& image, int w, int h, std::vector<uint32_t> pixels) {
    image.SetPixels(pixels.data(), w, h, true);
}

// A copy, so a test can compare it with the image after later changes.
inline std::vector<uint32_t> PixelsOf(Plinth::MemoryImage& image) {
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + image.mWidth * image.mHeight);
}

}  // namespace kandrel::test
