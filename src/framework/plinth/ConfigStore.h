#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "framework/plinth/ConfigAttribute.h"

namespace zelvo::plinth {

class BasicConfigValue;

// The process-wide table of settings kept in a ".cfg.xml" file. Keys are "element/@attribute";
// elements are kept in bytewise order, attributes in the order they were added.
class ConfigStore {
public:
    using Attribute = std::pair<std::string, ConfigAttribute>;
    using Attributes = std::vector<Attribute>;

    ConfigStore() = default;
    ConfigStore(const ConfigStore&) = delete;
    ConfigStore& operator=(const ConfigStore&) = delete;

    // Empties the elements (registrations stay) and reads the file; false only when it cannot
    // be opened. A file broken part-way keeps what was read before the fault. An element that
    // could not be saved as it reads (a nested one, a name with blanks, quotes, markup or
    // entities) is dropped and logged, and so is such an attribute (a name with blanks or "=").
    bool load(const std::string& path);
    // Writes every element with CR LF line ends through a temporary file renamed over the old
    // one; values are escaped and a repeated attribute is written once (lookups see the first).
    // A failure leaves the old file, is logged and answers false.
    bool save(const std::string& path) const;
    void store_defaults();

    bool has(const std::string& key) const;
    // The converted text when the key exists (a bad text throws std::domain_error), else the
    // default; a read never stores the key.
    bool get_bool(const std::string& key, bool fallback) const;
    int get_int(const std::string& key, int fallback) const;
    float get_float(const std::string& key, float fallback) const;

    // For start-up and the options: a text that does not convert is logged and replaced by the
    // default, so a damaged file costs one log line instead of every start.
    bool read_bool(const std::string& key, bool fallback);
    int read_int(const std::string& key, int fallback);
    float read_float(const std::string& key, float fallback);

    // An existing key gets the new text; a missing one is added. An existing boolean becomes
    // "1" or "0", an added one "true" or "false".
    void set_bool(const std::string& key, bool value);
    void set_int(const std::string& key, int value);
    void set_float(const std::string& key, float value);
    // Appends without looking for an attribute of that name.
    void add(const std::string& key, const std::string& text);

    void register_value(BasicConfigValue* value);
    void unregister_value(BasicConfigValue* value);

    const std::map<std::string, Attributes>& elements() const { return elements_; }

private:
    ConfigAttribute* find(const std::string& key);
    const ConfigAttribute* find(const std::string& key) const;
    template <class T, class Get>
    T read_or_default(const std::string& key, T fallback, Get get,
                      void (ConfigStore::*set)(const std::string&, T));

    std::vector<BasicConfigValue*> values_;
    std::map<std::string, Attributes> elements_;
};

// Created on first use; lives until the static destructors run.
ConfigStore& config();

// "options/@music_volume" -> ("options", "music_volume").
std::pair<std::string, std::string> split_config_key(const std::string& key);

}  // namespace zelvo::plinth
