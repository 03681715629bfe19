#pragma once
// Player folders and lists as the tests of the player list lay them out on a disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "platform/system/file.h"
#include "stored_bytes.h"
#include "support/test_env.h"

namespace kandrel::test {

// users.id naming each entry's folder (a path) and the folder's user.dat.
inline std::string PlayerListBytes(const std::vector<std::pair<std::string, std::string>>& entries,
                                   int32_t next = 10) {
    std::string bytes = kStreamHeader + Word(next) + Word(static_cast<int32_t>(entries.size()));
    for (const auto& [name, folder] : entries) bytes += Str(name) + Str(folder) + Str(folder + "/user.dat");
    return bytes;
}

// A profile naming the player with one item, and its saved game, in the folder.
inline void PlayerFolderIn(const std::string& folder, const std::string& name) {
    ::platform::CreateDirectories(folder);
    zelvo::kandrel::User user(name);
    user.set_folder(folder);
    user.add_item(name + "'s item");
    ASSERT_TRUE(zelvo::kandrel::write_stream_file(folder + "/user.dat",
                                                  [&user](zelvo::io::OStream& out) { user.write(out); }));
    WriteFileBytes(folder + "/adventure.game", name + "'s game");
}

// The profile's last bytes cut: it no longer says whose the folder is.
inline void CutProfileIn(const std::string& folder) {
    const std::string whole = ReadFileBytes(folder + "/user.dat");
    WriteFileBytes(folder + "/user.dat", whole.substr(0, whole.size() - 3));
}

}  // namespace kandrel::test
