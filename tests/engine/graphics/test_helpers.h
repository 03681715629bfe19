#pragma once
#include <string>
#include <vector>

#include "engine/fonts/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"

namespace kandrel::test {

// Every glyph is `advance` pixels wide; records what it is asked to draw.
class FixedFont : public Plinth::Font {
public:
    struct Call {
        int x, y;
        std::string text;
        Plinth::Color color;
        Plinth::Rect clip;
    };

    explicit FixedFont(int advance = 6, int ascent = 8, int height = 10, int padding = 0,
                       int spacingOffset = 2)
        : mAdvance(advance) {
        mAscent = ascent;
        mHeight = height;
        mAscentPadding = padding;
        mLineSpacingOffset = spacingOffset;
    }
    int TextWidth(const std::string& text) override { return int(text.size()) * mAdvance; }
    void DrawText(Plinth::Graphics*, int x, int y, const std::string& text,
                  const Plinth::Color& color, const Plinth::Rect& clip) override {
        if (!text.empty()) calls.push_back({x, y, text, color, clip});
    }
    Plinth::Font* Clone() override { return new FixedFont(*this); }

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
        log.push_back("Blit " + std::to_string(x) + "," + std::to_string(y) + " " + R(s) + C(c) +
                      " " + std::to_string(mode));
    }
    void BlitStretched(Plinth::Image*, const Plinth::Rect& d, const Plinth::Rect& s,
                       const Plinth::Rect& clip, const Plinth::Color& c, int,
                       bool quick) override {
        log.push_back("Stretch " + R(d) + " " + R(s) + " " + R(clip) + C(c) + (quick ? " q" : ""));
    }
    void BlitRotated(Plinth::Image*, float x, float y, const Plinth::Rect& s,
                     const Plinth::Rect& clip, const Plinth::Color& c, int, double angle,
                     float cx, float cy) override {
        char buf[160];
        snprintf(buf, sizeof buf, "Rotated %g,%g %s %s%s a=%g c=%g,%g", x, y, R(s).c_str(),
                 R(clip).c_str(), C(c).c_str(), angle, cx, cy);
        log.push_back(buf);
    }
    static std::string R(const Plinth::Rect& r) {
        return "(" + std::to_string(r.mX) + "," + std::to_string(r.mY) + "," +
               std::to_string(r.mWidth) + "," + std::to_string(r.mHeight) + ")";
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
    void FillRect(const Plinth::Rect& r, const Plinth::Color&, int) override {
        for (int y = r.mY; y < r.mY + r.mHeight; ++y)
            for (int x = r.mX; x < r.mX + r.mWidth; ++x)
                if (x >= 0 && y >= 0 && x < mWidth && y < mHeight) ++hits[size_t(y * mWidth + x)];
    }
    int At(int x, int y) const { return hits[size_t(y * mWidth + x)]; }
    // Rows of '#' (hit) and '.' (not hit).
    std::string Picture() const {
        std::string s;
        for (int y = 0; y < mHeight; ++y) {
            for (int x = 0; x < mWidth; ++x) s += At(x, y) ? '#' : '.';
            s += '\n';
        }
        return s;
    }
    std::vector<int> hits;
};

}  // namespace kandrel::test
