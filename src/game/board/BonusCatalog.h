#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

class Bonus;

// The kinds of bonus the game knows, in the order the shop shows them, and the ones enabled so
// far.
class BonusCatalog {
public:
    // Knows "cut", "heal_all_ill" and "heal_all", in this order; none enabled.
    BonusCatalog();

    void register_kind(const Bonus& prototype);
    const std::vector<std::string>& kinds() const { return kinds_; }
    // The prototype of a kind, or null.
    const Bonus* find(const std::string& name) const;
    bool is_enabled(const std::string& name) const { return enabled_.count(name) != 0; }
    bool has_elements() const { return !enabled_.empty(); }
    void enable(const std::string& name) { enabled_.insert(name); }
    void enable_all();
    const std::set<std::string>& enabled() const { return enabled_; }

    // Only the enabled set: version 0, the count, the names.
    void write(zelvo::io::OStream& out) const;
    // Replaces the enabled set.
    void read(zelvo::io::IStream& in);

private:
    std::set<std::string> enabled_;
    std::map<std::string, std::shared_ptr<Bonus>> prototypes_;
    std::vector<std::string> kinds_;
};

}  // namespace zelvo::kandrel
