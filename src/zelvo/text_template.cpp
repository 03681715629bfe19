/*
 * Replaces placeholders in a text from a dictionary whose keys point into one mutex-guarded table
 * shared by all templates.
 */
#include "zelvo/text_template.h"

#include <memory>
#include <mutex>
#include <unordered_map>

namespace zelvo {

namespace {

struct KeyTable {
    std::mutex lock;
    // Each view looks into the heap string its own entry owns, which stays put when the map
    // rehashes.
    std::unordered_map<std::string_view, std::unique_ptr<std::string>> keys{100};
};

KeyTable& key_table() {
    // Never deleted, so interned pointers stay valid even during static destruction.
    static KeyTable* table = new KeyTable;
    return *table;
}

}  // namespace

const std::string* intern_template_key(std::string_view key) {
    KeyTable& t = key_table();
    std::lock_guard<std::mutex> hold(t.lock);
    auto it = t.keys.find(key);
    if (it != t.keys.end()) return it->second.get();
    auto stored = std::make_unique<std::string>(key);
    const std::string* p = stored.get();
    t.keys.emplace(std::string_view(*p), std::move(stored));
    return p;
}

void TextTemplate::set_text(std::string_view key, std::string_view text) {
    values_[intern_template_key(key)] = std::string(text);
}

void TextTemplate::set_number(std::string_view key, int value) { set_text(key, std::to_string(value)); }

void TextTemplate::substitute(std::string& text) const {
    // A value can bring in a later key: if "%a%" gives "%b%", the "%b%" entry then replaces that
    // too.
    for (const auto& [key, value] : values_) {
        // An empty key matches at every position, so the loop below would never end.
        if (key->empty()) continue;
        // The search goes on after the inserted value, so a value holding its own key cannot
        // make it run forever.
        for (size_t pos = text.find(*key); pos != std::string::npos;
             pos = text.find(*key, pos + value.size())) {
            text.replace(pos, key->size(), value);
        }
    }
}

}  // namespace zelvo
