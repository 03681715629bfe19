#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Font.h"
#include "engine/fonts/FontData.h"

namespace Plinth {

class MemoryImage;
class FontHost;

// A description layer as a font at its point size, scale and tags uses it: the layer's own image
// or a scaled copy of its glyphs.
class ActiveFontLayer {
public:
    ActiveFontLayer() = default;
    // An owned image is duplicated through the application, or copied in memory without one.
    ActiveFontLayer(const ActiveFontLayer& other, FontHost* host);
    ActiveFontLayer(const ActiveFontLayer& other) : ActiveFontLayer(other, nullptr) {}
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    FontLayerDef* mLayer = nullptr;
    MemoryImage* mImage = nullptr;
    bool mOwnsImage = false;
    Rect mGlyphRects[256];
};

// The bitmap font drawn from a FontData's layers.
class ImageFont : public Font {
public:
    // Glyph records one draw call may queue; further characters are dropped.
    static constexpr int kGlyphQueueSize = 4096;

    ImageFont(FontHost* host, const std::string& descriptionFile);
    // The older form: the image (owned from here on by the font data) and its widths file.
    ImageFont(FontHost* host, MemoryImage* image, const std::string& widthsFile);
    ImageFont(const ImageFont& other);
    ImageFont& operator=(const ImageFont&) = delete;
    ~ImageFont() override;

    int TextWidth(const std::string& text) override;
    int GlyphWidth(char ch) override;
    int GlyphWidthAfter(char ch, char previous) override;
    void DrawText(Graphics* g, int x, int y, const std::string& text, const Color& color,
                  const Rect& clip) override;
    Font* Clone() override;

    virtual void RebuildActiveLayers();
    // rects (optional) receives each queued glyph's place; width (optional) the pen's advance.
    virtual void DrawTextDetailed(Graphics* g, int x, int y, const std::string& text, const Color& color,
                                  const Rect& clip, std::vector<Rect>* rects, int* width);
    virtual void SetPointSize(int pointSize);
    virtual int GetPointSize();
    virtual void SetScale(double scale);
    virtual int GetDefaultPointSize();
    virtual bool AddTag(const std::string& tag);
    virtual bool RemoveTag(const std::string& tag);
    virtual bool HasTag(const std::string& tag);
    virtual std::string GetDefineText(const std::string& name);
    virtual void EnsureLayersReady();

    bool IsLoaded() const { return mFontData && mFontData->mLoaded; }
    FontData* GetFontData() const { return mFontData; }
    const std::vector<std::unique_ptr<ActiveFontLayer>>& ActiveLayers() const { return mActiveLayers; }

private:
    double LayerFactor(const FontLayerDef& layer) const;
    bool LayerTakesPart(const FontLayerDef& layer) const;
    void Init();

    FontData* mFontData = nullptr;
    int mPointSize = 0;
    std::vector<std::string> mTags;
    bool mActiveLayersValid = false;
    std::vector<std::unique_ptr<ActiveFontLayer>> mActiveLayers;
    double mScale = 1.0;
};

}  // namespace Plinth
