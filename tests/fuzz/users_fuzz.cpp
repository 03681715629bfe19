// The player list (users.id) over any bytes, beside a profiles folder the input describes: numbered
// folders whose profile reads a name, does not read, or is not there, links between them, folders
// set aside for removal and numbers spelled with a leading zero. Who keeps which folder is checked
// after the start, after a new player is made, the first players are loaded and one is removed,
// at the next start, and, after a removal, at a start over the list damaged.
//
// Input: byte 0 bits 0-2 the count of folder descriptions, bit 3 the list was set aside (its bytes
// are users.id.bad and users.id is missing); byte 1 the player removed (bits 0-6 an index into
// the sorted names, bit 7 none); each folder: a number byte (bits 0-2 index kFolderNumbers, bit 3
// a plain file of that name in place of the folder, bit 4 a link to the numbered folder bits 5-7
// index in place of the folder) and a kind byte (bits 0-1 a ProfileKind, bit 2 a saved game
// beside it, bit 3 named as set aside for removal, bit 4 its number spelled with a leading zero),
// then for a profile that reads or is cut a length byte and its name; then the list.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "game/app/ProfileFolders.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "zelvo/stream.h"

namespace {

namespace fs = std::filesystem;
using kandrel::fuzz::PropertyFailed;
using zelvo::kandrel::ProfileFolders;
using zelvo::kandrel::StoredRead;
using zelvo::kandrel::User;
using zelvo::kandrel::UserList;

// A few small numbers and the top of the range, so a run makes few files and meets the bound.
constexpr int64_t kFolderNumbers[] = {0, 1, 2, 3, 4, 5, 2147483646, 2147483647};
constexpr uint8_t kFolderCountMask = 0x07;
constexpr uint8_t kListSetAsideBit = 0x08;
// Without a removal, what loading wrote is all the next start finds.
constexpr uint8_t kKeepAllBit = 0x80;
constexpr uint8_t kNumberMask = 0x07;
constexpr uint8_t kPlainFileBit = 0x08;
constexpr uint8_t kLinkBit = 0x10;
constexpr int kLinkTargetShift = 5;
constexpr uint8_t kKindMask = 0x03;
constexpr uint8_t kSavedGameBit = 0x04;
constexpr uint8_t kSetAsideBit = 0x08;
constexpr uint8_t kLeadingZeroBit = 0x10;
// Cut inside the last set's count, so the profile no longer reads.
constexpr size_t kCutBytes = 3;
// Loading a player reads and may rewrite files; a few show what each kind of entry does.
constexpr size_t kPlayersLoaded = 8;
constexpr const char* kNewPlayer = "New player";

enum class ProfileKind { kNone, kReads, kCut, kGarbage };

// The input, read front to back; past its end every byte is 0.
struct InputBytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    uint8_t next() { return at < size ? data[at++] : 0; }
    std::string take(size_t count) {
        const size_t start = std::min(at, size);
        at = std::min(size, start + count);
        return std::string(reinterpret_cast<const char*>(data) + start, at - start);
    }
    std::string rest() { return take(size); }
};

void WriteProfile(const std::string& folder, const std::string& name) {
    User user(name);
    user.set_folder(folder);
    if (!zelvo::kandrel::write_stream_file(folder + "/user.dat",
                                           [&user](zelvo::io::OStream& out) { user.write(out); }))
        std::abort();
}

