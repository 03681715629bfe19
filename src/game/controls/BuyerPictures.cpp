/*
 * Counts the numbered buyer pictures in the current skin and draws a random key that avoids the
 * shared set of keys in use. The draw only reads that set; keys enter and leave it through the
 * reference handed out here.
 */
#include "game/controls/BuyerPictures.h"

#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kPicturePrefix = "root/buyers/buyer_";
constexpr int kPickTries = 20;

std::string picture_key(int number) { return kPicturePrefix + std::to_string(number); }

}  // namespace

std::set<std::string>& buyer_pictures_in_use() {
    static std::set<std::string> keys;
    return keys;
}

int count_buyer_pictures() {
    const zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    if (!skin) return 0;
    // Counting stops at the first gap: with pictures 0, 1 and 3 the result is 2.
    int count = 0;
    while (skin->find_image(picture_key(count)).GetImage()) ++count;
    return count;
}

std::string pick_buyer_picture(int count) {
    // Without pictures there is nothing to draw from.
    if (count <= 0) return std::string();
    for (int i = 0; i < kPickTries; ++i) {
        std::string key = picture_key(platform::CRand() % count);
        if (!buyer_pictures_in_use().count(key)) return key;
    }
    return picture_key(0);
}

}  // namespace zelvo::kandrel
