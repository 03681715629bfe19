/*
 * Turns the skin and text XML files into flat key maps and answers lookups from them, converting
 * values to numbers, points and colours on each read. Images and fonts come from the resource
 * manager, which the skin uses but does not delete; loose image files go through the application
 * and a cache. Faults in the files are logged and collected rather than thrown, so a partly read
 * skin still works. Only image, font and load_resources report a failure by throwing.
 */
#include "framework/plinth/Skin.h"

#include <cstdlib>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/resources/XMLParser.h"
#include "framework/plinth/NumberList.h"
#include "framework/plinth/ResourceManager.h"
#include "framework/plinth/SkinSettings.h"
#include "zelvo/failure.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"
#include "zelvo/text_template.h"

namespace zelvo::plinth {

namespace {

// The most numbers a point or a colour reads; a list that goes on past them is not read further.
constexpr size_t kPointNumbers = 3;
constexpr size_t kColorNumbers = 5;
constexpr int kOpaque = 255;

}  // namespace

std::string flatten_skin_file(const std::string& file, std::map<std::string, std::string>& out) {
    Plinth::XMLParser parser;
    // A file that cannot be opened counts as no fault, so a missing texts file, for one, leaves no
    // entry in faults().
    if (!parser.OpenFile(file)) return std::string();
    Plinth::XMLToken token;
    // Elements still open at a clean end: a file cut between two elements.
    int open = 0;
    while (parser.ReadNext(token)) {
        if (token.kind == Plinth::XMLToken::StartTag) {
            ++open;
            // A start tag's section is the path of its parent. Tag "button" in section "skin/menu"
            // with attribute "color" gives "skin/menu/button/@color"; the root has an empty
            // section and gets no leading slash. The "/@" keeps attribute keys apart from text
            // keys.
            const std::string prefix =
                (token.section.empty() ? "" : token.section + "/") + token.value + "/@";
            for (const auto& [name, value] : token.attributes) out[prefix + name] = value;
        } else if (token.kind == Plinth::XMLToken::EndTag) {
            --open;
        } else if (token.kind == Plinth::XMLToken::Text) {
            out[token.section] = token.value;
        }
    }
    // Tested before the open count, since a parse error usually leaves elements open too and its
    // own message says more.
    if (parser.HasFailed()) return parser.ErrorText() + " on line " + std::to_string(parser.Line());
    if (open > 0) return "Unexpected End of File on line " + std::to_string(parser.Line());
    return std::string();
}

Skin::Skin(ResourceManager* resources, const std::string& skin_file, const std::string& texts_file,
           const std::string& language)
    : language_(language), resources_(resources) {
    // The manifest's name comes from the process-wide settings, not from a parameter, so it must
    // be set before a skin is built. Without a manager this step is skipped. A fault here does not
    // stop the two files below from being read.
    if (resources_ && !resources_->LoadManifest(resources_file()))
        add_fault("Resources file " + resources_file() + ": " + resources_->ErrorText());
    if (std::string fault = flatten_skin_file(skin_file, attributes_); !fault.empty())
        add_fault("Skin file " + skin_file + ": " + fault);
    if (std::string fault = flatten_skin_file(texts_file, texts_); !fault.empty())
        add_fault("Texts file " + texts_file + ": " + fault);
}

void Skin::add_fault(const std::string& fault) {
    log_write_string(error_log(), fault);
    faults_.push_back(fault);
}

std::string Skin::attribute(const std::string& path, const std::string& name) const {
    auto it = attributes_.find(key(path, name));
    return it == attributes_.end() ? std::string() : it->second;
}

// Unlike attribute, this tells a missing key from an empty value. On false, out keeps what the
// caller put in it.
bool Skin::get_string(const std::string& path, const std::string& name, std::string& out) const {
    auto it = attributes_.find(key(path, name));
    if (it == attributes_.end()) return false;
    out = it->second;
    return true;
}

int Skin::get_int(const std::string& path, const std::string& name) const {
    // Leading digits count and the rest is dropped: "12px" gives 12, and text without a number
    // gives 0.
    return std::atoi(attribute(path, name).c_str());
}

float Skin::get_float(const std::string& path, const std::string& name) const {
    return static_cast<float>(std::atof(attribute(path, name).c_str()));
}

bool Skin::get_bool(const std::string& path, const std::string& name) const {
    return attribute(path, name) == "true";
}

Point Skin::point(const std::string& path, const char* name) const {
    // Reading up to three numbers lets a list that is too long be noticed: "10,20" gives (10, 20),
    // but "10,20,30" has size 3 and gives (0, 0).
    const std::vector<int> n = read_number_list(attribute(path, name), kPointNumbers);
    return n.size() == 2 ? Point{n[0], n[1]} : Point{};
}

Plinth::Color Skin::color(const std::string& path) const {
    const std::vector<int> n = read_number_list(attribute(path, "color"), kColorNumbers);
    // Fewer than three numbers give the default colour. "255,0,0" becomes red with alpha 255,
    // while "255,0,0,128" takes 128 as its alpha; a fifth number is read but not used.
    if (n.size() < 3) return Plinth::Color();
    return Plinth::Color(n[0], n[1], n[2], n.size() >= 4 ? n[3] : kOpaque);
}

std::string Skin::file_path(const std::string& path) const { return data_folder() + attribute(path, "path"); }

std::string Skin::text(const std::string& key) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? key : it->second;
}