void MakeFolder(const std::string& profiles, InputBytes& in) {
    const uint8_t number_byte = in.next();
    const uint8_t kind_byte = in.next();
    const auto kind = static_cast<ProfileKind>(kind_byte & kKindMask);
    const std::string name =
        kind == ProfileKind::kReads || kind == ProfileKind::kCut ? in.take(in.next()) : "";
    const std::string number = std::to_string(kFolderNumbers[number_byte & kNumberMask]);
    const std::string path = profiles + "/" + (kind_byte & kLeadingZeroBit ? "0" : "") + number +
                             (kind_byte & kSetAsideBit ? ProfileFolders::kRemovalMark : "");
    fs::remove_all(path);
    if (number_byte & kPlainFileBit) {
        kandrel::fuzz::WriteFileBytes(path, name);
        return;
    }
    if (number_byte & kLinkBit) {
        fs::create_directory_symlink(std::to_string(kFolderNumbers[number_byte >> kLinkTargetShift]), path);
        return;
    }
    fs::create_directories(path);
    if (kind_byte & kSavedGameBit) kandrel::fuzz::WriteFileBytes(path + "/adventure.game", "saved game");
    if (kind == ProfileKind::kGarbage) kandrel::fuzz::WriteFileBytes(path + "/user.dat", "damaged");
    if (kind != ProfileKind::kReads && kind != ProfileKind::kCut) return;
    WriteProfile(path, name);
    if (kind == ProfileKind::kCut) {
        const std::string whole = kandrel::fuzz::ReadFileBytes(path + "/user.dat");
        kandrel::fuzz::WriteFileBytes(path + "/user.dat", whole.substr(0, whole.size() - kCutBytes));
    }
}

struct Entry {
    std::string name;
    int64_t number;       // -1 unless the folder is a number in the form the game writes it
    std::string spelled;  // the folder's last part, for a number spelled with a leading zero
    int64_t aside;        // the number of a folder named as set aside for removal, else -1
};

// What a start finds before the list is read.
struct Start {
    std::string profiles;
    std::vector<Entry> entries;  // those read before any damage, of users.id or else users.id.bad
    bool list_missing = false;
    bool list_damaged = false;
    // Each numbered folder present, with the name its profile reads ("" when none reads).
    std::map<int64_t, std::string> folders;
    // The numbers anything in the profiles folder holds, set aside or not.
    std::set<int64_t> taken;
    // Everything the profiles folder holds, by name; the folders with a leading zero.
    std::set<std::string> names;
    std::set<std::string> spelled;
};

std::string ProfileName(const std::string& folder) {
    const std::string name = ProfileFolders::read_profile_name(folder);
    return name.size() <= User::kMaxNameBytes ? name : "";
}

// A start puts a folder set aside back where nothing holds its number, while an entry names it
// or its profile names a listed player: it is then a numbered folder of the start.
void PutBackSetAside(Start& start, const std::vector<int64_t>& set_aside) {
    std::set<std::string> listed;
    for (const Entry& entry : start.entries) listed.insert(entry.name);
    for (const int64_t number : set_aside) {
        if (start.names.count(std::to_string(number)) != 0) continue;
        const std::string name =
            ProfileName(start.profiles + "/" + std::to_string(number) + ProfileFolders::kRemovalMark);
        const bool named = std::any_of(
            start.entries.begin(), start.entries.end(),
            [number](const Entry& entry) { return entry.number == number || entry.aside == number; });
        if (named || listed.count(name) != 0) start.folders[number] = name;
    }
}

Start Survey(const std::string& profiles) {
    Start start;
    start.profiles = profiles;
    const std::string list = profiles + "/users.id";
    start.list_missing = !fs::exists(list);
    const UserList::ListRead read = UserList::read_list(start.list_missing ? list + ".bad" : list);
    const std::string mark = ProfileFolders::kRemovalMark;
    for (const auto& entry : read.entries) {
        const std::string last = ProfileFolders::last_part(entry.folder);
        const bool spelled = ProfileFolders::number_spelled_otherwise(last) >= 0;
        const bool aside = last.ends_with(mark);
        start.entries.push_back(
            {entry.name, ProfileFolders::number_of(entry.folder), spelled ? last : "",
             aside ? ProfileFolders::number_of(last.substr(0, last.size() - mark.size())) : -1});
    }
    start.list_damaged = !start.list_missing && read.how != StoredRead::kRead;
    std::vector<int64_t> set_aside;
    for (const auto& item : fs::directory_iterator(profiles)) {
        const std::string name = item.path().filename().string();
        const bool aside = name.ends_with(mark);
        const int64_t number =
            ProfileFolders::number_of(aside ? name.substr(0, name.size() - mark.size()) : name);
        std::error_code error;  // a link may loop
        const bool folder = item.is_directory(error) && !item.is_symlink();
        start.names.insert(name);
        if (folder && ProfileFolders::number_spelled_otherwise(name) >= 0) start.spelled.insert(name);
        if (number < 0) continue;
        start.taken.insert(number);
        if (!aside && folder) start.folders[number] = ProfileName(item.path().string());
        if (aside && folder) set_aside.push_back(number);
    }
    if (!start.list_missing) PutBackSetAside(start, set_aside);
    return start;
}

