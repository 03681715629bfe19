// The player list (users.id) over any bytes, read as the game starts: its first players loaded,
// a new player added, and the list written then read back with the same names.
#include "fuzz/fuzz_target.h"
#include "game/app/User.h"
#include "game/app/UserList.h"

namespace {
// Loading a player reads and may rewrite files; a few show what a damaged entry does.
constexpr size_t kPlayersLoaded = 4;
constexpr const char* kNewPlayer = "New player";
}  // namespace

KANDREL_FUZZ_TARGET(users) {
    const std::string profiles = kandrel::fuzz::FreshFolder("profiles");
    kandrel::fuzz::WriteFileBytes(profiles + "/users.id",
                                  std::string(reinterpret_cast<const char*>(data), size));
    zelvo::kandrel::UserList list(profiles);
    std::vector<std::string> names;
    for (const auto& entry : list.entries())
        if (names.size() < kPlayersLoaded) names.push_back(entry.name);
    for (const std::string& name : names) {
        const auto user = list.load_user(name);
        if (!user) kandrel::fuzz::PropertyFailed("a listed player does not load");
        list.save_user(*user);
    }
    list.last_user();
    if (list.names().count(kNewPlayer) == 0) list.create_user(kNewPlayer);
    const zelvo::kandrel::UserList again(profiles);
    if (again.names() != list.names()) kandrel::fuzz::PropertyFailed("the written list reads other names");
    return 0;
}
