#pragma once
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Rect.h"
#include "engine/graphics/SharedImage.h"

namespace Plinth {

class MemoryImage;
class FontHost;

// One parsed value of a description command: a text exactly as written, or a list.
class DataElement {
public:
    explicit DataElement(bool isList) : mIsList(isList) {}
    virtual ~DataElement() = default;
    virtual DataElement* Clone() const = 0;

    bool mIsList;
};

class SingleDataElement : public DataElement {
public:
    SingleDataElement() : DataElement(false) {}
    explicit SingleDataElement(std::string text) : DataElement(false), mText(std::move(text)) {}
    DataElement* Clone() const override { return new SingleDataElement(mText); }

    std::string mText;
};

class ListDataElement : public DataElement {
public:
    ListDataElement() : DataElement(true) {}
    ListDataElement(const ListDataElement& other);
    ListDataElement& operator=(const ListDataElement& other);
    DataElement* Clone() const override { return new ListDataElement(*this); }

    std::vector<std::unique_ptr<DataElement>> mItems;
};

// Reads a file of ";"-terminated commands, splits each into values, resolves defines and hands
// it to HandleCommand.
class DescParser {
public:
    // Lists nest at most this deep, so that a damaged file cannot exhaust the stack.
    static constexpr int kMaxListDepth = 64;
    // Description files are small; a larger one is refused rather than read into memory.
    static constexpr size_t kMaxFileSize = 16u << 20;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    virtual bool ReportError(const std::string& text);
    virtual DataElement* FindDefine(const std::string& name);
    virtual bool HandleCommand(const ListDataElement& params) = 0;
    virtual ~DescParser() = default;

    bool LoadDescriptor(const std::string& fileName);
    bool ParseCommand(const std::string& text);
    bool ParseList(const std::string& text, ListDataElement& list, bool insideList, size_t& pos,
                   int depth = 0);

    // False when the file cannot be opened or is larger than kMaxFileSize.
    static bool ReadFileLimited(const std::string& fileName, std::string& out);
    static bool IsValueStart(const std::string& text);
    static std::string Unquote(const std::string& text);
    static std::string DataToString(const DataElement* element);

    bool Dereference(const ListDataElement& in, ListDataElement& out);
    bool GetListValue(const DataElement* element, ListDataElement& out);
    bool GetStringValue(const DataElement* element, std::string& out);
    bool GetStringList(const DataElement* element, std::vector<std::string>& out);
    bool GetIntList(const DataElement* element, std::vector<int>& out);
    bool GetDoubleList(const DataElement* element, std::vector<double>& out);

    int mFlags = 1;
    std::string mErrorText;
    int mCurrentLine = 0;
    std::string mCurrentCommand;
    std::map<std::string, std::unique_ptr<DataElement>> mDefines;
};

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
    bool GetInt(const DataElement* element, int& out);
    bool GetChars(const DataElement* element, std::vector<std::string>& out, size_t length);
    bool SetImage(FontLayerDef& layer, const DataElement* element);
    bool SetImageMap(FontLayerDef& layer, const std::vector<std::string>& chars, const DataElement* rects);
};

}  // namespace Plinth
