#pragma once
#include <string>

namespace Plinth {

class Image;
class MemoryImage;

// What image fonts need of the application. With no host, a font reports its errors only through
// its error text and copies its glyph images itself.
class FontHost {
public:
    virtual ~FontHost() = default;
    // A font description that cannot be read is fatal for the application.
    virtual void ShowFatalError(const std::string& text) = 0;
    // A copy of the image made the way the application makes its images (display copies
    // included), owned by the caller.
    virtual MemoryImage* DuplicateImage(Image* image) = 0;
};

}  // namespace Plinth
