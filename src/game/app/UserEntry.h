#pragma once
#include <cstdint>
#include <string>

#include "zelvo/stream.h"

namespace zelvo::kandrel {

// A player as the list stores it: its name, its folder and the profile file in that folder.
struct UserEntry {
    std::string name;
    std::string folder;
    std::string user_file;
};

// More profiles than anyone keeps; a list counting more is damaged.
inline constexpr int32_t kMaxListedProfiles = 100000;
// Far above what the game writes of the list (thousands of profiles under the longest paths): a
// larger one is damage and is not read, so none is ever written.
inline constexpr int64_t kMaxListFileBytes = 16 << 20;
// On the disk: the next number and the count, then per entry three strings each after its length.
inline constexpr int64_t kListHeadBytes = io::kStreamHeaderLength + 2 * sizeof(int32_t);

// What an entry takes of the list on the disk.
inline int64_t list_entry_bytes(const UserEntry& entry) {
    constexpr int64_t kStringsPerEntry = 3;
    return kStringsPerEntry * static_cast<int64_t>(sizeof(int32_t)) +
           static_cast<int64_t>(entry.name.size() + entry.folder.size() + entry.user_file.size());
}

}  // namespace zelvo::kandrel