// A start cannot take such a list as it is: one name twice, or one folder two names'.
bool ListMustChange(const Start& start) {
    std::set<std::string> names;
    std::map<int64_t, std::string> named;
    for (const Entry& entry : start.entries) {
        if (!names.insert(entry.name).second) return true;
        if (entry.number < 0) continue;
        const auto [it, first] = named.emplace(entry.number, entry.name);
        if (!first && it->second != entry.name) return true;
    }
    return false;
}

// Each listed name's folder number, from its first entry; -1 when it names none.
std::map<std::string, int64_t> Owners(const UserList& list) {
    std::map<std::string, int64_t> owners;
    for (const auto& entry : list.entries())
        owners.emplace(entry.name, ProfileFolders::number_of(entry.folder));
    return owners;
}

// Each number whose link is a numbered folder of the profiles folder on the disk, and that folder.
std::map<int64_t, int64_t> LinkedFolders(const std::string& profiles) {
    std::map<int64_t, int64_t> linked;
    for (const auto& item : fs::directory_iterator(profiles)) {
        const int64_t number = ProfileFolders::number_of(item.path().filename().string());
        if (number < 0 || !item.is_symlink()) continue;
        std::error_code error;
        const fs::path target = fs::canonical(item.path(), error);
        if (error || !fs::is_directory(target) || target.parent_path() != fs::canonical(profiles)) continue;
        const int64_t folder = ProfileFolders::number_of(target.filename().string());
        if (folder >= 0) linked[number] = folder;
    }
    return linked;
}

// Owners by the folder each keeps on the disk: a link to a numbered folder is that folder.
std::map<std::string, int64_t> FolderOwners(const UserList& list, const std::string& profiles) {
    const std::map<int64_t, int64_t> linked = LinkedFolders(profiles);
    std::map<std::string, int64_t> owners = Owners(list);
    for (auto& [name, number] : owners) {
        const auto folder = linked.find(number);
        if (folder != linked.end()) number = folder->second;
    }
    return owners;
}

bool KeptByAnother(const std::map<std::string, int64_t>& owners, int64_t number, const std::string& name) {
    return std::any_of(owners.begin(), owners.end(),
                       [&](const auto& owner) { return owner.second == number && owner.first != name; });
}

void CheckNoFolderShared(const UserList& list, const std::string& profiles, const std::string& when) {
    std::map<int64_t, std::string> keepers;
    for (const auto& [name, number] : FolderOwners(list, profiles)) {
        if (number < 0) continue;
        const auto [it, first] = keepers.emplace(number, name);
        if (!first)
            PropertyFailed(when + ": " + it->second + " and " + name + " share folder " +
                           std::to_string(number));
    }
}

