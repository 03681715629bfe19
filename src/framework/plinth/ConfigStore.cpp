/*
 * Holds the configuration in memory as lists of attributes grouped by element, and carries it
 * between an XML file and typed reads and writes. Each lookup splits its key into element and
 * attribute name and takes the first attribute of that name. The get calls let a conversion error
 * out, while the read calls log it and replace the bad text with the default. Changes stay in
 * memory until save() is called. Registered values are held as bare pointers and asked for their
 * defaults by store_defaults().
 */
#include "framework/plinth/ConfigStore.h"

#include <algorithm>
#include <stdexcept>

#include "engine/resources/XMLParser.h"
#include "framework/plinth/ConfigValue.h"
#include "framework/plinth/XmlText.h"
#include "platform/system/file.h"
#include "zelvo/log.h"
#include "zelvo/log_write.h"

namespace zelvo::plinth {

// Splits at the last '@': "display/@width" has it at index 8, so the element is the first 7
// characters, "display", and the name is "width". A key without '@', or starting with it, has an
// empty element.
std::pair<std::string, std::string> split_config_key(const std::string& key) {
    const size_t at = key.rfind('@');
    if (at == std::string::npos) return {std::string(), key};
    // The character in front of the '@' is the separator.
    return {key.substr(0, at == 0 ? 0 : at - 1), key.substr(at + 1)};
}

namespace {

// Element paths are written as they are, as one tag: a byte the reader takes for markup, blank or
// entity would come back as another name, a nested element's "/" ends the file at its end tag, and
// a leading "?" makes the tag an instruction.
bool writable_element(const std::string& path) {
    constexpr unsigned char kLastBlank = 0x20;
    return !path.empty() && path.front() != '?' && std::none_of(path.begin(), path.end(), [](char c) {
        // Compared as unsigned: where char is signed, bytes from 0x80 up would be negative and
        // pass for blanks.
        return static_cast<unsigned char>(c) <= kLastBlank || c == '"' || c == '<' || c == '>' || c == '&' ||
               c == '/';
    });
}

// Attribute names are written escaped, but a blank, a control byte or "=" would split the name,
// and the name "/" closes its element instead.
bool writable_attribute(const std::string& name) {
    constexpr unsigned char kLastBlank = 0x20;
    return !name.empty() && name != "/" && std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) <= kLastBlank || c == '=';
    });
}

}  // namespace

// Built at the first call, so it is ready even for a static object that asks for it before main().
ConfigStore& config() {
    static ConfigStore store;
    return store;
}

bool ConfigStore::load(const std::string& path) {
    // Emptied before the file is opened: a load that returns false leaves no earlier values
    // behind.
    elements_.clear();
    Plinth::XMLParser parser;
    if (!parser.OpenFile(path)) return false;
    Plinth::XMLToken token;
    while (parser.ReadNext(token)) {
        if (token.kind != Plinth::XMLToken::StartTag || token.attributes.empty()) continue;
        const std::string element = strip_root(token.section + "/" + token.value);
        if (!writable_element(element)) {
            log_write_string(warning_log(), "Configuration file " + path + ": element \"" + element +
                                                "\" is dropped, it cannot be saved as it reads");
            continue;
        }
        Attributes kept;
        for (const auto& [name, value] : token.attributes) {
            if (writable_attribute(name))
                kept.emplace_back(name, ConfigAttribute(value));
            else
                log_write_string(warning_log(), "Configuration file " + path + ": attribute \"" + name +
                                                    "\" of " + element +
                                                    " is dropped, it cannot be saved as it reads");
        }
        // Stops here because the [] below would create the element, and save() would then write it
        // without attributes.
        if (kept.empty()) continue;
        Attributes& list = elements_[element];
        // An element that occurs twice has its lists joined in file order, so for a repeated name
        // the earlier value is the one find() returns.
        list.insert(list.end(), kept.begin(), kept.end());
    }
    // A syntax error further on is only logged: what was read before it stays, and the result is
    // still true.
    if (parser.HasFailed())
        log_write_string(warning_log(), "Configuration file " + path + ": " + parser.ErrorText());
    return true;
}

bool ConfigStore::save(const std::string& path) const {
    std::string out = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n";
    for (const auto& [element, list] : elements_) {
        out += "  <" + element;
        std::vector<const std::string*> written;
        for (const auto& attribute : list) {
            const std::string& name = attribute.first;
            const ConfigAttribute& value = attribute.second;
            // Only the first of several equal names is written, the one find() uses, since XML
            // forbids repeating an attribute in a tag. The collected pointers stay valid because
            // the list does not change here.
            const bool repeated = std::any_of(written.begin(), written.end(),
                                              [&name](const std::string* seen) { return *seen == name; });
            if (repeated) continue;
            written.push_back(&name);
            out += "\r\n    " + xml_escape(name) + "=\"" + xml_escape(value.text()) + "\"";
        }
        out += "/>\r\n";
    }
    out += "</root>\r\n";
    if (platform::WriteFileAtomically(path, out)) return true;
    log_write_string(error_log(), "Cannot save configuration file " + path);
    return false;
}

