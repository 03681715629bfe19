/*
 * Keeps shared images in a map keyed by uppercased name and variant, and hands out counted handles
 * to its entries. Both lookups go through FindOrMake and differ only in the function that makes a
 * new entry's image. One lock guards the map, and an entry stays until CleanUp finds its count at
 * zero or the table is destroyed. While no source is set as current, a table made on first need
 * answers instead.
 */
#include "engine/graphics/ImageSource.h"

#include "engine/graphics/MemoryImage.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/util/Strings.h"

namespace Plinth {

namespace {

ImageSource*& CurrentSource() {
    static ImageSource* source = nullptr;
    return source;
}

MemoryImage* ImageOf(ImageLib::Image& file, bool analyse) {
    auto* image = new MemoryImage();
    image->TakePixels(file, analyse);
    return image;
}

// Never destroyed: its images may belong to an application that is gone by static destruction.
SharedImageTable& ProcessTable() {
    static SharedImageTable* table = new SharedImageTable;
    return *table;
}

}  // namespace

ImageSource* ImageSource::Current() {
    ImageSource* source = CurrentSource();
    return source ? source : &ProcessTable();
}

void ImageSource::SetCurrent(ImageSource* source) { CurrentSource() = source; }

// Entries are deleted whatever their reference count, so handles must be gone before the table is.
SharedImageTable::~SharedImageTable() {
    for (auto& [key, entry] : mEntries) {
        delete entry->mImage;
        delete entry;
    }
}

SharedImageHandle SharedImageTable::FindOrMake(const std::string& name, const std::string& variant,
                                               bool* loadedNow, const std::function<MemoryImage*()>& make) {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    auto key = std::make_pair(UppercaseCopy(name), UppercaseCopy(variant));
    auto found = mEntries.find(key);
    const bool isNew = found == mEntries.end();
    // The entry is in the map before its image is made: a nested lookup of the same key on this
    // thread passes the recursive lock and finds it, still without an image, instead of loading
    // again.
    if (isNew) found = mEntries.emplace(key, new SharedImageEntry).first;
    // Taken before make runs, so that the entry is counted and a CleanUp during the load does not
    // sweep it.
    SharedImageHandle handle(found->second);
    if (loadedNow) *loadedNow = isNew;
    if (isNew) found->second->mImage = make();
    return handle;
}

SharedImageHandle SharedImageTable::FindOrLoadSharedImage(const std::string& name, const std::string& variant,
                                                          bool* loadedNow) {
    return FindOrMake(name, variant, loadedNow, [&]() -> MemoryImage* {
        if (!name.empty() && name[0] == '!') return new MemoryImage();
        return LoadImageFile(name, false);
    });
}

SharedImageHandle SharedImageTable::FindOrAdoptSharedImage(const std::string& name,
                                                           const std::string& variant, ImageLib::Image& file,
                                                           bool* loadedNow) {
    return FindOrMake(name, variant, loadedNow, [&] { return ImageOf(file, false); });
}

MemoryImage* SharedImageTable::LoadImageFile(const std::string& path, bool analyse) {
    std::unique_ptr<ImageLib::Image> file = ImageLib::LoadImageFile(path, true);
    return file ? ImageOf(*file, analyse) : nullptr;
}

void SharedImageTable::CleanUp() {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    for (auto it = mEntries.begin(); it != mEntries.end();) {
        if (it->second->mRefCount == 0) {
            // The image's destructor calls its host, which must therefore still exist.
            delete it->second->mImage;
            delete it->second;
            it = mEntries.erase(it);
        } else {
            ++it;
        }
    }
}

size_t SharedImageTable::EntryCount() {
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return mEntries.size();
}

}  // namespace Plinth
