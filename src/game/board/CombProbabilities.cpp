/*
 * Picks a random comb shape by weight. The constructor turns the levels file into a list of
 * weights with their creators; create_comb() draws a point on the summed weights and calls the
 * creator whose stretch holds it.
 */
#include "game/board/CombProbabilities.h"

#include <cstdlib>

#include "framework/plinth/XmlProperties.h"
#include "game/app/DataPaths.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

CombProbabilities::CombProbabilities(std::weak_ptr<GameHolder> holder)
    : CombProbabilities(std::move(holder), levels_xml_path()) {}

CombProbabilities::CombProbabilities(std::weak_ptr<GameHolder> holder, const std::string& levels_file)
    : holder_(std::move(holder)) {
    zelvo::plinth::XmlProperties file;
    if (!file.load(levels_file)) return;
    const std::pair<const char*, Creator> shapes[] = {{"small", create_small_comb},
                                                      {"quadro", create_quadro_comb},
                                                      {"penta", create_penta_comb},
                                                      {"large", create_large_comb}};
    for (const auto& [name, creator] : shapes) {
        const std::string key = std::string("comb_prob/@") + name;
        // A shape without a weight gets no entry and is never drawn.
        if (!file.has(key)) continue;
        const float probability = static_cast<float>(std::atof(file[key].c_str()));
        entries_.push_back({probability, creator});
        total_ += probability;
    }
}

std::shared_ptr<Comb> CombProbabilities::create_comb(const CombKinds& kinds) const {
    // Scaling by the total means the weights need not add up to 1. With weights 3 and 1, a draw at
    // 0.8 of the maximum gives 3.2, past the first stretch of 0 to 3, so the second shape is made.
    const float x = static_cast<float>(platform::CRand() * total_ / platform::kCRandMax);
    float lower = 0.0f;
    for (const Entry& entry : entries_) {
        if (lower <= x && x < lower + entry.probability) return entry.creator(kinds, holder_);
        lower += entry.probability;
    }
    // Reached when no stretch holds x, as with an empty list; the creators also answer null when
    // given no kinds, so callers must expect it.
    return nullptr;
}

}  // namespace zelvo::kandrel
