/*
 * Produces random flower cells from a list of kinds that the constructor trims at random to the
 * level's count. generate picks an index in what remains, while write and read save and restore
 * the list, so a loaded level keeps the same choice of kinds.
 */
#include "game/board/SimpleCellGenerator.h"

#include "game/board/GameIo.h"
#include "game/descriptions/LevelDescription.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

SimpleCellGenerator::SimpleCellGenerator(const LevelDescription& description) {
    for (int32_t kind = 0; kind < kFlowerKinds; ++kind) kinds_.push_back(static_cast<CellType>(kind));
    const size_t wanted = description.flowers_count < 0 ? 0 : static_cast<size_t>(description.flowers_count);
    // A count of 5 erases three of the eight kinds; a negative count has become 0 and erases them
    // all, and 8 or more erases none. The list cannot be empty inside the loop, so the modulo has
    // a valid divisor.
    while (kinds_.size() > wanted) {
        kinds_.erase(kinds_.begin() + platform::CRand() % static_cast<int>(kinds_.size()));
    }
}

Cell SimpleCellGenerator::generate() {
    // Keeps the modulo below from dividing by zero.
    if (kinds_.empty()) return Cell();
    return Cell(kinds_[static_cast<size_t>(platform::CRand() % static_cast<int>(kinds_.size()))]);
}

void SimpleCellGenerator::write(zelvo::io::OStream& out) const {
    out.write_int32(0);
    gameio::write_set(out, kinds_, [](zelvo::io::OStream& o, CellType kind) { return o.write_int32(kind); });
}

void SimpleCellGenerator::read(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    std::vector<CellType> kinds;
    gameio::read_set(
        in, kinds,
        [](zelvo::io::IStream& i, CellType& kind) {
            int32_t value = 0;
            const bool ok = i.read_int32(value);
            kind = static_cast<CellType>(value);
            return ok;
        },
        kFlowerKinds);
    // A kind no flower image exists for would never draw; a damaged file loses it.
    kinds_.clear();
    for (CellType kind : kinds) {
        if (kind >= 0 && kind < kFlowerKinds) kinds_.push_back(kind);
    }
}

}  // namespace zelvo::kandrel
