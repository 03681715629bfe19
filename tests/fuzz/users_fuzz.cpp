// The player list (users.id) over any bytes, beside a profiles folder the input describes: numbered
// folders whose profile reads a name, does not read, or is not there. Who keeps which folder is
// checked after the start, after a new player is made, the first players are loaded and one is
// removed, and at the next start.
//
// Input: byte 0 bits 0-2 the count of folder descriptions, bit 3 the list was set aside (its bytes
// are users.id.bad and users.id is missing); byte 1 the player removed (bits 0-6 an index into
// the sorted names, bit 7 none); each folder: a number byte (bits 0-2 index kFolderNumbers, bit 3
// a plain file of that name in place of the folder) and a kind byte (bits 0-1 a ProfileKind, bit
// 2 a saved game beside it), then for a profile that reads or is cut a length byte and its name;
// then the list.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "zelvo/stream.h"

namespace {

namespace fs = std::filesystem;
using kandrel::fuzz::PropertyFailed;
using zelvo::kandrel::StoredRead;
using zelvo::kandrel::User;
using zelvo::kandrel::UserList;

// A few small numbers and the top of the range, so a run makes few files and meets the bound.
constexpr int64_t kFolderNumbers[] = {0, 1, 2, 3, 4, 5, 2147483646, 2147483647};
constexpr int64_t kMaxFolderNumber = 2147483647;
constexpr size_t kMaxDigits = 10;
constexpr uint8_t kFolderCountMask = 0x07;
constexpr uint8_t kListSetAsideBit = 0x08;
// Without a removal, what loading wrote is all the next start finds.
constexpr uint8_t kKeepAllBit = 0x80;
constexpr uint8_t kNumberMask = 0x07;
constexpr uint8_t kPlainFileBit = 0x08;
constexpr uint8_t kKindMask = 0x03;
constexpr uint8_t kSavedGameBit = 0x04;
// Cut inside the last set's count, so the profile no longer reads.
constexpr size_t kCutBytes = 3;
constexpr int64_t kMaxProfileBytes = 1 << 20;
constexpr int64_t kMaxListBytes = 16 << 20;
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

// A plain decimal folder name of the range, -1 otherwise; with leading zeros only when lenient.
int64_t FolderNumber(const std::string& folder, bool lenient) {
    const size_t slash = folder.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (last.empty() || last.size() > kMaxDigits) return -1;
    if (!std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    if (!lenient && last.size() > 1 && last[0] == '0') return -1;
    const int64_t number = std::stoll(last);
    return number <= kMaxFolderNumber ? number : -1;
}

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
    const std::string path = profiles + "/" + std::to_string(kFolderNumbers[number_byte & kNumberMask]);
    fs::remove_all(path);
    if (number_byte & kPlainFileBit) {
        kandrel::fuzz::WriteFileBytes(path, name);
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
    int64_t number;  // -1 unless the folder is a plain number
};

// What a start finds before the list is read.
struct Start {
    std::vector<Entry> entries;  // those read before any damage, of users.id or else users.id.bad
    bool list_missing = false;
    bool list_damaged = false;
    // Each numbered folder present, with the name its profile reads ("" when none reads).
    std::map<int64_t, std::string> folders;
};

StoredRead ReadEntries(const std::string& path, std::vector<Entry>& entries) {
    return zelvo::kandrel::read_stream_file(path, kMaxListBytes, [&entries](zelvo::io::IStream& in) {
        int32_t next = 0;
        int32_t count = 0;
        in.read_int32(next);
        in.read_int32(count);
        if (count < 0 || count > UserList::kMaxProfiles) throw std::runtime_error("count out of range");
        for (int32_t i = 0; i < count; ++i) {
            std::string name, folder, file;
            in.read_string(name);
            in.read_string(folder);
            in.read_string(file);
            if (!in.good()) return;
            if (name.size() <= User::kMaxNameBytes) entries.push_back({name, FolderNumber(folder, false)});
        }
    });
}

std::string ProfileName(const std::string& folder) {
    User user;
    if (zelvo::kandrel::read_stream_file(folder + "/user.dat", kMaxProfileBytes,
                                         [&user](zelvo::io::IStream& in) { user.read(in); }) !=
        StoredRead::kRead)
        return "";
    return user.name().size() <= User::kMaxNameBytes ? user.name() : "";
}

Start Survey(const std::string& profiles) {
    Start start;
    const std::string list = profiles + "/users.id";
    start.list_missing = !fs::exists(list);
    const StoredRead read = ReadEntries(start.list_missing ? list + ".bad" : list, start.entries);
    start.list_damaged = !start.list_missing && read != StoredRead::kRead;
    for (const auto& item : fs::directory_iterator(profiles)) {
        const std::string name = item.path().filename().string();
        const int64_t number = FolderNumber(name, false);
        if (number >= 0 && name == std::to_string(number) && item.is_directory() && !item.is_symlink())
            start.folders[number] = ProfileName(item.path().string());
    }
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
    for (const auto& entry : list.entries()) owners.emplace(entry.name, FolderNumber(entry.folder, true));
    return owners;
}

bool KeptByAnother(const std::map<std::string, int64_t>& owners, int64_t number, const std::string& name) {
    return std::any_of(owners.begin(), owners.end(),
                       [&](const auto& owner) { return owner.second == number && owner.first != name; });
}

void CheckNoFolderShared(const UserList& list, const std::string& when) {
    std::map<int64_t, std::string> keepers;
    for (const auto& entry : list.entries()) {
        const int64_t number = FolderNumber(entry.folder, true);
        if (number < 0) continue;
        const auto [it, first] = keepers.emplace(number, entry.name);
        if (!first && it->second != entry.name)
            PropertyFailed(when + ": " + it->second + " and " + entry.name + " share folder " +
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

std::set<std::string> FolderContents(const std::string& profiles) {
    std::set<std::string> names;
    for (const auto& item : fs::directory_iterator(profiles)) names.insert(item.path().filename().string());
    return names;
}

// The number of a new folder, which must be a child of the profiles folder, named by no entry and
// by nothing there before.
int64_t CheckNewFolder(const std::string& folder, const std::string& profiles, const std::set<int64_t>& named,
                       const std::set<std::string>& present, const std::string& when) {
    const int64_t number = FolderNumber(folder, false);
    if (number < 0 || folder != profiles + "/" + std::to_string(number))
        PropertyFailed(when + ": a new folder is out of range: " + folder);
    if (named.count(number) != 0 || present.count(std::to_string(number)) != 0)
        PropertyFailed(when + ": a new folder is not free: " + folder);
    return number;
}

std::set<int64_t> NamedNumbers(const UserList& list, const std::string& except) {
    std::set<int64_t> named;
    for (const auto& entry : list.entries())
        if (entry.name != except) named.insert(FolderNumber(entry.folder, true));
    return named;
}

// The players that were there stay, each in its folder, but for the one removed.
void CheckOthersStay(const std::map<std::string, int64_t>& before, const UserList& list,
                     const std::string& removed, const std::string& when) {
    const std::map<std::string, int64_t> after = Owners(list);
    for (const auto& [name, number] : before) {
        if (name == removed) continue;
        const auto owner = after.find(name);
        if (owner == after.end()) PropertyFailed(when + ": the player " + name + " is lost");
        if (owner->second != number)
            PropertyFailed(when + ": " + name + " moves from folder " + std::to_string(number) + " to " +
                           std::to_string(owner->second));
    }
    CheckNoFolderShared(list, when);
}

struct Session {
    std::string profiles;
    UserList list;
    std::set<std::string> loaded;
};

void LoadPlayers(Session& session) {
    std::vector<std::string> names;
    for (const auto& entry : session.list.entries())
        if (names.size() < kPlayersLoaded && std::find(names.begin(), names.end(), entry.name) == names.end())
            names.push_back(entry.name);
    for (const std::string& name : names) {
        const int64_t before = Owners(session.list)[name];
        const std::string own = session.profiles + "/" + std::to_string(before);
        const bool own_there = before >= 0 && fs::is_directory(own);
        const bool own_free = before >= 0 && !fs::exists(own);
        const std::set<int64_t> named = NamedNumbers(session.list, name);
        const std::set<std::string> present = FolderContents(session.profiles);
        const auto user = session.list.load_user(name);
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
    CheckOthersStay(before, session.list, "", "a new player");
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
    CheckOthersStay(before, session.list, name, "a removal");
    session.loaded.erase(name);
    return name;
}

// A start over the profiles folder as it is: the list read, checked against what was there.
void CheckStart(const UserList& list, const Start& start, bool rewritten, const std::string& when) {
    const auto owners = Owners(list);
    CheckNoFolderShared(list, when);
    // A list the start wrote again was one it found changed.
    const bool repaired = start.list_missing || start.list_damaged || rewritten || ListMustChange(start);
    CheckNoneLost(Required(start, repaired, owners), list, when);
    CheckFoldersKept(start, owners, when);
}

void CheckNextStart(const Session& session, const std::string& removed) {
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
    CheckNoFolderShared(session.list, "loading");
    const std::string removed = RemovePlayer(session, removal);
    CheckNextStart(session, removed);
    return 0;
}
