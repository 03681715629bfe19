#pragma once
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/graphics/SharedImage.h"

namespace ImageLib {
class Image;
}

namespace Plinth {

class MemoryImage;

// Where fonts and the resource manager get file images: the shared-image table keyed by name and
// variant, and plain loads owned by the caller. The application provides one; until it makes
// itself current, a process-wide table of memory images serves.
class ImageSource {
public:
    virtual ~ImageSource() = default;

    // The entry of (name, variant), both compared without letter case; a new entry loads its image
    // (a name starting with "!" gets an empty image). A failed load leaves the entry without an
    // image and is not retried. loadedNow (may be null) says whether this call made the entry.
    virtual SharedImageHandle FindOrLoadSharedImage(const std::string& name, const std::string& variant,
                                                    bool* loadedNow) = 0;
    // The same for a file already read from name (alpha files merged): a new entry takes its
    // picture instead of reading the file again; an entry there already leaves it unused.
    virtual SharedImageHandle FindOrAdoptSharedImage(const std::string& name, const std::string& variant,
                                                     ImageLib::Image& file, bool* loadedNow) = 0;
    // A new image read from the file (alpha files merged), owned by the caller; null when unreadable.
    virtual MemoryImage* LoadImageFile(const std::string& path, bool analyse) = 0;

    static ImageSource* Current();
    // Null goes back to the process-wide table.
    static void SetCurrent(ImageSource* source);
};

// The table itself, usable on its own.
class SharedImageTable : public ImageSource {
public:
    SharedImageTable() = default;
    ~SharedImageTable() override;
    SharedImageTable(const SharedImageTable&) = delete;
    SharedImageTable& operator=(const SharedImageTable&) = delete;

    SharedImageHandle FindOrLoadSharedImage(const std::string& name, const std::string& variant,
                                            bool* loadedNow) override;
    SharedImageHandle FindOrAdoptSharedImage(const std::string& name, const std::string& variant,
                                             ImageLib::Image& file, bool* loadedNow) override;
    MemoryImage* LoadImageFile(const std::string& path, bool analyse) override;

    // Deletes the entries no handle refers to any more.
    void CleanUp();
    size_t EntryCount();

private:
    SharedImageHandle FindOrMake(const std::string& name, const std::string& variant, bool* loadedNow,
                                 const std::function<MemoryImage*()>& make);

    std::recursive_mutex mLock;
    std::map<std::pair<std::string, std::string>, SharedImageEntry*> mEntries;
};

}  // namespace Plinth