// Belongs after load(), which would clear any defaults stored earlier.
void ConfigStore::store_defaults() {
    // A default may register further values; index the list afresh.
    for (size_t i = 0; i < values_.size(); ++i) values_[i]->store_default_if_missing();
}

// Shares the const lookup; casting const away is sound because this object is not const here. The
// pointer lasts until load() runs or an attribute is added to the same element, which may move the
// list.
ConfigAttribute* ConfigStore::find(const std::string& key) {
    return const_cast<ConfigAttribute*>(static_cast<const ConfigStore*>(this)->find(key));
}

const ConfigAttribute* ConfigStore::find(const std::string& key) const {
    const auto [element, name] = split_config_key(key);
    auto it = elements_.find(element);
    if (it == elements_.end()) return nullptr;
    for (const auto& attribute : it->second)
        if (attribute.first == name) return &attribute.second;
    return nullptr;
}

bool ConfigStore::has(const std::string& key) const { return find(key) != nullptr; }

// The fallback stands in for a missing key only; text that is present but malformed throws
// std::domain_error.
bool ConfigStore::get_bool(const std::string& key, bool fallback) const {
    const ConfigAttribute* a = find(key);
    return a ? a->to_bool() : fallback;
}

int ConfigStore::get_int(const std::string& key, int fallback) const {
    const ConfigAttribute* a = find(key);
    return a ? a->to_int() : fallback;
}

float ConfigStore::get_float(const std::string& key, float fallback) const {
    const ConfigAttribute* a = find(key);
    return a ? a->to_float() : fallback;
}

// Runs a get call and repairs what it cannot convert. With "wide" stored under a key and a
// fallback of 800, get_int throws, set_int stores "800" and 800 is returned, so later reads
// succeed and save() writes the repaired text. A missing key returns the fallback without storing
// it.
template <class T, class Get>
T ConfigStore::read_or_default(const std::string& key, T fallback, Get get,
                               void (ConfigStore::*set)(const std::string&, T)) {
    try {
        return (this->*get)(key, fallback);
    } catch (const std::domain_error&) {
        // find() cannot give null here, as only an attribute that exists can fail to convert. The
        // message comes before the set call, which overwrites the text it quotes.
        log_write_string(error_log(), "Configuration value " + key + "=\"" + find(key)->text() +
                                          "\" is not valid; the default is used");
        (this->*set)(key, fallback);
        return fallback;
    }
}

bool ConfigStore::read_bool(const std::string& key, bool fallback) {
    return read_or_default(key, fallback, &ConfigStore::get_bool, &ConfigStore::set_bool);
}

int ConfigStore::read_int(const std::string& key, int fallback) {
    return read_or_default(key, fallback, &ConfigStore::get_int, &ConfigStore::set_int);
}

float ConfigStore::read_float(const std::string& key, float fallback) {
    return read_or_default(key, fallback, &ConfigStore::get_float, &ConfigStore::set_float);
}

void ConfigStore::set_bool(const std::string& key, bool value) {
    if (ConfigAttribute* a = find(key)) {
        // An existing key gets "1" or "0" and a new one "true" or "false"; to_bool() reads both
        // forms.
        a->assign_bool_numeric(value);
        return;
    }
    ConfigAttribute text;
    text.assign_bool(value);
    add(key, text.text());
}

void ConfigStore::set_int(const std::string& key, int value) {
    ConfigAttribute text;
    text.assign_int(value);
    if (ConfigAttribute* a = find(key))
        *a = text;
    else
        add(key, text.text());
}

// A value needing more than seven digits comes back rounded: 16777216 is stored as "1.677722e+07"
// and reads as 16777220.
void ConfigStore::set_float(const std::string& key, float value) {
    ConfigAttribute text;
    text.assign_float(value);
    if (ConfigAttribute* a = find(key))
        *a = text;
    else
        add(key, text.text());
}

// Appends without looking for the name, so callers check with find() first; a second entry of the
// same name would never be read. The element is created if it is new.
void ConfigStore::add(const std::string& key, const std::string& text) {
    auto [element, name] = split_config_key(key);
    elements_[element].emplace_back(std::move(name), ConfigAttribute(text));
}

// The store does not own the value, which must be unregistered before it is destroyed or
// store_defaults() would call through a dangling pointer.
void ConfigStore::register_value(BasicConfigValue* value) { values_.push_back(value); }

void ConfigStore::unregister_value(BasicConfigValue* value) {
    // Removes every entry of this pointer and does nothing if there is none.
    values_.erase(std::remove(values_.begin(), values_.end(), value), values_.end());
}

}  // namespace zelvo::plinth
