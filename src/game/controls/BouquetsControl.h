#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/Control.h"
#include "game/controls/BuyerRecord.h"

namespace zelvo::kandrel {

class Comb;
class GetGoldEffectController;
class Level;

// The buyers beside the board: three places that order combs and pay for them. Declared here
// with what the level calls of it; the places keep their saved records until the buyers'
// own behaviour joins them.
class BouquetsControl : public zelvo::plinth::Control {
public:
    static constexpr int kPlaces = 3;

    BouquetsControl(const std::string& skin_key, Level& level, std::shared_ptr<GetGoldEffectController> gold);
    ~BouquetsControl() override;

    void update(float dt);
    bool is_finished() const { return finished_; }
    // The level's end: the places empty and the control finishes.
    void leave();
    // The centre of the place whose order is this comb; (0, 0) when none.
    zelvo::plinth::Point buyer_point(const std::shared_ptr<Comb>& comb) const;
    // A comb flight landed: its buyer holds the comb's price in coins.
    void deliver(const std::shared_ptr<Comb>& comb);
    std::vector<BuyerRecord> save() const;
    void restore(const std::vector<BuyerRecord>& records);
    // Some place shows a buyer.
    bool has_buyer() const;

private:
    Level* level_;
    std::shared_ptr<GetGoldEffectController> gold_;
    std::array<BuyerRecord, kPlaces> places_;
    bool finished_ = false;
};

}  // namespace zelvo::kandrel
