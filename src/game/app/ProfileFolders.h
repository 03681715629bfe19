#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/app/UserEntry.h"

namespace zelvo::kandrel {

// How the profiles folder names its player folders: a number in the positive int32 range the player
// list stores, the same number set aside while a removal is under way, and the profile each holds.
class ProfileFolders {
public:
    // Folder numbers stay in the positive int32 range the player list stores.
    static constexpr int64_t kMaxNumber = 0x7FFFFFFF;
    // A player's folder while it is removed: no longer a number, so never listed again from it.
    static constexpr const char* kRemovalMark = ".removed";
    // Far above what the game writes of a profile (every item, one name): a larger one is damage.
    static constexpr int64_t kMaxProfileBytes = 1 << 20;

    // The folder number a path names by its last part, -1 unless it is a number in range in the
    // form the game writes it: digits only, no leading zero.
    static int64_t number_of(const std::string& folder);
    // The number a last part of digits with leading zeros spells ("007"), -1 for any other.
    static int64_t number_spelled_otherwise(const std::string& folder);
    // The number a last part set aside for removal holds ("3.removed", "007.removed"), -1 for any
    // other.
    static int64_t number_set_aside(const std::string& folder);
    // The child a set-aside child was set aside from ("3" of "3.removed"); empty for any other.
    static std::string set_aside_from(const std::string& child);
    // A path's last part.
    static std::string last_part(const std::string& folder);
    // An entry of the list gives the player the child of the profiles folder.
    static bool gives(const std::vector<UserEntry>& entries, const std::string& player,
                      const std::string& child);
    // The name the profile in the folder holds; empty when it does not read.
    static std::string read_profile_name(const std::string& folder);
};

}  // namespace zelvo::kandrel
