#pragma once
#include <exception>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/Image.h"
#include "engine/graphics/SharedImage.h"

namespace Plinth {

class Font;
class ImageReadAhead;
class MemoryImage;
class ResourceHost;
class SoundManager;
class XMLParser;
struct XMLToken;

// Thrown by the get-or-throw lookups; carries the manager's error text at the time of the throw.
class ResourceManagerException : public std::exception {
public:
    explicit ResourceManagerException(std::string text) : mText(std::move(text)) {}
    const char* what() const noexcept override { return mText.c_str(); }
    std::string mText;
};

// Numbers read at the start and after every ","; an empty text gives one 0.
std::vector<int> ParseIntList(const std::string& text);

// Loads and owns the images, fonts and sounds of resource groups declared in manifests. The
// application creates one and the UI framework replaces it with its own; the application deletes
// whichever it holds. Manifests are the program's own data, installed with it: their paths (and
// those of the font descriptions they name) may be absolute or climb with "..", and are trusted as
// the program itself is. Sizes and counts in them are still bounded, as a damaged file's would be.
class ResourceManager {
public:
    // Rows and columns of cels: no cel can be narrower than a pixel of the largest image.
    static constexpr int kMaxCelsPerSide = 16384;
    struct BaseRes {
        virtual ~BaseRes() = default;
        virtual void ReleaseResource() {}

        std::string mGroup;
        std::string mPath;
        std::map<std::string, std::string> mAttributes;
        bool mFromProgram = false;  // "!program": made by the program, never loaded here
    };

    struct ImageRes : BaseRes {
        void ReleaseResource() override { mImage.Release(); }

        SharedImageHandle mImage;
        std::string mAlphaImage;
        std::string mAlphaGrid;
        std::string mVariant;
        bool mPalettize = true;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mMinSubdivide = false;
        bool mDDSurface = false;
        bool mDropPixels = false;
        int mRows = 1;
        int mCols = 1;
        uint32_t mAlphaColor = 0xFFFFFF;
        CelAnimation mAnimation;
    };

    struct SoundRes : BaseRes {
        void ReleaseResource() override { mSoundId = -1; }  // the sound stays in the sound manager

        int mSoundId = -1;
        double mVolume = -1.0;
        int mPan = 0;
    };

    struct FontRes : BaseRes {
        ~FontRes() override;
        void ReleaseResource() override;

        Font* mFont = nullptr;  // owned
        // The image a widths-table font was built from; its font data owns it, so that copies of the
        // font made through "!ref:" keep drawing after this resource is released.
        MemoryImage* mImage = nullptr;
        std::string mImagePath;
        std::string mTags;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;

    explicit ResourceManager(ResourceHost* host);
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    virtual void UnloadGroup(const std::string& group);
    virtual void UnloadGroupOfMap(ResMap& map, const std::string& group);
    virtual bool LoadImageRes(ImageRes& res);
    virtual bool LoadFontRes(FontRes& res);
    virtual ~ResourceManager();
    virtual bool LoadNextImage();
    virtual bool LoadNextSound();
    virtual bool LoadNextFont();
    virtual bool LoadNextResource();
    virtual void BeginGroupLoad(const std::string& group);
    virtual bool LoadGroup(const std::string& group);
    virtual SharedImageHandle ImageOrThrow(const std::string& id);
    virtual int SoundOrThrow(const std::string& id);
    virtual Font* FontOrThrow(const std::string& id);

    bool LoadManifest(const std::string& fileName);
    bool HasFailed() const { return mFailed; }
    std::string ErrorText() const { return mErrorText; }
    bool GroupIsLoaded(const std::string& group) const { return mLoadedGroups.count(group) != 0; }
    int CountGroupResources(const std::string& group) const;
    SharedImageHandle FindImageHandle(const std::string& id);
    Font* FindFont(const std::string& id);

    // Sounds go to this manager instead of the application's (null: the application's again).
    void SetSoundManager(SoundManager* sounds) { mSoundManager = sounds; }
    // The image files of a group whose load begins are read ahead on this many threads while the
    // group loads in its own order; 0 reads each file as its image is loaded. The default goes by
    // the processors the program may use.
    void SetImageReaders(int readers) { mImageReaders = readers; }
    // Starts reading a group's image files before its load begins, so that a later load of the
    // group (a loading screen's, once the logos are gone) finds them read. Loads of other groups in
    // between neither use nor stop these readers.
    void ReadGroupAhead(const std::string& group);

    const ResMap& Images() const { return mImages; }
    const ResMap& Sounds() const { return mSounds; }
    const ResMap& Fonts() const { return mFonts; }

    ResourceHost* mHost;

protected:
    // Records only the first error since the last LoadGroup; always false.
    bool Fail(const std::string& message);
    // For a subclass that loads a group step by step: forget the last error before it starts,
    // and enter the group as loaded once every resource is in.
    void ClearError() {
        mFailed = false;
        mErrorText.clear();
    }
    void MarkGroupLoaded(const std::string& group) { mLoadedGroups.insert(group); }

private:
    bool ReadGroups();
    bool ReadGroupChildren();
    bool ReadCommon(const XMLToken& token, BaseRes& res, std::string& id);
    bool ReadImage(const XMLToken& token);
    int ReadCelCount(const std::string& text);
    bool ReadSound(const XMLToken& token);
    bool ReadFont(const XMLToken& token);
    void ReadSetDefaults(const XMLToken& token);
    bool Insert(ResMap& map, const std::string& id, std::unique_ptr<BaseRes> res);
    bool ApplyAlphaImage(ImageRes& res, MemoryImage& image, bool grid);
    SoundManager* SoundTarget();
    bool Is3DActive();
    std::unique_ptr<ImageReadAhead> StartReadingAhead(const std::string& group);

    std::set<std::string> mLoadedGroups;
    ResMap mImages;
    ResMap mSounds;
    ResMap mFonts;
    ResMap::iterator mImageCursor;
    ResMap::iterator mSoundCursor;
    ResMap::iterator mFontCursor;
    int mNextSoundId = 0;
    std::unique_ptr<XMLParser> mParser;
    std::string mErrorText;
    bool mFailed = false;
    std::string mCurrentGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    SoundManager* mSoundManager = nullptr;
    int mImageReaders;
    std::unique_ptr<ImageReadAhead> mReadAhead;
    // Read ahead of their loads, by group.
    std::map<std::string, std::unique_ptr<ImageReadAhead>> mGroupsAhead;
};

}  // namespace Plinth