// Everyone a list names (the entries read), and, when the list was damaged, missing or changed,
// every name a profile reads in a folder no other player keeps, and the name a set-aside list
// gives a folder whose profile does not read.
std::set<std::string> Required(const Start& start, bool repaired,
                               const std::map<std::string, int64_t>& owners) {
    std::set<std::string> required;
    if (!start.list_missing)
        for (const Entry& entry : start.entries) required.insert(entry.name);
    if (!repaired) return required;
    for (const auto& [number, name] : start.folders)
        if (!name.empty() && !KeptByAnother(owners, number, name)) required.insert(name);
    if (!start.list_missing) return required;
    std::set<int64_t> named;
    for (const Entry& entry : start.entries) {
        if (entry.number < 0 || !named.insert(entry.number).second) continue;
        const auto folder = start.folders.find(entry.number);
        if (folder != start.folders.end() && folder->second.empty() &&
            !KeptByAnother(owners, entry.number, entry.name))
            required.insert(entry.name);
    }
    return required;
}

void CheckNoneLost(const std::set<std::string>& required, const UserList& list, const std::string& when) {
    const std::set<std::string> names = list.names();
    for (const std::string& name : required)
        if (names.count(name) == 0) PropertyFailed(when + ": the player " + name + " is lost");
}

// The present folders each name's entries name, and the names naming each folder.
struct Claims {
    std::map<std::string, std::set<int64_t>> folders_of;
    std::map<int64_t, std::set<std::string>> names_of;
};

Claims ClaimsOf(const Start& start) {
    Claims claims;
    for (const Entry& entry : start.entries) {
        const auto folder = start.folders.find(entry.number);
        if (folder == start.folders.end()) continue;
        // A set-aside list names only the folders whose profile does not read.
        if (start.list_missing && !folder->second.empty()) continue;
        claims.folders_of[entry.name].insert(entry.number);
        claims.names_of[entry.number].insert(entry.name);
    }
    return claims;
}

// A player keeps the first folder its entries name whose profile names it. One that keeps no
// folder that its entries alone name is in a folder whose profile names it while no one else
// keeps one; one in neither keeps a folder its entries name that no one else keeps, when the
// folder is its alone or its profile cannot tell.
void CheckFoldersKept(const Start& start, const std::map<std::string, int64_t>& owners,
                      const std::string& when) {
    std::map<std::string, int64_t> own_profile;
    for (const Entry& entry : start.entries) {
        const auto folder = start.folders.find(entry.number);
        if (!start.list_missing && folder != start.folders.end() && folder->second == entry.name)
            own_profile.emplace(entry.name, entry.number);
    }
    for (const auto& [name, number] : own_profile) {
        const auto owner = owners.find(name);
        if (owner != owners.end() && owner->second != number)
            PropertyFailed(when + ": " + name + " leaves folder " + std::to_string(number) +
                           ", whose profile names it");
    }
    Claims claims = ClaimsOf(start);
    std::map<std::string, std::set<int64_t>> profiles_of;
    for (const auto& [number, name] : start.folders)
        if (!name.empty()) profiles_of[name].insert(number);
    for (const auto& [name, number] : owners) {
        const std::set<int64_t>& named = claims.folders_of[name];
        const std::set<int64_t>& profiles = profiles_of[name];
        if (profiles.count(number) != 0) continue;
        const bool alone = named.count(number) != 0 && claims.names_of[number].size() == 1;
        for (const int64_t free : profiles)
            if (!alone && !KeptByAnother(owners, free, name))
                PropertyFailed(when + ": " + name + " is kept from folder " + std::to_string(free) +
                               ", whose profile names it and no one keeps");
        if (named.count(number) != 0) continue;
        for (const int64_t free : named)
            if (!KeptByAnother(owners, free, name) &&
                (claims.names_of[free].size() == 1 || start.folders.at(free).empty()))
                PropertyFailed(when + ": " + name + " loses folder " + std::to_string(free) +
                               ", which its entry names and no one keeps");
    }
}

