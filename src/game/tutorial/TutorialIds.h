#pragma once

namespace zelvo::kandrel {

// The names a user's item set records once a tutorial or a one-time hint has been shown; a tutorial
// is offered only while the current user lacks its name, and adds it when it ends.
namespace tutorial_id {
inline constexpr const char* kDialogPage = "dialog_page";
inline constexpr const char* kFirstScreen = "first_screen";
inline constexpr const char* kBouquetsBuyersOrder = "bouquets_buers_order";
inline constexpr const char* kBouquetsBuyersComb = "bouquets_buers_comb";
inline constexpr const char* kBouquetsFirstComb = "bouquets_first_comb";
inline constexpr const char* kBouquetsGold = "bouquets_gold";
inline constexpr const char* kIllFlower = "ill_flower";
inline constexpr const char* kButterfly = "butterfly";
inline constexpr const char* kDeadFlower = "dead_flower";
inline constexpr const char* kClearWeb = "clear_web";
inline constexpr const char* kClearWeed = "clear_weed";
inline constexpr const char* kClearWeedFairy = "clear_weed_fairy";
inline constexpr const char* kPuzzle = "puzzle_tutorial";
inline constexpr const char* kShopButton = "shop_button";
inline constexpr const char* kSurvivalTime = "survival_time";
}  // namespace tutorial_id

}  // namespace zelvo::kandrel
