#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/Color.h"
#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Point.h"

namespace Plinth {
class Font;
class MemoryImage;
}  // namespace Plinth

namespace zelvo {
class TextTemplate;
}

namespace zelvo::plinth {

class ResourceManager;

// The game's look and words: the skin file and the string table flattened to keys, the
// resource manager's images and fonts by id, and loose image files with a cache. Reads never
// fail: a missing key gives an empty text, 0, false, (0, 0) or opaque black, and a missing text
// shows its key.
class Skin {
public:
    using ImageFile = std::shared_ptr<Plinth::MemoryImage>;

    // Reads the resources file into the manager, then flattens the skin file and the texts file.
    // A file that does not read whole is logged and named in faults(); what came before the
    // fault is kept.
    Skin(ResourceManager* resources, const std::string& skin_file, const std::string& texts_file,
         const std::string& language);
    Skin(const Skin&) = delete;
    Skin& operator=(const Skin&) = delete;

    bool has(const std::string& key) const { return attributes_.count(key) != 0; }
    bool has_attribute(const std::string& path, const std::string& name) const {
        return has(key(path, name));
    }
    std::string attribute(const std::string& path, const std::string& name) const;
    bool get_string(const std::string& path, const std::string& name, std::string& out) const;
    int get_int(const std::string& path, const std::string& name) const;
    float get_float(const std::string& path, const std::string& name) const;
    // True only for the exact text "true".
    bool get_bool(const std::string& path, const std::string& name) const;
    Point position(const std::string& path) const { return point(path, "position"); }
    Point dimensions(const std::string& path) const { return point(path, "dimensions"); }
    Point offset(const std::string& path) const { return point(path, "offset"); }
    // Three numbers: opaque; four or five: the fourth is the alpha.
    Plinth::Color color(const std::string& path) const;
    // The data folder followed by the "path" attribute.
    std::string file_path(const std::string& path) const;

    bool has_text(const std::string& key) const { return texts_.count(key) != 0; }
    std::string text(const std::string& key) const;
    std::string format_text(const std::string& key, const TextTemplate& values) const;

    // Throws the resource manager's exception when no image or font has the id.
    Plinth::SharedImageHandle image(const std::string& id) const;
    Plinth::SharedImageHandle find_image(const std::string& id) const;
    Plinth::Font* font(const std::string& id) const;
    Plinth::Font* find_font(const std::string& id) const;

    // The file named by `file_path(path)` through the application's image loader; cached by file
    // name unless `no_cache` (a failed load caches the empty result too).
    ImageFile load_image_file(const std::string& path, bool no_cache = false);
    // The cached files are the application's images: they go before the application does.
    void clear_image_cache() { image_cache_.clear(); }
    // Loads a group whole unless it is loaded; a failure is logged and thrown as
    // std::runtime_error with the manager's error text.
    void load_resources(const std::string& group);

    const std::string& language() const { return language_; }
    ResourceManager* resource_manager() const { return resources_; }
    const std::map<std::string, std::string>& attributes() const { return attributes_; }
    // One line for each of its files that did not read whole, naming the file and the fault.
    const std::vector<std::string>& faults() const { return faults_; }

private:
    void add_fault(const std::string& fault);
    static std::string key(const std::string& path, const std::string& name) { return path + "/@" + name; }
    Point point(const std::string& path, const char* name) const;

    std::map<std::string, std::string> attributes_;
    std::map<std::string, std::string> texts_;
    std::string language_;
    ResourceManager* resources_;
    std::map<std::string, ImageFile> image_cache_;
    std::vector<std::string> faults_;
};

// Both files are flattened the same way, keeping the root element's name: an attribute gives
// "section/tag/@name", a text gives its element's path. A later key wins; a missing file adds
// nothing. The fault of a file that does not read to its end (broken, or cut with elements still
// open), "" for a whole or missing one.
std::string flatten_skin_file(const std::string& file, std::map<std::string, std::string>& out);

}  // namespace zelvo::plinth