// A player keeps a folder whose profile names another only where its entries name that folder
// alone and no other player's entry names it: the list is trusted where it is plain.
void CheckOthersProfilesLeft(const Start& start, const std::map<std::string, int64_t>& owners,
                             const std::string& when) {
    if (start.list_missing) return;
    std::map<std::string, std::set<int64_t>> candidates;
    std::map<int64_t, std::set<std::string>> naming;
    for (const Entry& entry : start.entries) {
        if (entry.number < 0) continue;
        candidates[entry.name].insert(entry.number);
        naming[entry.number].insert(entry.name);
    }
    for (const auto& [name, number] : owners) {
        const auto folder = start.folders.find(number);
        if (folder == start.folders.end() || folder->second.empty() || folder->second == name) continue;
        if (candidates[name] != std::set<int64_t>{number} || naming[number].size() != 1)
            PropertyFailed(when + ": " + name + " takes folder " + std::to_string(number) +
                           ", whose profile names " + folder->second);
    }
}

bool Holds(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

std::set<std::string> FolderContents(const std::string& profiles) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(profiles)) names.insert(item.path().filename().string());
    return names;
}

// The number of a new folder, which must be a child of the profiles folder, named by no entry and
// by nothing there before.
int64_t CheckNewFolder(const std::string& folder, const std::string& profiles, const std::set<int64_t>& named,
                       const std::set<std::string>& present, const std::string& when) {
    const int64_t number = ProfileFolders::number_of(folder);
    if (number < 0 || folder != profiles + "/" + std::to_string(number))
        PropertyFailed(when + ": a new folder is out of range: " + folder);
    if (named.count(number) != 0 || present.count(std::to_string(number)) != 0)
        PropertyFailed(when + ": a new folder is not free: " + folder);
    return number;
}

std::set<int64_t> NamedNumbers(const UserList& list, const std::string& except) {
    std::set<int64_t> named;
    for (const auto& entry : list.entries())
        if (entry.name != except) named.insert(ProfileFolders::number_of(entry.folder));
    return named;
}

struct Session {
    std::string profiles;
    UserList list;
    std::set<std::string> loaded;
};

// The players that were there stay, each in its folder, but for the one removed.
void CheckOthersStay(const std::map<std::string, int64_t>& before, const Session& session,
                     const std::string& removed, const std::string& when) {
    const UserList& list = session.list;
    const std::map<std::string, int64_t> after = Owners(list);
    for (const auto& [name, number] : before) {
        if (name == removed) continue;
        const auto owner = after.find(name);
        if (owner == after.end()) PropertyFailed(when + ": the player " + name + " is lost");
        if (owner->second != number)
            PropertyFailed(when + ": " + name + " moves from folder " + std::to_string(number) + " to " +
                           std::to_string(owner->second));
    }
    CheckNoFolderShared(list, session.profiles, when);
}

void LoadPlayers(Session& session) {
    std::vector<std::string> names;
    for (const auto& entry : session.list.entries())
        if (names.size() < kPlayersLoaded && std::find(names.begin(), names.end(), entry.name) == names.end())
            names.push_back(entry.name);
    for (const std::string& name : names) {
        const int64_t before = Owners(session.list)[name];
        const std::string own = session.profiles + "/" + std::to_string(before);
        std::error_code error;  // a link may loop
        const bool own_there = before >= 0 && fs::is_directory(own, error);
        const bool own_free = before >= 0 && !fs::exists(own, error);
        const std::set<int64_t> named = NamedNumbers(session.list, name);
        const std::set<std::string> present = FolderContents(session.profiles);
        const auto user = session.list.load_user(name);
        // A profile behind a link that loops cannot be opened: the player is told, nothing is
        // written over.
        if (!user && error == std::errc::too_many_symbolic_link_levels) continue;
        if (!user) PropertyFailed("a listed player does not load");
        if (own_there && user->folder() != own)
            PropertyFailed("loading: " + name + " is not loaded from its folder " + std::to_string(before));
        if (!own_there && !own_free && user->folder() == own)
            PropertyFailed("loading: " + name + " is given folder " + std::to_string(before) +
                           ", which a file holds");
        // A player whose folder is not there is made again in it, or gets a new one.
        if (!own_there && !(own_free && user->folder() == own))
            CheckNewFolder(user->folder(), session.profiles, named, present, "loading " + name);
        session.list.save_user(*user);
        session.loaded.insert(name);
    }
}

