// The configuration file over any bytes: what loads is saved, and the saved file loads to the same
// values. A file that repeats an element saves its attributes in the order first seen; from the
// second save on the file stays the same byte for byte.
#include "framework/plinth/ConfigStore.h"
#include "fuzz/fuzz_target.h"

namespace {

using zelvo::plinth::ConfigStore;

// Each element's attributes as lookups see them: the first of a repeated name.
std::map<std::string, std::map<std::string, std::string>> Values(const ConfigStore& store) {
    std::map<std::string, std::map<std::string, std::string>> values;
    for (const auto& [element, attributes] : store.elements()) {
        auto& seen = values[element];
        for (const auto& attribute : attributes) seen.try_emplace(attribute.first, attribute.second.text());
    }
    return values;
}

// The store saved and loaded back; the saved file's bytes.
std::string SaveAndLoad(const ConfigStore& from, ConfigStore& to) {
    const std::string saved = kandrel::fuzz::ScratchFolder() + "/saved.cfg.xml";
    if (!from.save(saved)) kandrel::fuzz::PropertyFailed("the configuration cannot be saved");
    if (!to.load(saved)) kandrel::fuzz::PropertyFailed("a saved configuration cannot be opened");
    return kandrel::fuzz::ReadFileBytes(saved);
}

}  // namespace

KANDREL_FUZZ_TARGET(config) {
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".cfg.xml");
    ConfigStore first;
    if (!first.load(path)) return 0;
    ConfigStore second;
    SaveAndLoad(first, second);
    if (Values(second) != Values(first))
        kandrel::fuzz::PropertyFailed("a saved configuration loads other values");
    ConfigStore third;
    const std::string bytes = SaveAndLoad(second, third);
    ConfigStore fourth;
    if (SaveAndLoad(third, fourth) != bytes)
        kandrel::fuzz::PropertyFailed("a saved configuration saves other bytes");
    return 0;
}
