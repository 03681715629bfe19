/*
 * Keeps one cloned prototype per bonus name, a list of the names in registration order, and a
 * separate set of the enabled names. The constructor registers the built-in kinds itself, so only
 * the enabled set has to pass through write and read.
 */
#include "game/board/BonusCatalog.h"

#include "game/board/CutBonus.h"
#include "game/board/GameIo.h"
#include "game/board/HealAllBonus.h"
#include "game/board/HealAllIllBonus.h"

namespace zelvo::kandrel {

namespace {
constexpr int32_t kBonusCatalogVersion = 0;
}

BonusCatalog::BonusCatalog() {
    register_kind(CutBonus());
    register_kind(HealAllIllBonus());
    register_kind(HealAllBonus());
}

void BonusCatalog::register_kind(const Bonus& prototype) {
    prototypes_[prototype.name()] = prototype.clone();
    kinds_.push_back(prototype.name());
}

const Bonus* BonusCatalog::find(const std::string& name) const {
    const auto found = prototypes_.find(name);
    return found == prototypes_.end() ? nullptr : found->second.get();
}

// The set absorbs names that are already enabled, so a repeated call changes nothing.
void BonusCatalog::enable_all() { enabled_.insert(kinds_.begin(), kinds_.end()); }

void BonusCatalog::write(zelvo::io::OStream& out) const {
    out.write_int32(kBonusCatalogVersion);
    gameio::write_string_set(out, enabled_);
}

void BonusCatalog::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    gameio::read_string_set(in, enabled_);
}

}  // namespace zelvo::kandrel