void AddPlayer(Session& session) {
    if (session.list.names().count(kNewPlayer) != 0) return;
    const auto before = Owners(session.list);
    const std::set<int64_t> named = NamedNumbers(session.list, "");
    const std::set<std::string> present = FolderContents(session.profiles);
    const auto user = session.list.create_user(kNewPlayer);
    if (!user) {
        if (!session.list.full()) PropertyFailed("a new player is refused while folders are free");
        return;
    }
    const int64_t number = CheckNewFolder(user->folder(), session.profiles, named, present, "a new player");
    CheckOthersStay(before, session, "", "a new player");
    if (Owners(session.list)[kNewPlayer] != number)
        PropertyFailed("a new player is listed in another folder");
    session.list.save_user(*user);
    session.loaded.insert(kNewPlayer);
}

// The player removed, or "" when none is.
std::string RemovePlayer(Session& session, uint8_t choice) {
    const std::set<std::string> names = session.list.names();
    if (names.empty() || (choice & kKeepAllBit)) return "";
    const std::string name = *std::next(names.begin(), choice % names.size());
    const auto before = Owners(session.list);
    if (!session.list.remove_user(name)) {
        if (session.list.names().count(name) == 0) PropertyFailed("a failed removal loses " + name);
        return "";
    }
    const auto& entries = session.list.entries();
    if (session.list.names().count(name) != 0 ||
        std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.name == name; }))
        PropertyFailed("a removed player is still listed: " + name);
    CheckOthersStay(before, session, name, "a removal");
    session.loaded.erase(name);
    return name;
}

// A folder set aside for removal that an entry names is the player's still: the start deletes
// none of them.
void CheckSetAsideKept(const Start& start, const std::string& when) {
    for (const Entry& entry : start.entries) {
        if (entry.aside < 0) continue;
        const std::string number = std::to_string(entry.aside);
        const std::string aside = number + ProfileFolders::kRemovalMark;
        if (start.names.count(aside) == 0) continue;
        const bool put_back = start.names.count(number) == 0 && Holds(start.profiles + "/" + number);
        if (!Holds(start.profiles + "/" + aside) && !put_back)
            PropertyFailed(when + ": " + aside + ", which " + entry.name + "'s entry names, is deleted");
    }
}

// A player whose one entry names a folder spelled with a leading zero keeps it, under the number
// as the game writes it, when nothing held that number and no other entry names it.
void CheckSpelledKept(const Start& start, const std::map<std::string, int64_t>& owners,
                      const std::string& when) {
    if (start.list_missing) return;
    std::map<std::string, int> entries_of;
    std::map<int64_t, int> naming;
    for (const Entry& entry : start.entries) {
        ++entries_of[entry.name];
        ++naming[entry.spelled.empty() ? entry.number
                                       : ProfileFolders::number_spelled_otherwise(entry.spelled)];
    }
    for (const Entry& entry : start.entries) {
        if (entry.spelled.empty() || start.spelled.count(entry.spelled) == 0) continue;
        const int64_t number = ProfileFolders::number_spelled_otherwise(entry.spelled);
        if (entries_of[entry.name] != 1 || naming[number] != 1 || start.taken.count(number) != 0) continue;
        const auto owner = owners.find(entry.name);
        if (owner == owners.end() || owner->second != number)
            PropertyFailed(when + ": " + entry.name + " loses its folder " + entry.spelled);
    }
}

