// A player's profile (user.dat) over any bytes, loaded through the player list as the game does;
// what loads is saved, and loading and saving that gives the same bytes.
#include "fuzz/fuzz_target.h"
#include "game/app/User.h"
#include "game/app/UserList.h"

namespace {

constexpr const char* kPlayer = "Player";

// The list of one player, made once; each input becomes that player's file.
const std::string& Profiles() {
    static const std::string profiles = [] {
        const std::string folder = kandrel::fuzz::FreshFolder("profiles");
        zelvo::kandrel::UserList(folder).create_user(kPlayer);
        return folder;
    }();
    return profiles;
}

// The profile as the list loads it, saved back; the saved file's bytes.
std::string LoadAndSave(const std::string& file) {
    zelvo::kandrel::UserList list(Profiles());
    const auto user = list.load_user(kPlayer);
    if (!user) kandrel::fuzz::PropertyFailed("the listed player does not load");
    if (!list.save_user(*user)) return std::string();
    return kandrel::fuzz::ReadFileBytes(file);
}

}  // namespace

KANDREL_FUZZ_TARGET(user) {
    const zelvo::kandrel::UserList list(Profiles());
    const std::string file = list.entries().at(0).user_file;
    kandrel::fuzz::WriteFileBytes(file, std::string(reinterpret_cast<const char*>(data), size));
    const std::string first = LoadAndSave(file);
    if (first.empty()) return 0;
    if (LoadAndSave(file) != first) kandrel::fuzz::PropertyFailed("a saved profile changes when read back");
    return 0;
}
