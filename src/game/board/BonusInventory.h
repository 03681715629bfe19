#pragma once
#include <map>
#include <memory>
#include <string>

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::kandrel {

class Bonus;

// The bonuses the player owns: by name, a count and a bonus of that kind.
class BonusInventory {
public:
    struct Entry {
        int32_t count = 0;
        std::shared_ptr<Bonus> bonus;
    };
    using Entries = std::map<std::string, Entry>;

    // An entry of a new name holds a clone of the bonus.
    void add(const Bonus& bonus, int32_t n);
    // The entry goes when its count falls to 0 or below.
    void remove(const Bonus& bonus, int32_t n);
    int32_t count(const std::string& name) const;
    const Entries& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

    // Version 0, the count, then per entry in name order: the name, 0, the count, the bonus.
    void write(zelvo::io::OStream& out) const;
    // Stops at the first failure of the stream; a count below 1 fails it.
    void read(zelvo::io::IStream& in);

private:
    Entries entries_;
};

}  // namespace zelvo::kandrel