// A start over the profiles folder as it is: the list read, checked against what was there.
void CheckStart(const UserList& list, const Start& start, bool rewritten, const std::string& when) {
    const auto owners = FolderOwners(list, start.profiles);
    if (list.names().count("") != 0) PropertyFailed(when + ": a player without a name is listed");
    CheckNoFolderShared(list, start.profiles, when);
    // A list the start wrote again was one it found changed.
    const bool repaired = start.list_missing || start.list_damaged || rewritten || ListMustChange(start);
    CheckNoneLost(Required(start, repaired, owners), list, when);
    CheckFoldersKept(start, owners, when);
    CheckOthersProfilesLeft(start, owners, when);
    CheckSetAsideKept(start, when);
    CheckSpelledKept(start, Owners(list), when);
}

// The owners the next start finds, by folder.
std::map<std::string, int64_t> CheckNextStart(const Session& session, const std::string& removed) {
    const std::string path = session.profiles + "/users.id";
    const Start start = Survey(session.profiles);
    const std::string bytes = kandrel::fuzz::ReadFileBytes(path);
    const UserList again(session.profiles);
    const std::string when = "the next start";
    CheckStart(again, start, kandrel::fuzz::ReadFileBytes(path) != bytes, when);
    CheckNoneLost(session.list.names(), again, when);
    if (!removed.empty() && again.names().count(removed) != 0)
        PropertyFailed(when + ": the removed player " + removed + " is listed again");
    const auto owners = Owners(session.list);
    const auto found = Owners(again);
    for (const std::string& name : session.loaded) {
        const auto given = owners.find(name);
        const auto now = found.find(name);
        if (given != owners.end() && now != found.end() && now->second != given->second)
            PropertyFailed(when + ": " + name + " is found in folder " + std::to_string(now->second) +
                           ", not in " + std::to_string(given->second));
    }
    return FolderOwners(again, session.profiles);
}

// A removal leaves no folder to list the player again: a start over the list damaged lists it
// again only from a folder another player keeps whose profile still names it.
void CheckRemovedStaysAway(const std::string& profiles, const std::string& removed,
                           const std::map<std::string, int64_t>& owners) {
    const std::string path = profiles + "/users.id";
    std::string bytes = kandrel::fuzz::ReadFileBytes(path);
    if (bytes.empty()) return;
    for (const auto& [number, name] : Survey(profiles).folders)
        if (name == removed && KeptByAnother(owners, number, removed)) return;
    bytes[0] = static_cast<char>(~bytes[0]);
    kandrel::fuzz::WriteFileBytes(path, bytes);
    if (UserList(profiles).names().count(removed) != 0)
        PropertyFailed("a start over the list damaged after the removal lists " + removed + " again");
}

}  // namespace

KANDREL_FUZZ_TARGET(users) {
    InputBytes in{data, size};
    const std::string profiles = kandrel::fuzz::FreshFolder("profiles");
    const uint8_t layout = in.next();
    const uint8_t removal = in.next();
    for (int i = 0; i < (layout & kFolderCountMask); ++i) MakeFolder(profiles, in);
    const std::string list_path = profiles + ((layout & kListSetAsideBit) ? "/users.id.bad" : "/users.id");
    kandrel::fuzz::WriteFileBytes(list_path, in.rest());

    const Start start = Survey(profiles);
    const std::string ids = kandrel::fuzz::ReadFileBytes(profiles + "/users.id");
    const std::string set_aside = kandrel::fuzz::ReadFileBytes(profiles + "/users.id.bad");
    Session session{profiles, UserList(profiles), {}};
    const bool rewritten = kandrel::fuzz::ReadFileBytes(profiles + "/users.id") != ids ||
                           kandrel::fuzz::ReadFileBytes(profiles + "/users.id.bad") != set_aside;
    CheckStart(session.list, start, rewritten, "the start");
    AddPlayer(session);
    const auto before_loading = session.list.names();
    LoadPlayers(session);
    CheckNoneLost(before_loading, session.list, "loading");
    CheckNoFolderShared(session.list, profiles, "loading");
    const std::string removed = RemovePlayer(session, removal);
    const auto owners = CheckNextStart(session, removed);
    if (!removed.empty()) CheckRemovedStaysAway(profiles, removed, owners);
    return 0;
}
