#pragma once
#include <string>

namespace zelvo::kandrel {

// The gold paid for each comb shape and for a chained butterfly; 0 unless the levels file
// sets it.
struct CombPrices {
    int small = 0;
    int quadro = 0;
    int penta = 0;
    int large = 0;
    int butterfly = 0;

    // Read from the levels file at the first call, then kept for the run.
    static const CombPrices& get();
    // The next get() reads the levels file again.
    static void forget();
    // The prices a levels file gives; all 0 when it cannot be read.
    static CombPrices read(const std::string& levels_file);
};

}  // namespace zelvo::kandrel
