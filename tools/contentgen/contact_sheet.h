#pragma once
// One review picture of the whole pack: every image and font sample with its id.
#include <memory>
#include <string>
#include <vector>

#include "engine/imagelib/ImageLib.h"

namespace contentgen {

class ContactSheet {
public:
    void AddImage(const std::string& label, const std::string& file);
    // A line of sample text drawn with the image font of that description, as the game draws it.
    void AddFont(const std::string& label, const std::string& description);
    bool Write(const std::string& path) const;

private:
    struct Entry {
        std::string label;
        std::string file;
        bool font;
    };
    std::vector<Entry> entries_;
};

}  // namespace contentgen
