#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/fonts/DescParser.h"
#include "engine/graphics/Rect.h"
#include "engine/graphics/SharedImage.h"

namespace Plinth {

class MemoryImage;
class FontHost;

struct GlyphInfo {
    Rect mImageRect;
    int mOffsetX = 0;
    int mOffsetY = 0;
    // Extra advance after this character when the indexed character follows.
    int8_t mKerning[256] = {};
    int mWidth = 0;
    int mOrder = 0;
};

class FontData;

struct FontColor {
    int mRed, mGreen, mBlue, mAlpha;
};

// A named layer of glyphs over one image.
class FontLayerDef {
public:
    FontData* mFontData = nullptr;
    std::vector<std::string> mRequiredTags;
    std::vector<std::string> mExcludedTags;
    GlyphInfo mGlyphs[256];
    FontColor mColorMult{255, 255, 255, 255};
    FontColor mColorAdd{0, 0, 0, 0};
    SharedImageHandle mImage;
    int mDrawMode = -1;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mSpacing = 0;
    int mMinPointSize = -1;
    int mMaxPointSize = -1;
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

// The parsed font description shared by an image font and its clones.
class FontData : public DescParser {
public:
    FontData();
    ~FontData() override;

    bool ReportError(const std::string& text) override;
    bool HandleCommand(const ListDataElement& params) override;

    // True unless already loaded; mLoaded tells whether the description ran through.
    bool Load(FontHost* host, const std::string& fileName);
    // The older form: one layer over the image, which the font data owns from here on (also when
    // the load fails), and a widths file.
    bool LoadLegacy(MemoryImage* image, const std::string& widthsFileName);
    FontLayerDef* GetLayer(const DataElement* element);

    // One count per font sharing the data; the last release deletes it.
    void AddRef() { ++mRefCount; }
    void Release();

    bool mLoaded = false;
    int mRefCount = 0;
    FontHost* mHost = nullptr;
    int mDefaultPointSize = 0;
    uint8_t mCharMap[256];
    std::list<FontLayerDef> mLayers;
    std::map<std::string, FontLayerDef*> mLayerNames;
    std::string mFileName;
    std::string mErrorPrefix;

private:
    FontLayerDef* NewLayer(const std::string& name, const FontLayerDef* from);
    bool HandleLayerCommand(const std::string& name, FontLayerDef& layer, const ListDataElement& params);
    // One handler per layer command, given the command's name and its parameters after the layer;
    // commands that differ only in the field they set share one.
    using LayerHandler = bool (FontData::*)(const std::string& name, FontLayerDef& layer,
                                            const DataElement* p2, const DataElement* p3);
    bool LayerTags(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                   const DataElement* p3);
    bool LayerPointRange(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                         const DataElement* p3);
    bool LayerImage(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                    const DataElement* p3);
    bool LayerDrawMode(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                       const DataElement* p3);
    bool LayerColor(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                    const DataElement* p3);
    bool LayerNumber(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                     const DataElement* p3);
    bool LayerOffset(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                     const DataElement* p3);
    bool LayerGlyphNumbers(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                           const DataElement* p3);
    bool LayerKerningPairs(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                           const DataElement* p3);
    bool LayerImageMap(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                       const DataElement* p3);
    bool LayerCharOffsets(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                          const DataElement* p3);
    bool GetInt(const DataElement* element, int& out);
    bool GetChars(const DataElement* element, std::vector<std::string>& out, size_t length);
    bool SetImage(FontLayerDef& layer, const DataElement* element);
    bool SetImageMap(FontLayerDef& layer, const std::vector<std::string>& chars, const DataElement* rects);
};

}  // namespace Plinth
