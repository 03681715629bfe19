/*
 * Turns font description commands into layers of glyph data, and can also build a one-layer font
 * from an image and a plain table of widths. Load runs the inherited parser, which passes each
 * command to HandleCommand; that checks the name and parameter count, then either acts on the
 * whole font or finds the named layer and passes it to a handler. Handlers return false through
 * ReportError, which records the message and tells the host. Order matters in a description: a
 * layer must exist before a command names it, and its image must be set before its image map.
 */
#include "engine/fonts/FontData.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

#include "engine/fonts/FontHost.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/ImageSource.h"
#include "engine/util/Paths.h"
#include "engine/util/Strings.h"

namespace Plinth {

namespace {

const char kBadType[] = "Invalid Paramater Type";
const char kSizeMismatch[] = "List Size Mismatch";

// The cast is unchecked, so the caller must first know that the element is not null and not a
// list.
const std::string& TextOf(const DataElement* element) {
    return static_cast<const SingleDataElement*>(element)->mText;
}

// One row per command, letting HandleCommand check the parameter count once, before any parameter
// is touched.
struct CommandShape {
    const char* name;
    // DEFINE with a name and a value therefore counts as 3.
    size_t items;  // the command's name included
    // When true, HandleCommand looks the layer up itself and leaves the rest to
    // HandleLayerCommand.
    bool layer;    // the first parameter is a layer
};

// Names are in capitals because HandleCommand uppercases the command before comparing. Each row
// needs a matching branch in HandleCommand or, for layer commands, an entry in kLayerCommands;
// otherwise the command passes the count check and still ends as unknown.
const CommandShape kCommands[] = {
    {"DEFINE", 3, false},
    {"CREATEHORZSPANRECTLIST", 4, false},
    {"SETDEFAULTPOINTSIZE", 2, false},
    {"SETCHARMAP", 3, false},
    {"CREATELAYER", 2, false},
    {"CREATELAYERFROM", 3, false},
    {"LAYERREQUIRETAGS", 3, true},
    {"LAYEREXCLUDETAGS", 3, true},
    {"LAYERPOINTRANGE", 4, true},
    {"LAYERSETPOINTSIZE", 3, true},
    {"LAYERSETIMAGE", 3, true},
    {"LAYERSETDRAWMODE", 3, true},
    {"LAYERSETCOLORMULT", 3, true},
    {"LAYERSETCOLORADD", 3, true},
    {"LAYERSETASCENT", 3, true},
    {"LAYERSETASCENTPADDING", 3, true},
    {"LAYERSETLINESPACINGOFFSET", 3, true},
    {"LAYERSETOFFSET", 3, true},
    {"LAYERSETCHARWIDTHS", 4, true},
    {"LAYERSETSPACING", 3, true},
    {"LAYERSETIMAGEMAP", 4, true},
    {"LAYERSETCHAROFFSETS", 4, true},
    {"LAYERSETKERNINGPAIRS", 4, true},
    {"LAYERSETBASEORDER", 3, true},
    {"LAYERSETCHARORDERS", 4, true},
};

}  // namespace

// Starts with every character mapped to itself, so SETCHARMAP and the legacy case folding need to
// write only the exceptions.
FontData::FontData() {
    for (int i = 0; i < 256; ++i) mCharMap[i] = uint8_t(i);
}

FontData::~FontData() = default;

// Drops one reference and deletes the object when none is left, so the caller must not use its
// pointer afterwards.
void FontData::Release() {
    if (--mRefCount <= 0) delete this;
}

// The result is false in every case, which lets callers report and fail in one return statement.
// The line number and command text are added only while a command is current.
bool FontData::ReportError(const std::string& text) {
    std::string message = mErrorPrefix + text;
    if (!mCurrentCommand.empty())
        message += " on Line " + std::to_string(mCurrentLine) + ":\r\n\r\n" + mCurrentCommand;
    // Stored before the host is told, so the text is kept even when there is no host.
    mErrorText = message;
    if (mHost) mHost->ShowFatalError(message);
    return false;
}

// Host, file name and prefix are set before parsing starts, because ReportError and SetImage use
// them while commands are being handled.
bool FontData::Load(FontHost* host, const std::string& fileName) {
    if (mLoaded) return false;
    mHost = host;
    mCurrentCommand.clear();
    mFileName = fileName;
    mErrorPrefix = "Font Descriptor Error in " + fileName + "\r\n";
    mLoaded = LoadDescriptor(fileName);
    // Cleared again so that an error reported after parsing does not quote the last command of the
    // file.
    mCurrentCommand.clear();
    mCurrentLine = 0;
    return true;
}

// Returns null when the name is taken, ignoring case. With a source layer the new one starts as a
// full copy, and later commands change the copy alone.
FontLayerDef* FontData::NewLayer(const std::string& name, const FontLayerDef* from) {
    const std::string key = UppercaseCopy(name);
    if (mLayerNames.count(key)) return nullptr;
    if (from) {
        // The copy shares the image entry; a private image stays owned by its first layer.
        mLayers.push_back(*from);
    } else {
        mLayers.emplace_back();
    }
    // Set after the copy as well, so that the layer refers to the object that holds it.
    mLayers.back().mFontData = this;
    // The map keeps a plain pointer to the element, so mLayers must be a container that does not
    // move its elements when it grows.
    mLayerNames[key] = &mLayers.back();
    return &mLayers.back();
}

// A null or list element gives null without a report, while an unknown name is reported here.
// Callers must handle null in both cases.
FontLayerDef* FontData::GetLayer(const DataElement* element) {
    if (!element || element->mIsList) return nullptr;
    auto it = mLayerNames.find(UppercaseCopy(TextOf(element)));
    if (it == mLayerNames.end()) {
        ReportError("Undefined Layer");
        return nullptr;
    }
    return it->second;
}

bool FontData::GetInt(const DataElement* element, int& out) {
    std::string text;
    return GetStringValue(element, text) && ParseInteger(text, out);
}

// Each text of the list must be exactly `length` characters.
bool FontData::GetChars(const DataElement* element, std::vector<std::string>& out, size_t length) {
    if (!GetStringList(element, out)) return false;
    // Length is counted in bytes, so a character encoded in several bytes does not pass as one.
    for (const auto& text : out)
        if (text.size() != length) return false;
    return true;
}

bool FontData::HandleCommand(const ListDataElement& params) {
    // The caller must supply at least one item, and the first must be a text, since TextOf does
    // not check.
    const std::string name = UppercaseCopy(TextOf(params.mItems[0].get()));
    const CommandShape* shape = nullptr;
    for (const auto& candidate : kCommands)
        if (name == candidate.name) shape = &candidate;
    if (!shape) return ReportError("Unknown Command");
    if (params.mItems.size() != shape->items) return ReportError("Invalid Number of Parameters");
    // Present for every command, as the smallest count in kCommands is 2. The later parameters are
    // null when the command has none.
    const DataElement* p1 = params.mItems[1].get();
    const DataElement* p2 = params.mItems.size() > 2 ? params.mItems[2].get() : nullptr;
    const DataElement* p3 = params.mItems.size() > 3 ? params.mItems[3].get() : nullptr;

    if (shape->layer) {
        FontLayerDef* layer = GetLayer(p1);
        if (!layer) return ReportError(kBadType);
        return HandleLayerCommand(name, *layer, params);
    }

    if (name == "DEFINE") {
        if (p1->mIsList || IsValueStart(TextOf(p1))) return ReportError(kBadType);
        std::unique_ptr<DataElement> value;
        if (p2->mIsList) {
            auto list = std::make_unique<ListDataElement>();
            // Defines inside the list are resolved now, so the stored value does not depend on
            // later changes to them.
            if (!Dereference(static_cast<const ListDataElement&>(*p2), *list)) return ReportError(kBadType);
            value = std::move(list);
        } else if (DataElement* existing = FindDefine(TextOf(p2))) {
            // A copy is needed because mDefines owns the existing value. It is also made before
            // the assignment below, so defining a name as itself does not read a destroyed value.
            value.reset(existing->Clone());
        } else {
            value.reset(p2->Clone());
        }
        // Defining a name again replaces and frees its earlier value.
        mDefines[UppercaseCopy(TextOf(p1))] = std::move(value);
        return true;
    }
    // Lays rectangles side by side, one per width, and stores them as a define. A start of (10, 0,
    // 99, 20) with widths (5, 7) gives (10, 0, 5, 20) and (15, 0, 7, 20); the third number must be
    // present but is not used.
    if (name == "CREATEHORZSPANRECTLIST") {
        std::vector<int> rect, widths;
        if (p1->mIsList || !GetIntList(p2, rect) || rect.size() != 4 || !GetIntList(p3, widths))
            return ReportError(kBadType);
        auto list = std::make_unique<ListDataElement>();
        // Summed in 64 bits so that a long row of widths cannot overflow; each number is narrowed
        // only when written out.
        int64_t x = rect[0];
        for (int width : widths) {
            auto* item = new ListDataElement();
            for (int64_t v : {x, int64_t(rect[1]), int64_t(width), int64_t(rect[3])})
                item->mItems.emplace_back(new SingleDataElement(std::to_string(int32_t(v))));
            list->mItems.emplace_back(item);
            x += width;
        }
        mDefines[UppercaseCopy(TextOf(p1))] = std::move(list);
        return true;
    }
    if (name == "SETDEFAULTPOINTSIZE") {
        if (!GetInt(p1, mDefaultPointSize)) return ReportError(kBadType);
        return true;
    }
    if (name == "SETCHARMAP") {
        std::vector<std::string> from, to;
        if (!GetChars(p1, from, 1) || !GetChars(p2, to, 1)) return ReportError(kBadType);
        if (from.size() != to.size()) return ReportError(kSizeMismatch);
        // The casts keep characters above 127 from becoming negative indexes where char is signed.
        // Pairs apply in order, so the last one wins for a repeated character.
        for (size_t i = 0; i < from.size(); ++i) mCharMap[uint8_t(from[i][0])] = uint8_t(to[i][0]);
        return true;
    }
    if (name == "CREATELAYER" || name == "CREATELAYERFROM") {
        if (p1->mIsList) return ReportError(kBadType);
        const FontLayerDef* source = nullptr;
        if (name == "CREATELAYERFROM") {
            source = GetLayer(p2);
            if (!source) return ReportError(kBadType);
        }
        // A repeated name is reported, and the description goes on.
        if (!NewLayer(TextOf(p1), source)) ReportError("Layer Already Exists");
        return true;
    }
    return ReportError("Unknown Command");
}

// Finds the handler by name and calls it through a member pointer. The name is passed on because
// several commands share a handler, which uses it to choose the field.
bool FontData::HandleLayerCommand(const std::string& name, FontLayerDef& layer,
                                  const ListDataElement& params) {
    struct Command {
        const char* name;
        LayerHandler handler;
    };
    static const Command kLayerCommands[] = {
        {"LAYERREQUIRETAGS", &FontData::LayerTags},
        {"LAYEREXCLUDETAGS", &FontData::LayerTags},
        {"LAYERPOINTRANGE", &FontData::LayerPointRange},
        {"LAYERSETIMAGE", &FontData::LayerImage},
        {"LAYERSETDRAWMODE", &FontData::LayerDrawMode},
        {"LAYERSETCOLORMULT", &FontData::LayerColor},
        {"LAYERSETCOLORADD", &FontData::LayerColor},
        {"LAYERSETPOINTSIZE", &FontData::LayerNumber},
        {"LAYERSETASCENT", &FontData::LayerNumber},
        {"LAYERSETASCENTPADDING", &FontData::LayerNumber},
        {"LAYERSETLINESPACINGOFFSET", &FontData::LayerNumber},
        {"LAYERSETSPACING", &FontData::LayerNumber},
        {"LAYERSETBASEORDER", &FontData::LayerNumber},
        {"LAYERSETOFFSET", &FontData::LayerOffset},
        {"LAYERSETCHARWIDTHS", &FontData::LayerGlyphNumbers},
        {"LAYERSETCHARORDERS", &FontData::LayerGlyphNumbers},
        {"LAYERSETKERNINGPAIRS", &FontData::LayerKerningPairs},
        {"LAYERSETIMAGEMAP", &FontData::LayerImageMap},
        {"LAYERSETCHAROFFSETS", &FontData::LayerCharOffsets},
    };
    // Every layer command has at least three items, so this one exists. The next is null for
    // three-item commands, and their handlers leave it unnamed.
    const DataElement* p2 = params.mItems[2].get();
    const DataElement* p3 = params.mItems.size() > 3 ? params.mItems[3].get() : nullptr;
    for (const Command& command : kLayerCommands)
        if (name == command.name) return (this->*command.handler)(name, layer, p2, p3);
    return ReportError("Unknown Command");
}

bool FontData::LayerTags(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                         const DataElement*) {
    std::vector<std::string> tags;
    if (!GetStringList(p2, tags)) return ReportError(kBadType);
    auto& target = name == "LAYERREQUIRETAGS" ? layer.mRequiredTags : layer.mExcludedTags;
    // Tags are added to those already there, so repeating the command, or using it on a copied
    // layer, extends the list.
    for (const auto& tag : tags) target.push_back(UppercaseCopy(tag));
    return true;
}

bool FontData::LayerPointRange(const std::string&, FontLayerDef& layer, const DataElement* p2,
                               const DataElement* p3) {
    // Both ends are read before either is stored, so a bad second value leaves the old range
    // whole.
    int low = 0, high = 0;
    if (!GetInt(p2, low) || !GetInt(p3, high)) return ReportError(kBadType);
    layer.mMinPointSize = low;
    layer.mMaxPointSize = high;
    return true;
}

bool FontData::LayerImage(const std::string&, FontLayerDef& layer, const DataElement* p2,
                          const DataElement*) {
    return SetImage(layer, p2);
}

bool FontData::LayerDrawMode(const std::string&, FontLayerDef& layer, const DataElement* p2,
                             const DataElement*) {
    int mode = 0;
    if (!GetInt(p2, mode) || (mode != 0 && mode != 1)) return ReportError(kBadType);
    layer.mDrawMode = mode;
    return true;
}

bool FontData::LayerColor(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                          const DataElement*) {
    std::vector<double> values;
    if (!GetDoubleList(p2, values) || values.size() != 4) return ReportError(kBadType);
    int channels[4];
    // Scales 1.0 to 255 and cuts the fraction: 0.5 gives 127.5 and is stored as 127. Values
    // outside 0 to 1 are accepted, so an added colour may be negative.
    for (int i = 0; i < 4; ++i) {
        // Kept within a range whose products with a colour channel still fit in an int.
        double v = std::clamp(values[i] * 255.0, -double(1 << 20), double(1 << 20));
        channels[i] = int(v);
    }
    FontColor& color = name == "LAYERSETCOLORMULT" ? layer.mColorMult : layer.mColorAdd;
    color = FontColor{channels[0], channels[1], channels[2], channels[3]};
    return true;
}

bool FontData::LayerNumber(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                           const DataElement*) {
    // Maps each command to the field it writes, so another plain number needs one row here,
    // besides its rows in kCommands and kLayerCommands.
    static const std::pair<const char*, int FontLayerDef::*> kFields[] = {
        {"LAYERSETPOINTSIZE", &FontLayerDef::mPointSize},
        {"LAYERSETASCENT", &FontLayerDef::mAscent},
        {"LAYERSETASCENTPADDING", &FontLayerDef::mAscentPadding},
        {"LAYERSETLINESPACINGOFFSET", &FontLayerDef::mLineSpacingOffset},
        {"LAYERSETSPACING", &FontLayerDef::mSpacing},
        {"LAYERSETBASEORDER", &FontLayerDef::mBaseOrder},
    };
    for (const auto& [command, field] : kFields)
        if (name == command) return GetInt(p2, layer.*field) || ReportError(kBadType);
    return ReportError("Unknown Command");
}

bool FontData::LayerOffset(const std::string&, FontLayerDef& layer, const DataElement* p2,
                           const DataElement*) {
    std::vector<int> offset;
    if (!GetIntList(p2, offset) || offset.size() != 2) return ReportError(kBadType);
    layer.mOffsetX = offset[0];
    layer.mOffsetY = offset[1];
    return true;
}

bool FontData::LayerGlyphNumbers(const std::string& name, FontLayerDef& layer, const DataElement* p2,
                                 const DataElement* p3) {
    std::vector<std::string> chars;
    std::vector<int> values;
    if (!GetChars(p2, chars, 1) || !GetIntList(p3, values)) return ReportError(kBadType);
    // Checked before the loop, so a mismatch changes no glyph and the index is valid in both
    // lists.
    if (chars.size() != values.size()) return ReportError(kSizeMismatch);
    for (size_t i = 0; i < chars.size(); ++i) {
        GlyphInfo& glyph = layer.mGlyphs[uint8_t(chars[i][0])];
        (name == "LAYERSETCHARWIDTHS" ? glyph.mWidth : glyph.mOrder) = values[i];
    }
    return true;
}

bool FontData::LayerKerningPairs(const std::string&, FontLayerDef& layer, const DataElement* p2,
                                 const DataElement* p3) {
    std::vector<std::string> pairs;
    std::vector<int> values;
    if (!GetChars(p2, pairs, 2) || !GetIntList(p3, values)) return ReportError(kBadType);
    if (pairs.size() != values.size()) return ReportError(kSizeMismatch);
    // The first character selects the glyph and the second the entry in its kerning table. Amounts
    // are held in eight bits, so only -128 to 127 are kept as written.
    for (size_t i = 0; i < pairs.size(); ++i)
        layer.mGlyphs[uint8_t(pairs[i][0])].mKerning[uint8_t(pairs[i][1])] = int8_t(values[i]);
    return true;
}

bool FontData::LayerImageMap(const std::string&, FontLayerDef& layer, const DataElement* p2,
                             const DataElement* p3) {
    std::vector<std::string> chars;
    if (!GetChars(p2, chars, 1)) return ReportError(kBadType);
    return SetImageMap(layer, chars, p3);
}

bool FontData::LayerCharOffsets(const std::string&, FontLayerDef& layer, const DataElement* p2,
                                const DataElement* p3) {
    std::vector<std::string> chars;
    if (!GetChars(p2, chars, 1)) return ReportError(kBadType);
    ListDataElement offsets;
    if (!GetListValue(p3, offsets)) return ReportError(kBadType);
    if (chars.size() != offsets.mItems.size()) return ReportError(kSizeMismatch);
    // Offsets are checked one at a time, so a bad entry stops the command with the earlier glyphs
    // already changed.
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> offset;
        if (!GetIntList(offsets.mItems[i].get(), offset) || offset.size() != 2) return ReportError(kBadType);
        GlyphInfo& glyph = layer.mGlyphs[uint8_t(chars[i][0])];
        glyph.mOffsetX = offset[0];
        glyph.mOffsetY = offset[1];
    }
    return true;
}

