#pragma once
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "game/controls/BouquetsControl.h"

namespace zelvo::kandrel {

class BuyerBalloon;

// One buyer place. Empty, it waits for a buyer; a buyer waits a moment and asks to order (or
// orders at once when clicked), shows the comb ordered until it is delivered, then shows the
// coins until the player collects them and leaves.
class BouquetsControl::Buyer : public zelvo::plinth::Control {
public:
    Buyer(BouquetsControl& control, const std::string& skin_key, PlayedLevel& level,
          const CombProbabilities& probabilities, const CombKinds& kinds, GetGoldEffectController* gold);
    ~Buyer() override;

    void tick(float dt);
    void arrive(const std::string& picture_key);
    void on_click();
    // Coins for the comb ordered.
    void receive(int coins);
    BuyerRecord record() const;
    void restore(const BuyerRecord& record);
    BuyerView view() const;

    bool has_buyer() const { return picture_ != nullptr; }
    const std::shared_ptr<Comb>& order() const { return order_; }
    int coins() const { return coins_; }
    float order_wait() const { return order_wait_; }
    float arrival_wait() const { return arrival_wait_; }
    const std::string& picture_key() const { return picture_key_; }
    // Null while no balloon is shown.
    const BuyerBalloon* balloon() const { return balloon_.get(); }

    std::shared_ptr<zelvo::plinth::Control> tooltip() const override;
    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;
    void draw(Plinth::Graphics& g) override;

private:
    void place_order();
    void collect_gold();
    void show_order_balloon();
    void show_comb_balloon();
    void show_gold_balloon();
    // Replaces the balloon; a click on it counts as a click on the place when `clickable`.
    void show_balloon(std::shared_ptr<Plinth::MemoryImage> image, bool clickable);
    void remove_balloon();
    void set_picture(const std::string& key);

    PlayedLevel& level_;
    const CombProbabilities& probabilities_;
    const CombKinds& kinds_;
    GetGoldEffectController* gold_;
    Plinth::Image* picture_ = nullptr;
    Plinth::SharedImageHandle picture_handle_;
    std::shared_ptr<Plinth::Image> coin_;
    zelvo::plinth::Point gold_target_;
    zelvo::plinth::Point gold_start_;
    std::string picture_key_;
    std::shared_ptr<Comb> order_;
    int coins_ = 0;
    float order_wait_;
    float arrival_wait_;
    bool hovered_ = false;
    std::unique_ptr<BuyerBalloon> balloon_;
};

}  // namespace zelvo::kandrel
