/*
 * Counts the handles on each shared image entry and lets go of whatever a handle held before it
 * takes something new. Every assignment that changes a handle goes through Release, as does
 * destruction.
 */
#include "engine/graphics/SharedImage.h"

#include "engine/graphics/ImageHost.h"
#include "engine/graphics/MemoryImage.h"

namespace Plinth {

SharedImageHandle::SharedImageHandle(SharedImageEntry* entry) : mEntry(entry) {
    if (mEntry) ++mEntry->mRefCount;
}

SharedImageHandle::SharedImageHandle(const SharedImageHandle& other)
    : mEntry(other.mEntry), mOwnImage(other.mOwnImage) {
    if (mEntry) ++mEntry->mRefCount;
}

SharedImageHandle::~SharedImageHandle() { Release(); }

SharedImageHandle& SharedImageHandle::operator=(const SharedImageHandle& other) {
    // Assigning a handle to itself must not let go of its own entry first.
    if (&other == this) return *this;
    SharedImageEntry* entry = other.mEntry;
    if (entry) ++entry->mRefCount;
    Release();
    mEntry = entry;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(SharedImageEntry* entry) {
    // Counting up before Release matters when the handle already holds this entry: a count of 1
    // goes to 2 and back to 1, never touching zero, so no clean-up is asked for.
    if (entry) ++entry->mRefCount;
    Release();
    mEntry = entry;
    return *this;
}

SharedImageHandle& SharedImageHandle::operator=(MemoryImage* image) {
    Release();
    mOwnImage = image;
    return *this;
}

void SharedImageHandle::Release() {
    if (mOwnsOwnImage && mOwnImage) delete mOwnImage;
    mOwnImage = nullptr;
    if (mEntry) {
        // The last handle deletes neither entry nor image; it only flags the host, if there is
        // one.
        if (--mEntry->mRefCount == 0) {
            if (ImageHost* host = ImageHost::Current()) host->SetSharedImagesNeedCleanUp();
        }
        mEntry = nullptr;
    }
}

MemoryImage* SharedImageHandle::GetImage() const {
    // A private image wins over the entry's.
    if (mOwnImage) return mOwnImage;
    return mEntry ? mEntry->mImage : nullptr;
}

MemoryImage* SharedImageHandle::GetEntryImage() const { return mEntry ? mEntry->mImage : nullptr; }

}  // namespace Plinth
