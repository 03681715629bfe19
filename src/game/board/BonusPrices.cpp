/*
 * Takes the shop prices out of the levels XML and holds them in one static object. get() hands its
 * holder a loader that runs read() on the levels path; read() can also be called directly for
 * another file.
 */
#include "game/board/BonusPrices.h"

#include <cstdlib>

#include "framework/plinth/XmlProperties.h"
#include "game/app/DataPaths.h"
#include "game/app/KeptForTheRun.h"

namespace zelvo::kandrel {

namespace {

KeptForTheRun<BonusPrices>& kept() {
    static KeptForTheRun<BonusPrices> prices;
    return prices;
}

}  // namespace

const BonusPrices& BonusPrices::get() {
    return kept().get([] { return read(levels_xml_path()); });
}

void BonusPrices::forget() { kept().forget(); }

BonusPrices BonusPrices::read(const std::string& levels_file) {
    BonusPrices prices;
    zelvo::plinth::XmlProperties file;
    if (!file.load(levels_file)) return prices;
    // Keys are flat paths: "bonus_price/@cut" with the value "30" becomes prices_["cut"] = 30.
    static const std::string kPrefix = "bonus_price/@";
    for (const auto& [key, value] : file.values()) {
        if (key.compare(0, kPrefix.size(), kPrefix) == 0)
            prices.prices_[key.substr(kPrefix.size())] = std::atoi(value.c_str());
    }
    return prices;
}

int BonusPrices::price(const std::string& name) const {
    const auto found = prices_.find(name);
    return found == prices_.end() ? 0 : found->second;
}

}  // namespace zelvo::kandrel
