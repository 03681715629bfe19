#pragma once

namespace Plinth {

class MemoryImage;

// An image the application keeps by name, with the number of handles that refer to it.
struct SharedImageEntry {
    MemoryImage* mImage = nullptr;
    int mRefCount = 0;
};

// A counted reference to a shared entry, or a private image of its own.
class SharedImageHandle {
public:
    SharedImageHandle() = default;
    SharedImageHandle(SharedImageEntry* entry);
    // Shares the entry; the private image pointer is copied but never owned by the copy.
    SharedImageHandle(const SharedImageHandle& other);
    ~SharedImageHandle();

    // Shares the other's entry only.
    SharedImageHandle& operator=(const SharedImageHandle& other);
    SharedImageHandle& operator=(SharedImageEntry* entry);
    // Holds a private image; it is deleted on release only when mOwnsOwnImage is set.
    SharedImageHandle& operator=(MemoryImage* image);

    void Release();
    MemoryImage* GetImage() const;
    MemoryImage* GetEntryImage() const;
    SharedImageEntry* GetEntry() const { return mEntry; }

    operator MemoryImage*() const { return GetImage(); }
    MemoryImage* operator->() const { return GetImage(); }

    SharedImageEntry* mEntry = nullptr;
    MemoryImage* mOwnImage = nullptr;
    bool mOwnsOwnImage = false;
};

}  // namespace Plinth
