#pragma once
#include <map>
#include <string>

namespace zelvo::plinth {

// A data file flattened to "path/@attribute" keys (the root element's name dropped).
class XmlProperties {
public:
    // Empties the map; false when the file cannot be opened. A later equal key wins.
    bool load(const std::string& file);
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    // Inserts an empty value for a missing key.
    std::string& operator[](const std::string& key) { return values_[key]; }
    bool loaded() const { return loaded_; }
    const std::map<std::string, std::string>& values() const { return values_; }

private:
    std::map<std::string, std::string> values_;
    bool loaded_ = false;
};

}  // namespace zelvo::plinth
