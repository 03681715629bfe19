#pragma once
// A player who has been shown every lesson: scenarios about something else meet no tutorial.
#include "game/app/User.h"
#include "game/tutorial/TutorialIds.h"

namespace kandrel::test {

inline void SeeEveryTutorial(zelvo::kandrel::User& user) {
    namespace id = zelvo::kandrel::tutorial_id;
    for (const char* item :
         {id::kFirstScreen, id::kBouquetsBuyersOrder, id::kBouquetsBuyersComb, id::kBouquetsFirstComb,
          id::kBouquetsGold, id::kIllFlower, id::kButterfly, id::kDeadFlower, id::kClearWeb, id::kClearWeed,
          id::kClearWeedFairy, id::kPuzzle, id::kShopButton, id::kSurvivalTime})
        user.add_item(item);
}

}  // namespace kandrel::test