bool FontData::SetImage(FontLayerDef& layer, const DataElement* element) {
    std::string file;
    if (!GetStringValue(element, file)) return ReportError(kBadType);
    // Image names are resolved against the folder of the description file, so mFileName must be
    // set before any command runs.
    const std::string path = ResolveRelativePath(file, DirectoryOfPath(mFileName, true));
    bool loadedNow = false;
    SharedImageHandle handle = ImageSource::Current()->FindOrLoadSharedImage(path, "", &loadedNow);
    MemoryImage* image = handle.GetImage();
    if (!image) return ReportError("Failed to Load Image");
    // Only the call that really loaded the image converts it; one found already shared is used as
    // it is.
    if (loadedNow) image->ConvertToPalette();
    // Assigned last, so a failed load leaves the layer with its former image.
    layer.mImage = handle;
    return true;
}

bool FontData::SetImageMap(FontLayerDef& layer, const std::vector<std::string>& chars,
                           const DataElement* rects) {
    // The image's size is needed for the bounds check below, which is why the image command has to
    // come first.
    MemoryImage* image = layer.mImage.GetImage();
    if (!image) return ReportError("Layer image not set");
    ListDataElement list;
    if (!GetListValue(rects, list)) return ReportError(kBadType);
    if (chars.size() != list.mItems.size()) return ReportError(kSizeMismatch);
    for (size_t i = 0; i < chars.size(); ++i) {
        std::vector<int> r;
        if (!GetIntList(list.mItems[i].get(), r) || r.size() != 4) return ReportError(kBadType);
        // The sums are made in 64 bits, as two large ints could wrap and seem to fit. In an image
        // 256 wide, x 246 with width 10 ends at 256 and passes, while x 250 ends at 260 and is
        // refused.
        if (r[0] < 0 || r[1] < 0 || r[2] < 0 || r[3] < 0 || int64_t(r[0]) + r[2] > image->mWidth ||
            int64_t(r[1]) + r[3] > image->mHeight)
            return ReportError("Image rectangle out of bounds");
        layer.mGlyphs[uint8_t(chars[i][0])].mImageRect = Rect(r[0], r[1], r[2], r[3]);
    }
    // The layer is as tall as its lowest-reaching glyph: heights 20 and 22 with vertical offsets 3
    // and 0 give 23. It covers all glyphs of the layer, including those mapped earlier, and uses
    // the offsets known now; LAYERSETCHAROFFSETS does not recompute it.
    int64_t height = 0;
    for (const GlyphInfo& glyph : layer.mGlyphs)
        height = std::max<int64_t>(height, int64_t(glyph.mImageRect.mHeight) + glyph.mOffsetY);
    layer.mHeight = int(std::min<int64_t>(height, INT32_MAX));
    return true;
}

