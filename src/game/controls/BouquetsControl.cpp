#include "game/controls/BouquetsControl.h"

#include "game/board/Comb.h"
#include "game/controllers/GetGoldEffectController.h"

namespace zelvo::kandrel {

BouquetsControl::BouquetsControl(const std::string& skin_key, Level& level,
                                 std::shared_ptr<GetGoldEffectController> gold)
    : Control(skin_key), level_(&level), gold_(std::move(gold)) {}

BouquetsControl::~BouquetsControl() = default;

void BouquetsControl::update(float) {}

void BouquetsControl::leave() {
    places_ = {};
    finished_ = true;
}

zelvo::plinth::Point BouquetsControl::buyer_point(const std::shared_ptr<Comb>&) const { return {0, 0}; }

void BouquetsControl::deliver(const std::shared_ptr<Comb>& comb) {
    for (BuyerRecord& place : places_) {
        if (comb && place.order == comb) {
            place.coins = comb->price();
            place.order.reset();
            return;
        }
    }
}

std::vector<BuyerRecord> BouquetsControl::save() const { return {places_.begin(), places_.end()}; }

void BouquetsControl::restore(const std::vector<BuyerRecord>& records) {
    for (size_t i = 0; i < places_.size() && i < records.size(); ++i) places_[i] = records[i];
}

bool BouquetsControl::has_buyer() const {
    for (const BuyerRecord& place : places_) {
        if (!place.picture_key.empty()) return true;
    }
    return false;
}

}  // namespace zelvo::kandrel
