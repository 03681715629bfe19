#pragma once
#include <cstdint>

namespace Plinth {

class MemoryImage;
class NativeDisplay;

// What images need of the application that owns them. The application implements it and makes
// itself the current host; with no host, images work on their own (no registry, no display, no 3D).
class ImageHost {
public:
    virtual ~ImageHost() = default;

    // Every memory image registers at construction and unregisters at destruction; unregistering
    // also lets the display forget the image's textures.
    virtual void RegisterImage(MemoryImage* image) = 0;
    virtual void UnregisterImage(MemoryImage* image) = 0;
    // Has the renderer forget the image's textures.
    virtual void DropImageFromDisplay(MemoryImage* image) = 0;
    virtual bool Is3DActive() = 0;
    // The display whose pixel format display copies use; null before it opens.
    virtual NativeDisplay* GetDisplay() = 0;
    // Rebuilds an image's pixels from its textures; false when that fails.
    virtual bool ReadBackTextures(MemoryImage* image) = 0;
    // A shared-image entry lost its last handle: unreferenced entries are to be swept.
    virtual void SetSharedImagesNeedCleanUp() = 0;
    // The application's saturation table; the default is the shared one below.
    virtual const uint8_t* GetSaturationTable();

    static ImageHost* Current() { return sCurrent; }
    static void SetCurrent(ImageHost* host) { sCurrent = host; }

private:
    static ImageHost* sCurrent;
};

// 512 bytes, entry i = min(i, 255): table[a + b] is the saturated sum of two channels.
const uint8_t* SaturationTable();

}  // namespace Plinth
