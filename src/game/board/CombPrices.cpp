/*
 * Reads the comb prices from the levels file and shares one kept copy through get(). A file that
 * fails to load is not reported: its prices are 0, and get() keeps answering 0 until forget() is
 * called.
 */
#include "game/board/CombPrices.h"

#include <cstdlib>

#include "framework/plinth/XmlProperties.h"
#include "game/app/DataPaths.h"
#include "game/app/KeptForTheRun.h"

namespace zelvo::kandrel {

namespace {

KeptForTheRun<CombPrices>& kept_comb_prices() {
    static KeptForTheRun<CombPrices> prices;
    return prices;
}

}  // namespace

const CombPrices& CombPrices::get() {
    return kept_comb_prices().get([] { return read(levels_xml_path()); });
}

void CombPrices::forget() { kept_comb_prices().forget(); }

CombPrices CombPrices::read(const std::string& levels_file) {
    CombPrices prices;
    zelvo::plinth::XmlProperties file;
    if (!file.load(levels_file)) return prices;
    const auto price = [&](const char* name) {
        const std::string key = std::string("comb_price/@") + name;
        // atoi stops at the first character that is not part of a number, so "40g" gives 40 and
        // plain text gives 0.
        return file.has(key) ? std::atoi(file[key].c_str()) : 0;
    };
    prices.small = price("small");
    prices.quadro = price("quadro");
    prices.penta = price("penta");
    prices.large = price("large");
    prices.butterfly = price("butterfly");
    return prices;
}

}  // namespace zelvo::kandrel
