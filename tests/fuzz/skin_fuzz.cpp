// The skin and texts reader over any bytes, the input read as both files, every key read back
// through the skin's accessors; without a resource manager, as the tools use the skin.
#include <exception>
#include <functional>
#include <utility>
#include <vector>

#include "framework/plinth/Skin.h"
#include "fuzz/fuzz_target.h"
#include "zelvo/text_template.h"

namespace {

using zelvo::plinth::Skin;

// "section/tag/@name" -> ("section/tag", "name").
std::pair<std::string, std::string> SplitKey(const std::string& key) {
    const size_t at = key.rfind("/@");
    if (at == std::string::npos) return {key, std::string()};
    return {key.substr(0, at), key.substr(at + 2)};
}

}  // namespace

KANDREL_FUZZ_TARGET(skin) {
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".xml");
    Skin skin(nullptr, path, path, "en");
    zelvo::TextTemplate values;
    values.set_number("%d", -7);
    values.set_text("%s", "text");
    for (const auto& [key, value] : skin.attributes()) {
        // Both files are flattened alike: each key is a text as well.
        if (!skin.has_text(key) || skin.text(key) != value)
            kandrel::fuzz::PropertyFailed("texts and skin differ");
        skin.format_text(key, values);
        const auto [element, name] = SplitKey(key);
        if (name.empty()) continue;
        std::string text;
        if (!skin.get_string(element, name, text) || text != value)
            kandrel::fuzz::PropertyFailed("a key reads back otherwise");
        skin.get_int(element, name);
        skin.get_float(element, name);
        skin.color(element);
        skin.position(element);
        skin.file_path(element);
    }
    // Without a manager every lookup finds nothing, and the throwing ones throw. A failed group
    // load is logged with its trace, which is slow: once a process is enough.
    if (skin.find_image("root/a").GetImage() || skin.find_font("root/a"))
        kandrel::fuzz::PropertyFailed("a lookup without a manager found something");
    static bool group_tried = false;
    std::vector<std::function<void()>> throwing = {[&] { skin.image("root/a"); },
                                                   [&] { skin.font("root/a"); }};
    if (!std::exchange(group_tried, true)) throwing.push_back([&] { skin.load_resources("Common"); });
    for (const auto& lookup : throwing) {
        try {
            lookup();
        } catch (const std::exception&) {
            continue;
        }
        kandrel::fuzz::PropertyFailed("a lookup without a manager did not throw");
    }
    return 0;
}
