/*
 * Holds the process-wide skin settings and the one current skin in a single static object. The
 * setters only store values; create_skin hands them to a new Skin, which also asks for the
 * resources file while it is being built. Changing a file name or the language later therefore has
 * no effect until the next create_skin.
 */
#include "framework/plinth/SkinSettings.h"

#include <memory>

#include "framework/plinth/Skin.h"

namespace zelvo::plinth {

namespace {

struct Settings {
    std::string skin_file;
    std::string language;
    std::string texts_file;
    std::string resources_file = "properties/resources.xml";
    // No setter here changes this. Skin reads it each time it builds a file path.
    std::string data_folder = "data/";
    Point screen_size;
    std::unique_ptr<Skin> skin;
};

Settings& settings() {
    // Built on first use, so calls made during static initialisation of other files find it ready.
    static Settings s;
    return s;
}

}  // namespace

void set_skin_file(const std::string& file) { settings().skin_file = file; }
void set_language(const std::string& language) { settings().language = language; }
const std::string& language() { return settings().language; }
void set_texts_file(const std::string& file) { settings().texts_file = file; }
void set_resources_file(const std::string& file) { settings().resources_file = file; }
const std::string& skin_file() { return settings().skin_file; }
const std::string& texts_file() { return settings().texts_file; }
const std::string& resources_file() { return settings().resources_file; }
const std::string& data_folder() { return settings().data_folder; }
Point screen_size() { return settings().screen_size; }
void set_screen_size(Point size) { settings().screen_size = size; }

Skin* skin() { return settings().skin.get(); }

void create_skin(ResourceManager* resources) {
    Settings& s = settings();
    // The old skin goes first: its cached images may share files with the new one.
    s.skin.reset();
    // Until this assignment completes, skin() returns null. Pointers to the old skin are already
    // invalid.
    s.skin = std::make_unique<Skin>(resources, s.skin_file, s.texts_file, s.language);
}

void create_skin_and_load(ResourceManager* resources, const std::string& group) {
    create_skin(resources);
    // If the group fails to load, this throws, but the new skin stays current.
    skin()->load_resources(group);
}

void reset_skin_settings() { settings() = Settings(); }

}  // namespace zelvo::plinth
