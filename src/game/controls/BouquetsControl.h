#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/Control.h"
#include "game/board/CombProbabilities.h"
#include "game/controls/BuyerRecord.h"

namespace Plinth {
class Image;
}

namespace zelvo::kandrel {

class Comb;
class GetGoldEffectController;
class PlayedLevel;

// The buyers' roll beside the board: three places where buyers arrive, order combs, receive
// them when the player completes them on the board and pay in coins the player collects. When
// the level's comb budget is used up the roll fades out and the control has finished.
class BouquetsControl : public zelvo::plinth::Control {
public:
    class Buyer;

    // What the level and the tutorials see of one place.
    struct BuyerView {
        zelvo::plinth::Control* balloon = nullptr;
        Plinth::Image* picture = nullptr;
        zelvo::plinth::Point position;
    };

    static constexpr int kPlaces = 3;

    // Forgets the pictures in use by earlier controls. The gold controller may be null: coins
    // are then paid at once.
    BouquetsControl(const std::string& skin_key, PlayedLevel& level, GetGoldEffectController* gold);
    ~BouquetsControl() override;

    // Once per game step.
    void update(float dt);
    bool is_finished() const { return finished_; }
    bool is_finishing() const { return finishing_; }
    // The level's end: the places go with their balloons and the roll fades out.
    void leave();

    // The centre of the place that ordered the comb, in screen coordinates; (0, 0) for none.
    zelvo::plinth::Point buyer_point(const std::shared_ptr<Comb>& comb) const;
    // The comb has reached its buyer, who now holds its price in coins.
    void deliver(const std::shared_ptr<Comb>& comb);

    std::vector<BuyerRecord> save() const;
    // Pairs places and records in order.
    void restore(const std::vector<BuyerRecord>& records);

    bool has_buyer() const;
    bool all_buyers_present() const;
    bool find_ordering_buyer(BuyerView& out) const;
    bool find_buyer_of(const std::shared_ptr<Comb>& comb, BuyerView& out) const;
    bool find_paid_buyer(BuyerView& out) const;
    // The first place holding the point acts as if clicked; false when none holds it.
    bool click_at(zelvo::plinth::Point point, BuyerView& out);

    // Buyers arrived and not yet served.
    int count() const { return count_; }
    float roll_alpha() const { return alpha_; }
    // Empty after leave().
    const std::vector<std::shared_ptr<Buyer>>& places() const { return places_; }

    void draw(Plinth::Graphics& g) override;

private:
    Buyer* place_of(const std::shared_ptr<Comb>& comb) const;
    bool gold_idle() const;

    PlayedLevel& level_;
    GetGoldEffectController* gold_;
    CombProbabilities probabilities_;
    CombKinds kinds_;
    Plinth::SharedImageHandle roll_;
    int picture_count_;
    std::vector<std::shared_ptr<Buyer>> places_;
    int count_ = 0;
    bool finishing_ = false;
    bool finished_ = false;
    float alpha_ = 1.0f;
};

}  // namespace zelvo::kandrel