std::string Skin::format_text(const std::string& key, const TextTemplate& values) const {
    auto it = texts_.find(key);
    if (it == texts_.end()) return key;
    // The values are filled into a copy, so the stored template can be used again with other
    // values. A missing key is returned above without any filling in.
    std::string out = it->second;
    values.substitute(out);
    return out;
}

Plinth::SharedImageHandle Skin::image(const std::string& id) const {
    // Having no manager throws the same exception type as an unknown id, so a caller needs one
    // handler for both. The find_ variants return an empty handle or null instead.
    if (!resources_) throw Plinth::ResourceManagerException("Image resource not found: " + id);
    return resources_->ImageOrThrow(id);
}

Plinth::SharedImageHandle Skin::find_image(const std::string& id) const {
    return resources_ ? resources_->FindImageHandle(id) : Plinth::SharedImageHandle();
}

Plinth::Font* Skin::font(const std::string& id) const {
    if (!resources_) throw Plinth::ResourceManagerException("Font resource not found: " + id);
    return resources_->FontOrThrow(id);
}

Plinth::Font* Skin::find_font(const std::string& id) const {
    return resources_ ? resources_->FindFont(id) : nullptr;
}

Skin::ImageFile Skin::load_image_file(const std::string& path, bool no_cache) {
    const std::string file = file_path(path);
    if (!no_cache) {
        // The key is the full file name, so two skin paths naming the same file share one image.
        // With no_cache the cache is neither read nor written, and the caller gets an image of its
        // own.
        auto it = image_cache_.find(file);
        if (it != image_cache_.end()) return it->second;
    }
    ImageFile image;
    // Without a running application the image stays empty. The shared pointer takes ownership of
    // what the loader returns and deletes it with the last user.
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current())
        image.reset(app->LoadImageFile(file, true));
    if (!no_cache) image_cache_[file] = image;
    return image;
}

void Skin::load_resources(const std::string& group) {
    // A group already loaded is not loaded again, so repeated calls cost little. Having no manager
    // passes both tests and ends in the throw below.
    if (resources_ && resources_->GroupIsLoaded(group)) return;
    if (resources_ && resources_->LoadGroup(group)) return;
    const std::string text = resources_ ? resources_->ErrorText() : "No resources to load group " + group;
    log_write_string(error_log(), text);
    throw_runtime_error(ZELVO_FAILURE_SITE("zelvo::plinth::Skin::load_resources"), text);
}

}  // namespace zelvo::plinth
