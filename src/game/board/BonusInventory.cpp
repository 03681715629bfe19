#include "game/board/BonusInventory.h"

#include "game/board/Bonus.h"
#include "game/board/GameIo.h"
#include "zelvo/stream_ptr.h"

namespace zelvo::kandrel {

namespace {
constexpr int32_t kBonusInventoryVersion = 0;
// More kinds than the shop could ever sell is a damaged file.
constexpr int32_t kMaxEntries = 256;
}  // namespace

void BonusInventory::add(const Bonus& bonus, int32_t n) {
    const auto found = entries_.find(bonus.name());
    if (found != entries_.end()) {
        found->second.count += n;
    } else {
        entries_.emplace(bonus.name(), Entry{n, bonus.clone()});
    }
}

void BonusInventory::remove(const Bonus& bonus, int32_t n) {
    Entry& entry = entries_[bonus.name()];
    entry.count -= n;
    if (entry.count <= 0) entries_.erase(bonus.name());
}

int32_t BonusInventory::count(const std::string& name) const {
    const auto found = entries_.find(name);
    return found == entries_.end() ? 0 : found->second.count;
}

void BonusInventory::write(zelvo::io::OStream& out) const {
    out.write_int32(kBonusInventoryVersion);
    gameio::write_map(out, entries_, gameio::write_string, [](zelvo::io::OStream& o, const Entry& entry) {
        o.write_int32(kBonusInventoryVersion);
        o.write_int32(entry.count);
        zelvo::io::stream::write_shared_ptr(o, entry.bonus);
    });
}

void BonusInventory::read(zelvo::io::IStream& in) {
    entries_.clear();
    int32_t version = 0;
    in.read_int32(version);
    gameio::read_map(
        in, entries_, gameio::read_string,
        [](zelvo::io::IStream& i, Entry& entry) {
            int32_t entry_version = 0;
            i.read_int32(entry_version);
            i.read_int32(entry.count);
            // An entry is dropped when its count reaches 0; a stored one below 1 is damage.
            if (i.good() && entry.count < 1) {
                gameio::fail(i, "A bonus count of the inventory is out of range.");
                return false;
            }
            entry.bonus = zelvo::io::stream::read_shared_ptr<Bonus>(i);
            // An entry without its bonus could never be used; the record is damaged.
            if (!entry.bonus && i.good()) gameio::fail(i, "A bonus of the inventory is missing.");
            return i.good();
        },
        kMaxEntries);
}

}  // namespace zelvo::kandrel
