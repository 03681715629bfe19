#include <algorithm>

#include "game/board/LargeComb.h"
#include "game/board/PentaComb.h"
#include "game/board/QuadroComb.h"
#include "game/board/SmallComb.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {

// The C library's way of choosing an entry.
CellType draw_kind(const CombKinds& kinds) {
    return kinds[static_cast<size_t>(platform::CRand()) % kinds.size()];
}

// Draws again while the kind is one of `avoid`, at most `limit` draws in all.
CellType draw_other(const CombKinds& kinds, std::initializer_list<CellType> avoid) {
    constexpr int kDraws = 20;
    CellType kind = draw_kind(kinds);
    for (int i = 1; i < kDraws && std::find(avoid.begin(), avoid.end(), kind) != avoid.end(); ++i) {
        kind = draw_kind(kinds);
    }
    return kind;
}

// The chance that a large comb's ring shows one kind only.
constexpr double kSameRing = 0.75;

}  // namespace

std::shared_ptr<Comb> create_small_comb(const CombKinds& kinds, const std::weak_ptr<GameHolder>& holder) {
    if (kinds.empty()) return nullptr;
    return std::make_shared<SmallComb>(draw_kind(kinds), holder);
}

std::shared_ptr<Comb> create_quadro_comb(const CombKinds& kinds, const std::weak_ptr<GameHolder>& holder) {
    if (kinds.empty()) return nullptr;
    const CellType t1 = draw_kind(kinds);
    return std::make_shared<QuadroComb>(t1, draw_other(kinds, {t1}), holder);
}

std::shared_ptr<Comb> create_penta_comb(const CombKinds& kinds, const std::weak_ptr<GameHolder>& holder) {
    if (kinds.empty()) return nullptr;
    const CellType t1 = draw_kind(kinds);
    return std::make_shared<PentaComb>(t1, draw_other(kinds, {t1}), holder);
}

std::shared_ptr<Comb> create_large_comb(const CombKinds& kinds, const std::weak_ptr<GameHolder>& holder) {
    if (kinds.empty()) return nullptr;
    const CellType t1 = draw_kind(kinds);
    CellType t2 = draw_kind(kinds);
    if (static_cast<double>(platform::CRand()) / platform::kCRandMax < kSameRing) t2 = t1;
    return std::make_shared<LargeComb>(t1, t2, draw_other(kinds, {t1, t2}), holder);
}

}  // namespace zelvo::kandrel
