#pragma once
#include <map>
#include <string>

namespace zelvo::kandrel {

// The shop's price of each bonus, by name.
class BonusPrices {
public:
    // Read from the levels file at the first call, then kept for the run.
    static const BonusPrices& get();
    // The next get() reads the levels file again.
    static void forget();
    // The prices a levels file gives; none when it cannot be read.
    static BonusPrices read(const std::string& levels_file);

    // 0 for a bonus the file does not price.
    int price(const std::string& name) const;

private:
    std::map<std::string, int> prices_;
};

}  // namespace zelvo::kandrel
