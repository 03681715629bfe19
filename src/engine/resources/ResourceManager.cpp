/*
 * Reads an XML manifest into records of images, sounds and fonts, then loads and unloads them by
 * group. LoadManifest fills three maps keyed by id and loads nothing. BeginGroupLoad puts a cursor
 * on each map and starts the image readers; after that each LoadNextResource call loads one
 * record, until none is left or one fails. LoadImageRes uses a picture read ahead where there is
 * one and the current ImageSource otherwise. Errors meet in Fail, which keeps the first; while it
 * stands, nothing more is loaded. An empty group name means all groups.
 */
#include "engine/resources/ResourceManager.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/resources/ResourceHost.h"
#include "engine/resources/SoundManager.h"
#include "engine/fonts/ImageFont.h"
#include "engine/graphics/DDImage.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/graphics/ImageSource.h"
#include "engine/resources/ImageReadAhead.h"
#include "engine/resources/XMLParser.h"
#include "engine/util/Paths.h"
#include "engine/util/Strings.h"
#include "platform/system/debug.h"
#include "platform/system/thread.h"

namespace Plinth {

namespace {

// atoi without its undefined overflow: leading blanks, a sign, digits; the rest ignored.
int ReadInt(const std::string& text, size_t start = 0) {
    // A start past the end is pulled back to the terminating null, which reads as 0. The clamp
    // brings large values into int: "3000000000" gives 2147483647.
    const char* begin = text.c_str() + std::min(start, text.size());
    errno = 0;
    const long long value = std::strtoll(begin, nullptr, 10);
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Beyond a few readers the loader, not the files, sets the pace.
constexpr int kMostImageReaders = 4;

// Tests presence alone, so an attribute used as a flag is on whatever its value: nopal="0" still
// means no palette.
bool Has(const XMLToken& token, const char* name) { return token.attributes.count(name) != 0; }

// An absent attribute and an empty one both give an empty string; callers that must tell them
// apart ask Has first.
std::string Get(const XMLToken& token, const char* name) {
    auto it = token.attributes.find(name);
    return it == token.attributes.end() ? std::string() : it->second;
}

}  // namespace

// The list has at least one entry, as the text before the first comma is read even when empty: ""
// gives {0}. Reading stops at each comma and an empty place counts as 0, so "5,,7" gives {5, 0,
// 7}.
std::vector<int> ParseIntList(const std::string& text) {
    std::vector<int> list{ReadInt(text)};
    for (size_t comma = text.find(','); comma != std::string::npos; comma = text.find(',', comma + 1))
        list.push_back(ReadInt(text, comma + 1));
    return list;
}

// Members are destroyed after this body, so the font goes before the mImage it may have been built
// on, the order ReleaseResource keeps too.
ResourceManager::FontRes::~FontRes() { delete mFont; }

void ResourceManager::FontRes::ReleaseResource() {
    delete mFont;
    mFont = nullptr;
    mImage = nullptr;
}

// The cursors start at the end, so LoadNextResource finds nothing until BeginGroupLoad has set
// them. They are taken from the maps, which must therefore be declared ahead of them in the class.
// With 8 processors mImageReaders is 4, with 2 it is 2.
ResourceManager::ResourceManager(ResourceHost* host)
    : mHost(host),
      mImageCursor(mImages.end()),
      mSoundCursor(mSounds.end()),
      mFontCursor(mFonts.end()),
      mImageReaders(std::min(platform::ProcessorsAvailable(), kMostImageReaders)) {}

ResourceManager::~ResourceManager() {
    // Dropping the readers joins their threads, so this can wait for files in hand before the
    // records are released.
    mReadAhead.reset();
    mGroupsAhead.clear();
    for (ResMap* map : {&mImages, &mSounds, &mFonts})
        for (auto& [id, res] : *map) res->ReleaseResource();
}

bool ResourceManager::Fail(const std::string& message) {
    if (mFailed) return false;
    mFailed = true;
    mErrorText = message;
    if (mParser) {
        if (mParser->Line() > 0) mErrorText += " on Line " + std::to_string(mParser->Line());
        if (!mParser->FileName().empty()) mErrorText += " in File '" + mParser->FileName() + "'";
    }
    return false;
}

// A manager set on this object goes before the host's.
SoundManager* ResourceManager::SoundTarget() {
    if (mSoundManager) return mSoundManager;
    return mHost ? mHost->GetSoundTarget() : nullptr;
}

bool ResourceManager::Is3DActive() { return mHost && mHost->Is3DActive(); }

bool ResourceManager::LoadManifest(const std::string& fileName) {
    mParser = std::make_unique<XMLParser>();
    if (!mParser->OpenFile(fileName)) {
        // Reset before Fail, so that no line or file is added to a message that already names the
        // file.
        mParser.reset();
        return Fail("Resource file not found: " + fileName);
    }
    XMLToken token;
    bool found = false;
    while (!mParser->HasFailed()) {
        if (!mParser->ReadNext(token)) {
            // At a clean end of the file the text is empty: only the line and file remain.
            Fail(mParser->ErrorText());
            break;
        }
        if (token.kind != XMLToken::StartTag) continue;
        if (token.value != "ResourceManifest") {
            Fail("Expecting ResourceManifest tag");
            break;
        }
        found = true;
        break;
    }
    if (!found) {
        mParser.reset();
        return false;
    }
    // The parser stays open just behind the root tag; ReadGroups goes on from there and closes it.
    return ReadGroups();
}

bool ResourceManager::ReadGroups() {
    XMLToken token;
    while (!mParser->HasFailed() && mParser->ReadNext(token)) {
        if (token.kind == XMLToken::StartTag) {
            if (token.value != "Resources") {
                Fail("Invalid Section '" + token.value + "'");
                break;
            }
            mCurrentGroup = Get(token, "id");
            if (mCurrentGroup.empty()) {
                Fail("No id specified.");
                break;
            }
            if (!ReadGroupChildren()) break;
        } else if (token.kind == XMLToken::Text) {
            Fail("Element Not Expected '" + token.value + "'");
            break;
        }
    }
    // ReadGroupChildren returns false without a message when the parser stops, and the parser's
    // error is recorded here. Where a Fail came first, its text stays. This must precede the
    // reset, which takes the error text, line and file name away.
    if (mParser->HasFailed()) Fail(mParser->ErrorText());
    mParser.reset();
    return !mFailed;
}

bool ResourceManager::ReadGroupChildren() {
    XMLToken token;
    while (mParser->ReadNext(token)) {
        if (token.kind == XMLToken::EndTag) return true;
        if (token.kind == XMLToken::Text) return Fail("Element Not Expected '" + token.value + "'");
        if (token.kind != XMLToken::StartTag) continue;
        bool ok;
        if (token.value == "Image")
            ok = ReadImage(token);
        else if (token.value == "Sound")
            ok = ReadSound(token);
        else if (token.value == "Font")
            ok = ReadFont(token);
        else if (token.value == "SetDefaults")
            ok = (ReadSetDefaults(token), true);
        else
            return Fail("Invalid Section '" + token.value + "'");
        if (!ok) return false;
        // An element must be closed at once: the next token has to be its end tag, so text or a
        // nested element inside it fails the manifest.
        XMLToken end;
        if (!mParser->ReadNext(end)) return false;
        if (end.kind != XMLToken::EndTag) return Fail("Unexpected element found.");
    }
    return false;
}

// Defaults apply to the elements after the tag. The end of a group does not reset them, so they
// carry on into later groups until another SetDefaults replaces them. A path of "images" turns an
// element's "logo.png" into "images/logo.png".
void ResourceManager::ReadSetDefaults(const XMLToken& token) {
    if (Has(token, "path")) {
        // An empty value means no default folder, not the root of the file system.
        const std::string path = WithoutTrailingSlash(Get(token, "path"));
        mDefaultPath = path.empty() ? std::string() : path + "/";
    }
    if (Has(token, "idprefix")) mDefaultIdPrefix = WithoutTrailingSlash(Get(token, "idprefix"));
}

bool ResourceManager::ReadCommon(const XMLToken& token, BaseRes& res, std::string& id) {
    const std::string path = Get(token, "path");
    if (path.empty()) return Fail("No path specified.");
    res.mAttributes = token.attributes;
    res.mGroup = mCurrentGroup;
    res.mFromProgram = false;
    // A path starting with "!" gets no default folder. The value "!program" marks a record that
    // the loader and the readers pass over.
    if (path[0] == '!') {
        res.mPath = path;
        res.mFromProgram = path == "!program";
    } else {
        res.mPath = mDefaultPath + path;
    }
    // The prefix goes before a given id as well as one made from the file name: prefix "IMG_" and
    // id "LOGO" give "IMG_LOGO".
    id = mDefaultIdPrefix + (Has(token, "id") ? Get(token, "id") : FileNameOfPath(res.mPath, true));
    return true;
}

// Ids are unique within one map, so an image and a sound may share one. On a duplicate the first
// record stays and the new one is freed.
bool ResourceManager::Insert(ResMap& map, const std::string& id, std::unique_ptr<BaseRes> res) {
    if (!map.emplace(id, std::move(res)).second) return Fail("Resource already defined.");
    return true;
}

bool ResourceManager::ReadImage(const XMLToken& token) {
    auto res = std::make_unique<ImageRes>();
    std::string id;
    if (!ReadCommon(token, *res, id)) return false;
    res->mPalettize = !Has(token, "nopal");
    res->mA4R4G4B4 = Has(token, "a4r4g4b4");
    res->mA8R8G8B8 = Has(token, "a8r8g8b8");
    res->mMinSubdivide = Has(token, "minsubdivide");
    res->mDDSurface = Has(token, "ddsurface");
    // The renderer is asked while the manifest is read and the answer is kept in the record, so a
    // later switch does not alter it. Without a host Is3DActive is false, and "nobits2d" applies.
    res->mDropPixels = Has(token, "nobits") || (Has(token, "nobits3d") && Is3DActive()) ||
                       (Has(token, "nobits2d") && !Is3DActive());
    if (Has(token, "alphaimage")) res->mAlphaImage = mDefaultPath + Get(token, "alphaimage");
    if (Has(token, "alphagrid")) res->mAlphaGrid = mDefaultPath + Get(token, "alphagrid");
    if (Has(token, "alphacolor"))
        res->mAlphaColor = uint32_t(std::strtoul(Get(token, "alphacolor").c_str(), nullptr, 16));
    res->mVariant = Get(token, "variant");
    // A cel count below one would divide the image by zero; above the largest image side no cel
    // could be a pixel wide, and the animation's tables would take gigabytes.
    if (Has(token, "rows")) res->mRows = ReadCelCount(Get(token, "rows"));
    if (Has(token, "cols")) res->mCols = ReadCelCount(Get(token, "cols"));

    const std::string anim = LowercaseCopy(Get(token, "anim"));
    CelAnimation& animation = res->mAnimation;
    if (anim.empty() || anim == "none")
        animation.mKind = CelAnimation::None;
    else if (anim == "once")
        animation.mKind = CelAnimation::Once;
    else if (anim == "pingpong")
        animation.mKind = CelAnimation::PingPong;
    else if (anim == "loop")
        animation.mKind = CelAnimation::Loop;
    else
        return Fail("Invalid animation type.");
    if (animation.mKind != CelAnimation::None) {
        // Without the attribute the frame delay is 1, while the begin and end delays become 0, the
        // value ReadInt gives for empty text.
        animation.mFrameDelay = Has(token, "framedelay") ? ReadInt(Get(token, "framedelay")) : 1;
        const int beginDelay = ReadInt(Get(token, "begindelay"));
        const int endDelay = ReadInt(Get(token, "enddelay"));
        if (Has(token, "perframedelay")) animation.mPerFrameDelay = ParseIntList(Get(token, "perframedelay"));
        if (Has(token, "framemap")) animation.mFrameMap = ParseIntList(Get(token, "framemap"));
        // The longer side of the grid is passed as the count: 1 row of 8 columns gives 8, 2 rows
        // of 4 give 4.
        animation.Prepare(std::max(res->mRows, res->mCols), beginDelay, endDelay);
    }
    return Insert(mImages, id, std::move(res));
}

// The result lies in 1..kMaxCelsPerSide: "0", "-3" and "abc" all give 1, and only a count above
// the limit is logged. The message needs mParser, so call this only while a manifest is being
// read.
int ResourceManager::ReadCelCount(const std::string& text) {
    const int count = ReadInt(text);
    if (count <= kMaxCelsPerSide) return std::max(1, count);
    platform::DebugOutput("Resource file " + mParser->FileName() + ", line " +
                          std::to_string(mParser->Line()) + ": a cel count of " + text + " taken as " +
                          std::to_string(kMaxCelsPerSide) + "\n");
    return kMaxCelsPerSide;
}

bool ResourceManager::ReadSound(const XMLToken& token) {
    auto res = std::make_unique<SoundRes>();
    std::string id;
    if (!ReadCommon(token, *res, id)) return false;
    if (Has(token, "volume")) res->mVolume = std::strtod(Get(token, "volume").c_str(), nullptr);
    if (Has(token, "pan")) res->mPan = ReadInt(Get(token, "pan"));
    return Insert(mSounds, id, std::move(res));
}

bool ResourceManager::ReadFont(const XMLToken& token) {
    auto res = std::make_unique<FontRes>();
    std::string id;
    if (!ReadCommon(token, *res, id)) return false;
    res->mImagePath = Get(token, "image");
    res->mTags = Get(token, "tags");
    return Insert(mFonts, id, std::move(res));
}

// Cursors go back to the first record even if part of the group is loaded, as NextToLoad passes
// over loaded ones. Readers of an earlier load are dropped first; a set that ReadGroupAhead
// started for this group is taken over, so its files are not read again. An error is not cleared
// here, and while one stands the LoadNext functions load nothing.
void ResourceManager::BeginGroupLoad(const std::string& group) {
    mCurrentGroup = group;
    mImageCursor = mImages.begin();
    mSoundCursor = mSounds.begin();
    mFontCursor = mFonts.begin();
    mReadAhead.reset();
    auto ahead = mGroupsAhead.find(group);
    if (ahead != mGroupsAhead.end()) {
        mReadAhead = std::move(ahead->second);
        mGroupsAhead.erase(ahead);
    } else {
        mReadAhead = StartReadingAhead(group);
    }
}

// Keeps at most one set of readers per group, so a second call while one is held changes nothing.
// The set stays in mGroupsAhead until BeginGroupLoad takes it or UnloadGroup drops it.
void ResourceManager::ReadGroupAhead(const std::string& group) {
    if (!mGroupsAhead.count(group))
        if (std::unique_ptr<ImageReadAhead> ahead = StartReadingAhead(group))
            mGroupsAhead.emplace(group, std::move(ahead));
}

// Files are listed in the map's order, which is also the order LoadNextImage walks, so the readers
// work ahead of the loader. The record's address is the key LoadImageRes later takes the picture
// by, so a record must not be replaced while its readers live.
std::unique_ptr<ImageReadAhead> ResourceManager::StartReadingAhead(const std::string& group) {
    if (mImageReaders <= 0) return nullptr;
    std::vector<ImageReadAhead::File> files;
    std::set<std::pair<std::string, std::string>> named;  // a second record of a name finds the first's image
    for (auto& [id, record] : mImages) {
        auto& res = static_cast<ImageRes&>(*record);
        if ((!group.empty() && res.mGroup != group) || res.mFromProgram || res.mImage.GetImage() ||
            res.mPath.empty() || res.mPath[0] == '!')
            continue;
        // Upper case makes "a.png" and "A.PNG" one name. A record left out here gets null from
        // Take and goes through FindOrLoadSharedImage.
        if (named.emplace(UppercaseCopy(res.mPath), UppercaseCopy(res.mVariant)).second)
            files.push_back({&res, res.mPath, res.mAlphaColor});
    }
    if (files.empty()) return nullptr;
    return std::make_unique<ImageReadAhead>(std::move(files), mImageReaders);
}

// After a failure the resources loaded so far stay loaded and another call goes on with the rest.
// The group is entered in mLoadedGroups only when nothing failed.
bool ResourceManager::LoadGroup(const std::string& group) {
    ClearError();
    BeginGroupLoad(group);
    while (LoadNextResource()) {}
    if (mFailed) return false;
    mLoadedGroups.insert(group);
    return true;
}

// Loads one resource per call, images first, then sounds, then fonts, because || stops at the
// first success. False means either that all is done or that something failed; mFailed tells
// which.
bool ResourceManager::LoadNextResource() { return LoadNextImage() || LoadNextSound() || LoadNextFont(); }

namespace {

// The first record at or after the cursor that belongs to the group, is the loader's to load
// and is not loaded yet.
template <typename Res, typename IsLoaded>
Res* NextToLoad(ResourceManager::ResMap& map, ResourceManager::ResMap::iterator& cursor,
                const std::string& group, IsLoaded isLoaded) {
    // The cursor stays on the record returned and passes it in a later call, once isLoaded is true
    // for it. A loader that reports success must therefore have set what isLoaded tests, or
    // LoadGroup would be given the same record for ever.
    for (; cursor != map.end(); ++cursor) {
        auto& res = static_cast<Res&>(*cursor->second);
        if ((group.empty() || res.mGroup == group) && !res.mFromProgram && !isLoaded(res)) return &res;
    }
    return nullptr;
}

}  // namespace

// A standing failure leaves res null, so a call made after one ends the reading ahead as well.
bool ResourceManager::LoadNextImage() {
    ImageRes* res = nullptr;
    if (!mFailed)
        res = NextToLoad<ImageRes>(mImages, mImageCursor, mCurrentGroup,
                                   [](ImageRes& r) { return r.mImage.GetImage() != nullptr; });
    if (!res) {
        mReadAhead.reset();  // the load is over: the readers and their pictures go
        return false;
    }
    return LoadImageRes(*res);
}

bool ResourceManager::LoadNextSound() {
    if (mFailed) return false;
    SoundRes* res = NextToLoad<SoundRes>(mSounds, mSoundCursor, mCurrentGroup,
                                         [](SoundRes& r) { return r.mSoundId != -1; });
    if (!res) return false;
    SoundManager* sounds = SoundTarget();
    // The number is only a candidate until the load succeeds. It is counted up in the last step,
    // so a failed load uses none up.
    if (!sounds || !sounds->LoadSound(mNextSoundId, res->mPath))
        return Fail("Failed to load sound: " + res->mPath);
    // A negative volume or a pan of 0 leaves the sound manager's default untouched.
    if (res->mVolume >= 0) sounds->SetSoundDefaultVolume(mNextSoundId, res->mVolume);
    if (res->mPan != 0) sounds->SetSoundDefaultPan(mNextSoundId, res->mPan);
    res->mSoundId = mNextSoundId++;
    return true;
}

bool ResourceManager::LoadNextFont() {
    if (mFailed) return false;
    FontRes* res = NextToLoad<FontRes>(mFonts, mFontCursor, mCurrentGroup,
                                       [](FontRes& r) { return r.mFont != nullptr; });
    return res && LoadFontRes(*res);
}

bool ResourceManager::LoadImageRes(ImageRes& res) {
    // AlphaFileColor outlives this call, so it is set for this one load and put back before any of
    // the returns below. The readers are given the record's colour as an argument instead.
    ImageLib::AlphaFileColor = res.mAlphaColor;
    bool loadedNow = false;
    // A file the readers could not read is tried again here, as if none had read ahead.
    std::unique_ptr<ImageLib::Image> file = mReadAhead ? mReadAhead->Take(&res) : nullptr;
    ImageSource* source = ImageSource::Current();
    SharedImageHandle handle =
        file ? source->FindOrAdoptSharedImage(res.mPath, res.mVariant, *file, &loadedNow)
             : source->FindOrLoadSharedImage(res.mPath, res.mVariant, &loadedNow);
    ImageLib::AlphaFileColor = 0xFFFFFF;
    MemoryImage* image = handle.GetImage();
    if (!image) return Fail("Failed to load image: " + res.mPath);
    // Alpha files are merged only into an image this call brought in; one that was already shared
    // is taken with the alpha it has. With both kinds given, the grid comes second and overwrites
    // the alpha where it reaches.
    if (loadedNow) {
        if (!res.mAlphaImage.empty() && !ApplyAlphaImage(res, *image, false)) return false;
        if (!res.mAlphaGrid.empty() && !ApplyAlphaImage(res, *image, true)) return false;
    }
    // Follows the merge, which changes the alpha to be analysed. The record gets its handle only
    // after this, so a failed merge leaves it unloaded.
    image->AnalyseAlpha();
    res.mImage = handle;
    image->mDropPixels = res.mDropPixels;
    // Null when the image is not a DDImage; such an image has no surface to check and is converted
    // to a palette at once.
    auto* display = dynamic_cast<DDImage*>(image);
    if (res.mDDSurface) {
        image->AnalyseAlpha();
        // Without translucency the picture can live on a display surface alone.
        if (!image->mHasTranslucent) {
            if (display) display->mWantsSurface = true;
            image->mDropPixels = true;
        }
    }
    // A picture already on a surface is converted when its options are applied next.
    if (res.mPalettize && display && display->PeekSurface())
        image->mPalettize = true;
    else if (res.mPalettize)
        image->ConvertToPalette();
    if (res.mA4R4G4B4) image->mTextureFlags |= TEXFLAG_PREFER_A4R4G4B4;
    if (res.mA8R8G8B8) image->mTextureFlags |= TEXFLAG_PREFER_A8R8G8B8;
    if (res.mMinSubdivide) image->mTextureFlags |= TEXFLAG_MIN_SUBDIVISION;
    // The image gets its own copy in place of the animation it had, and the record keeps the
    // prepared one for loading again after an unload.
    if (res.mAnimation.mKind != CelAnimation::None) {
        delete image->mAnimation;
        image->mAnimation = new CelAnimation(res.mAnimation);
    }
    image->mCelRows = res.mRows;
    image->mCelColumns = res.mCols;
    // Comes last because the palette conversion needs the pixels. It tests the image's flag, not
    // the record's, as the surface case above may have switched it on.
    if (image->mDropPixels) image->DropPixelsKeepDisplayCopy();
    return true;
}

// An alpha image covers the whole picture; an alpha grid covers one cel and is repeated over all
// of them. For a 128 x 64 picture with 4 columns and 2 rows the grid file must be 32 x 32, and
// another size fails. The division drops remainders: a width of 130 in 4 columns also gives 32,
// and the last 2 pixels of each line keep their alpha.
bool ResourceManager::ApplyAlphaImage(ImageRes& res, MemoryImage& image, bool grid) {
    const std::string& alphaPath = grid ? res.mAlphaGrid : res.mAlphaImage;
    std::unique_ptr<ImageLib::Image> alpha = ImageLib::LoadImageFile(alphaPath, true);
    if (!alpha) return Fail("Failed to load image: " + alphaPath);
    const int cols = std::max(1, res.mCols), rows = std::max(1, res.mRows);
    const int cellWidth = grid ? image.mWidth / cols : image.mWidth;
    const int cellHeight = grid ? image.mHeight / rows : image.mHeight;
    if (alpha->width != cellWidth || alpha->height != cellHeight)
        return Fail(FormatText(grid ? "GridAlphaImage size mismatch between %s and %s"
                                    : "AlphaImage size mismatch between %s and %s",
                               res.mPath.c_str(), alphaPath.c_str()));
    uint32_t* pixels = image.GetPixels();
    if (!pixels) return true;
    const int repeatX = grid ? cols : 1, repeatY = grid ? rows : 1;
    for (int celY = 0; celY < repeatY; ++celY)
        for (int celX = 0; celX < repeatX; ++celX)
            for (int y = 0; y < cellHeight; ++y) {
                const uint32_t* source = alpha->Row(y);
                // With 32 x 32 cels in a picture 128 wide, celY 1, y 3 and celX 2 give (32 + 3) *
                // 128 + 64 = 4544. Multiplying as size_t keeps a large picture's offset out of int
                // range trouble.
                uint32_t* row =
                    pixels + size_t(celY * cellHeight + y) * size_t(image.mWidth) + size_t(celX) * cellWidth;
                // The colour stays and the file's lowest byte, its blue, replaces the alpha:
                // 0xFF102030 with a source of 0xFF808080 becomes 0x80102030.
                for (int x = 0; x < cellWidth; ++x)
                    row[x] = (row[x] & 0x00FFFFFFu) | ((source[x] & 0xFFu) << 24);
            }
    image.NotePixelsChanged();
    return true;
}

// Builds the font from its path and a separate image, by copying a loaded font, or from its path
// alone. A given image decides first, even over a "!ref:" path.
bool ResourceManager::LoadFontRes(FontRes& res) {
    ImageFont* font = nullptr;
    if (!res.mImagePath.empty()) {
        MemoryImage* image = ImageSource::Current()->LoadImageFile(res.mImagePath, false);
        if (!image) return Fail("Failed to load image: " + res.mImagePath);
        res.mImage = image;
        font = new ImageFont(mHost, image, res.mPath);
    } else if (res.mPath.rfind("!ref:", 0) == 0) {
        // The 5 is the length of "!ref:". The rest is looked up as it stands, so it must be the
        // full id, any prefix included. That font must be loaded already, by an earlier group or
        // earlier in this one's order.
        const std::string refId = res.mPath.substr(5);
        auto found = mFonts.find(refId);
        Font* source = found == mFonts.end() ? nullptr : static_cast<FontRes&>(*found->second).mFont;
        if (!source) return Fail("Ref font not found: " + refId);
        font = static_cast<ImageFont*>(source->Clone());
    } else {
        font = new ImageFont(mHost, res.mPath);
    }
    // The constructors return no result, so success is asked for here. The record does not hold
    // the font yet, so it is deleted by hand, before its image is let go.
    if (!font->IsLoaded()) {
        delete font;
        res.mImage = nullptr;
        return Fail("Failed to load font: " + res.mPath);
    }
    // Split at ",", blank, CR, LF and tab; a std::string, so no length limit applies.
    const std::string& tags = res.mTags;
    size_t start = 0;
    while (start < tags.size()) {
        // After the last separator find_first_of gives npos, which min turns into the length.
        // Neighbouring separators leave an empty piece that is skipped: "bold, big" yields "bold"
        // and "big".
        const size_t end = std::min(tags.find_first_of(", \r\n\t", start), tags.size());
        if (end > start) font->AddTag(tags.substr(start, end - start));
        start = end + 1;
    }
    res.mFont = font;
    return true;
}

// Only what the records hold is released. The records stay, so the group can be loaded again
// without reading the manifest.
void ResourceManager::UnloadGroupOfMap(ResMap& map, const std::string& group) {
    for (auto& [id, res] : map)
        if (group.empty() || res->mGroup == group) res->ReleaseResource();
}

void ResourceManager::UnloadGroup(const std::string& group) {
    UnloadGroupOfMap(mImages, group);
    UnloadGroupOfMap(mSounds, group);
    UnloadGroupOfMap(mFonts, group);
    mLoadedGroups.erase(group);
    // Pictures read ahead go too. Dropping a set joins its readers, so this can wait for a file in
    // hand.
    if (group.empty())
        mGroupsAhead.clear();
    else
        mGroupsAhead.erase(group);
}

// Counts records whether or not they are loaded.
int ResourceManager::CountGroupResources(const std::string& group) const {
    int count = 0;
    for (const ResMap* map : {&mImages, &mSounds, &mFonts}) {
        if (group.empty()) {
            count += int(map->size());
            continue;
        }
        for (const auto& [id, res] : *map)
            if (res->mGroup == group && !res->mFromProgram) ++count;
    }
    return count;
}

// An unknown id gives an empty handle, not an error; ImageOrThrow is for callers that cannot go on
// without the image.
SharedImageHandle ResourceManager::FindImageHandle(const std::string& id) {
    auto it = mImages.find(id);
    if (it == mImages.end()) return SharedImageHandle();
    return static_cast<ImageRes&>(*it->second).mImage;
}

// The record keeps ownership, so the pointer is good only until the font's group is unloaded. Null
// means an unknown id or a font not loaded.
Font* ResourceManager::FindFont(const std::string& id) {
    auto it = mFonts.find(id);
    return it == mFonts.end() ? nullptr : static_cast<FontRes&>(*it->second).mFont;
}

// A record whose image is not loaded counts as not found. Fail also sets mFailed, so loading stops
// until the error is cleared, and the exception carries the first error still recorded.
SharedImageHandle ResourceManager::ImageOrThrow(const std::string& id) {
    auto it = mImages.find(id);
    if (it != mImages.end()) {
        auto& res = static_cast<ImageRes&>(*it->second);
        if (res.mImage.GetImage()) return res.mImage;
    }
    Fail("Image resource not found: " + id);
    throw ResourceManagerException(mErrorText);
}

// An id of -1 marks a sound that is not loaded, which is treated like an unknown one.
int ResourceManager::SoundOrThrow(const std::string& id) {
    auto it = mSounds.find(id);
    if (it != mSounds.end()) {
        auto& res = static_cast<SoundRes&>(*it->second);
        if (res.mSoundId != -1) return res.mSoundId;
    }
    Fail("Sound resource not found: " + id);
    throw ResourceManagerException(mErrorText);
}

Font* ResourceManager::FontOrThrow(const std::string& id) {
    if (Font* font = FindFont(id)) return font;
    Fail("Font resource not found: " + id);
    throw ResourceManagerException(mErrorText);
}

}  // namespace Plinth