// Takes over the image from the moment of the call, so the caller must not delete it, whatever the
// result. A null image is accepted and gives empty rectangles.
bool FontData::LoadLegacy(MemoryImage* image, const std::string& widthsFileName) {
    if (mLoaded) {
        // No layer will hold the image on this path, so it is freed here.
        delete image;
        return false;
    }
    mFileName = widthsFileName;
    mErrorPrefix = "Font Descriptor Error in " + widthsFileName + "\r\n";
    FontLayerDef* layer = NewLayer("", nullptr);
    // The data owns the image, so that clones of the font keep drawing after their source goes.
    layer->mImage = image;
    layer->mImage.mOwnsOwnImage = true;
    const int imageWidth = image ? image->mWidth : 0;
    const int imageHeight = image ? image->mHeight : 0;
    layer->mHeight = imageHeight;
    // Stands as the ascent unless the table supplies its own.
    layer->mAscent = imageHeight;

    std::string text;
    if (!ReadFileLimited(widthsFileName, text)) return false;
    std::istringstream in(text);
    int spaceWidth = 0, ascent = 0;
    // The space comes first, without its character, because reading a char skips blanks and could
    // not pick it up from a pair.
    if (in >> spaceWidth) layer->mGlyphs[uint8_t(' ')].mWidth = spaceWidth;
    if (in >> ascent) layer->mAscent = ascent;
    bool hasWidth[256] = {};
    // Left edge of the next glyph. The table "4 12 A 7 B 9" gives a space of 4, an ascent of 12, A
    // from 0 to 7 and B from 7 to 16. In an image 12 wide, B's picture is cut to 7 to 12 but its
    // width stays 9.
    int64_t x = 0;
    char ch = 0;
    int width = 0;
    // Stops at the end of the text, at a zero character or at a pair whose width is not a number;
    // the pairs read so far are kept.
    while (in >> ch && ch != 0 && in >> width) {
        GlyphInfo& glyph = layer->mGlyphs[uint8_t(ch)];
        // The picture part stays inside the image whatever the table claims; the advance is as read.
        const int64_t left = std::clamp<int64_t>(x, 0, imageWidth);
        const int64_t right = std::clamp<int64_t>(x + std::max(width, 0), 0, imageWidth);
        glyph.mImageRect = Rect(int(left), 0, int(right - left), imageHeight);
        glyph.mWidth = width;
        hasWidth[uint8_t(ch)] = true;
        // A negative width does not move the position back, so later glyphs do not overlap earlier
        // ones.
        x += std::max(width, 0);
    }
    // When just one case of a letter is in the table, the other is drawn with it: with A listed
    // and a missing, a maps to A. Presence is tracked apart from the width, so a letter listed
    // with width 0 still counts as present.
    for (int c = 'A'; c <= 'Z'; ++c) {
        const int lower = c - 'A' + 'a';
        if (!hasWidth[c] && hasWidth[lower]) mCharMap[c] = uint8_t(lower);
        if (!hasWidth[lower] && hasWidth[c]) mCharMap[lower] = uint8_t(c);
    }
    mLoaded = true;
    return true;
}

}  // namespace Plinth
