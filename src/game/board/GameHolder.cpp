#include "game/board/GameHolder.h"

namespace zelvo::kandrel {

namespace {
// Saved games name the holder by this factory.
zelvo::Factory<GameHolder, 3> holder_factory;
constexpr int32_t kGameHolderVersion = 0;
}  // namespace

void GameHolder::save(zelvo::io::OStream& out) const { out.write_int32(kGameHolderVersion); }

void GameHolder::load(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
}

}  // namespace zelvo::kandrel
