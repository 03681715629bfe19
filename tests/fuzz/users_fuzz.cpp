// The player list (users.id) over any bytes, beside a profiles folder the input describes: numbered
// folders whose profile reads a name, does not read, or is not there, links between them and out of
// the profiles folder, folders set aside for removal and numbers spelled with a leading zero. Who
// keeps which folder is checked after the start, after a new player is made, the first players are
// loaded and one is removed, at the next start, and, after a removal, at a start over the list
// damaged or lost. Folders are compared by what they are on the disk (device and inode, links
// followed), never by the numbers that name them.
//
// Input: byte 0 bits 0-2 the count of folder descriptions, bit 3 the list was set aside (its bytes
// are users.id.bad and users.id is missing), bits 4-5 how the list is lost after a removal
// (ListLoss), bit 6 a name the list does not hold is removed first; byte 1 the player removed
// (bits 0-6 an index into the sorted names, bit 7 none); each folder: a number byte (bits 0-2 index
// kFolderNumbers, bit 3 a plain file of that name in place of the folder, bit 4 a link to the
// numbered folder bits 5-7 index in place of the folder) and a kind byte (bits 0-1 a ProfileKind,
// bit 2 a saved game beside it, bit 3 named as set aside for removal, bit 4 its number spelled with
// a leading zero; for a link: bit 5 it leads out of the profiles folder to a folder of that number
// elsewhere, made as the kind says unless bit 6; bit 7 its target is spelled with a leading zero,
// or for a link out is written relative to the profiles folder), then for a profile that reads or
// is cut a length byte and its name; then the list.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "game/app/FolderTable.h"
#include "game/app/ListDecision.h"
#include "game/app/ProfileFolders.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "zelvo/stream.h"

namespace {

namespace fs = std::filesystem;
using kandrel::fuzz::PropertyFailed;
using zelvo::kandrel::FolderTable;
using zelvo::kandrel::ListDecision;
using zelvo::kandrel::ListInput;
using zelvo::kandrel::ProfileFolders;
using zelvo::kandrel::StoredRead;
using zelvo::kandrel::User;
using zelvo::kandrel::UserList;

// A few small numbers and the top of the range, so a run makes few files and meets the bound.
constexpr int64_t kFolderNumbers[] = {0, 1, 2, 3, 4, 5, 2147483646, 2147483647};
constexpr uint8_t kFolderCountMask = 0x07;
constexpr uint8_t kListSetAsideBit = 0x08;
constexpr uint8_t kListLossMask = 0x30;
constexpr int kListLossShift = 4;
constexpr uint8_t kRemoveUnlistedBit = 0x40;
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
constexpr uint8_t kLinkOutBit = 0x20;
constexpr uint8_t kTargetUnmadeBit = 0x40;
constexpr uint8_t kTargetOtherwiseBit = 0x80;
// Cut inside the last set's count, so the profile no longer reads.
constexpr size_t kCutBytes = 3;
// Loading a player reads and may rewrite files; a few show what each kind of entry does.
constexpr size_t kPlayersLoaded = 8;
constexpr const char* kNewPlayer = "New player";
constexpr const char* kSavedGame = "adventure.game";
constexpr const char* kSavedGameBytes = "saved game";
// The name removed when no profile holds a name the list does not.
constexpr const char* kNobody = "Nobody";

enum class ProfileKind { kNone, kReads, kCut, kGarbage };
// How the list is lost after a removal: its first byte turned, it deleted (the one set aside
// kept), both deleted, or it turned and the one set aside deleted.
enum class ListLoss { kDamaged, kLost, kBothLost, kDamagedSetAsideLost };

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

// The folders of one run: the profiles folder and, beside it, the folders links lead out to.
struct Folders {
    std::string profiles;
    std::string outside;
};

void WriteProfile(const std::string& folder, const std::string& name) {
    User user(name);
    user.set_folder(folder);
    if (!zelvo::kandrel::write_stream_file(folder + "/user.dat",
                                           [&user](zelvo::io::OStream& out) { user.write(out); }))
        std::abort();
}

void FillFolder(const std::string& path, uint8_t kind_byte, const std::string& name) {
    const auto kind = static_cast<ProfileKind>(kind_byte & kKindMask);
    fs::create_directories(path);
    if (kind_byte & kSavedGameBit) kandrel::fuzz::WriteFileBytes(path + "/" + kSavedGame, kSavedGameBytes);
    if (kind == ProfileKind::kGarbage) kandrel::fuzz::WriteFileBytes(path + "/user.dat", "damaged");
    if (kind != ProfileKind::kReads && kind != ProfileKind::kCut) return;
    WriteProfile(path, name);
    if (kind == ProfileKind::kCut) {
        const std::string whole = kandrel::fuzz::ReadFileBytes(path + "/user.dat");
        kandrel::fuzz::WriteFileBytes(path + "/user.dat", whole.substr(0, whole.size() - kCutBytes));
    }
}

// A link of the profiles folder to a folder elsewhere in the run's own folders.
void MakeLinkOut(const Folders& folders, const std::string& path, uint8_t kind_byte,
                 const std::string& target, const std::string& name) {
    const std::string elsewhere = folders.outside + "/" + target;
    if (!(kind_byte & kTargetUnmadeBit)) {
        fs::remove_all(elsewhere);
        FillFolder(elsewhere, kind_byte, name);
    }
    const std::string written = kind_byte & kTargetOtherwiseBit
                                    ? "../" + fs::path(folders.outside).filename().string() + "/" + target
                                    : elsewhere;
    fs::create_directory_symlink(written, path);
}

void MakeFolder(const Folders& folders, InputBytes& in) {
    const uint8_t number_byte = in.next();
    const uint8_t kind_byte = in.next();
    const auto kind = static_cast<ProfileKind>(kind_byte & kKindMask);
    const std::string name =
        kind == ProfileKind::kReads || kind == ProfileKind::kCut ? in.take(in.next()) : "";
    const std::string number = std::to_string(kFolderNumbers[number_byte & kNumberMask]);
    const std::string path = folders.profiles + "/" + (kind_byte & kLeadingZeroBit ? "0" : "") + number +
                             (kind_byte & kSetAsideBit ? ProfileFolders::kRemovalMark : "");
    fs::remove_all(path);
    if (number_byte & kPlainFileBit) {
        kandrel::fuzz::WriteFileBytes(path, name);
        return;
    }
    if (!(number_byte & kLinkBit)) {
        FillFolder(path, kind_byte, name);
        return;
    }
    const std::string target = std::to_string(kFolderNumbers[number_byte >> kLinkTargetShift]);
    if (kind_byte & kLinkOutBit)
        MakeLinkOut(folders, path, kind_byte, target, name);
    else
        fs::create_directory_symlink((kind_byte & kTargetOtherwiseBit ? "0" : "") + target, path);
}

// ---- Folders by what they are on the disk ----

// Where a path leads: the folder there by device and inode, links followed, or, when nothing is
// there, the path its links land on.
struct Place {
    std::string key;  // "device:inode", or "to " and the landing path; empty for no path
    bool there = false;
    bool file = false;  // something that is no folder is there
    bool loops = false;
    fs::path landing;
};

// The path a path lands on once every link on its way is followed.
fs::path Landing(fs::path path, bool& loops) {
    // More links in a row than the system follows.
    constexpr int kMaxLinks = 40;
    std::error_code error;
    for (int i = 0; i < kMaxLinks; ++i) {
        if (!fs::is_symlink(path, error)) return fs::weakly_canonical(path, error);
        const fs::path target = fs::read_symlink(path, error);
        path = target.is_absolute() ? target : path.parent_path() / target;
    }
    loops = true;
    return path.lexically_normal();
}

Place PlaceOf(const std::string& path) {
    Place place;
    if (path.empty()) return place;
    place.landing = Landing(path, place.loops);
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        place.key = std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
        place.there = S_ISDIR(info.st_mode);
        place.file = !place.there;
        return place;
    }
    place.loops = place.loops || errno == ELOOP;
    place.key = "to " + place.landing.string();
    return place;
}

// A child of the profiles folder that holds a number: as the game writes it, with leading zeros,
// or set aside for removal.
using Numbered = FolderTable::Name;
using Form = FolderTable::Spelling;

std::optional<Numbered> NumberedName(const std::string& name) {
    Numbered numbered;
    return FolderTable::parse(name, numbered) ? std::optional<Numbered>(numbered) : std::nullopt;
}

std::string ProfileName(const std::string& folder) {
    const std::string name = ProfileFolders::read_profile_name(folder);
    return name.size() <= User::kMaxNameBytes ? name : "";
}

// One folder the profiles folder reaches, whatever the names that reach it.
struct Row {
    Place place;
    std::vector<std::string> names;
    bool outside = false;  // it lies outside the profiles folder
    bool zeros_only = true;
    bool removed_only = true;
    std::string profile;  // the name its profile reads, "" when none does
};

// What the profiles folder holds, by folder.
struct Disk {
    std::string profiles;
    fs::path canonical;
    std::map<std::string, Row> rows;
    std::map<std::string, std::string> row_of;  // each child that reaches a row, and its key
    // Each number, and what holds it in any form: rows by key, other children by name; a link to a
    // number not made holds it too.
    std::map<int64_t, std::set<std::string>> holders;
    // The rows of links to a number not made, by that number.
    std::map<int64_t, std::set<std::string>> landings;

    const Row* row(const std::string& key) const {
        const auto found = rows.find(key);
        return found == rows.end() ? nullptr : &found->second;
    }
    // The row a folder of a player reaches: by identity, or where a link to nothing lands.
    const Row* kept(const Place& place) const {
        if (place.key.empty()) return nullptr;
        if (const Row* same = row(place.key)) return same;
        for (const auto& item : rows)
            if (!item.second.place.there && item.second.place.landing == place.landing) return &item.second;
        return nullptr;
    }
    // A folder a start may own: not a folder reached only by leading zeros whose number something
    // else holds, nor one not there.
    bool usable(const Row& row) const {
        if (!row.place.there) return false;
        if (!row.zeros_only) return true;
        const std::optional<Numbered> numbered = NumberedName(row.names.front());
        return holders.at(numbered->number) == std::set<std::string>{row.place.key};
    }
    // A numbered folder of the profiles folder as the game writes it.
    bool plain(const Row& row) const {
        const std::optional<Numbered> numbered = NumberedName(row.place.landing.filename().string());
        return row.place.there && !row.outside && numbered && numbered->spelling == Form::kWritten;
    }
};

void AddChild(Disk& disk, const std::string& name, const Numbered& numbered) {
    const Place place = PlaceOf(disk.profiles + "/" + name);
    // A plain file, or a link to one, only takes its number; a link that loops is no folder.
    if (place.file || place.loops) {
        disk.holders[numbered.number].insert("child " + name);
        return;
    }
    disk.holders[numbered.number].insert(place.key);
    const bool inside = place.landing.parent_path() == disk.canonical;
    if (!place.there && inside)
        if (const auto lands = NumberedName(place.landing.filename().string())) {
            disk.holders[lands->number].insert(place.key);
            disk.landings[lands->number].insert(place.key);
        }
    Row& row = disk.rows[place.key];
    if (row.names.empty()) {
        row.place = place;
        row.outside = !inside;
        if (place.there) row.profile = ProfileName(disk.profiles + "/" + name);
    }
    row.names.push_back(name);
    row.zeros_only = row.zeros_only && numbered.spelling == Form::kZeros;
    row.removed_only = row.removed_only && numbered.spelling == Form::kRemoved;
    disk.row_of[name] = place.key;
}

Disk Scan(const std::string& profiles) {
    Disk disk;
    disk.profiles = profiles;
    disk.canonical = fs::canonical(profiles);
    for (const auto& item : fs::directory_iterator(profiles)) {
        const std::string name = item.path().filename().string();
        if (const auto numbered = NumberedName(name)) AddChild(disk, name, *numbered);
    }
    return disk;
}

// ---- The list read at a start, against the disk ----

struct Entry {
    std::string name;
    std::string folder;
    std::string row;  // the key of the row it names, "" for none
};

// The game's own decision over the profiles folder as a start finds it.
struct Decided {
    FolderTable table{""};
    ListDecision decision;
};

// The names the list set aside gives, by folder number.
std::map<int64_t, std::string> SetAsideHints(const std::string& profiles) {
    std::map<int64_t, std::string> hints;
    for (const auto& entry : UserList::read_list(profiles + "/users.id.bad").entries)
        hints.emplace(ProfileFolders::number_of(entry.folder), entry.name);
    return hints;
}

Decided DecideStart(const std::string& profiles) {
    UserList::ListRead read = UserList::read_list(profiles + "/users.id");
    ListInput input{std::move(read.entries), read.how, read.next, read.dropped, {}};
    if (input.how == StoredRead::kMissing) input.hints = SetAsideHints(profiles);
    Decided decided{FolderTable::read(profiles), {}};
    decided.table.read_profiles(zelvo::kandrel::profiles_needed(decided.table, input));
    decided.decision = zelvo::kandrel::decide_list(decided.table, input);
    return decided;
}

// What a start finds before the list is read.
struct Start {
    Disk disk;
    Decided decided;
    std::vector<Entry> entries;  // those read before any damage, of users.id or else users.id.bad
    bool list_missing = false;
    bool list_damaged = false;
    // An entry names a number that several folders hold, none by its exact name: whose it is
    // depends on more than the disk.
    bool ambiguous = false;
    std::vector<std::string> players;                            // the names in the order they first appear
    std::map<std::string, std::vector<std::string>> candidates;  // each player's rows, in order, once
    std::map<std::string, std::set<std::string>> claimants;      // each row's players
};

// The row an entry names by its last part: the child of that exact name, else the one row its
// number reaches in any form or as where a link to nothing lands.
std::string Resolve(const Disk& disk, const std::string& folder, bool& ambiguous) {
    const std::string last = ProfileFolders::last_part(folder);
    const auto exact = disk.row_of.find(last);
    if (exact != disk.row_of.end()) return exact->second;
    const std::optional<Numbered> numbered = NumberedName(last);
    if (!numbered) return "";
    std::set<std::string> reached;
    for (const auto& [child, key] : disk.row_of)
        if (NumberedName(child)->number == numbered->number) reached.insert(key);
    const auto lands = disk.landings.find(numbered->number);
    if (lands != disk.landings.end()) reached.insert(lands->second.begin(), lands->second.end());
    if (reached.size() > 1) ambiguous = true;
    return reached.size() == 1 ? *reached.begin() : "";
}

Start Survey(const std::string& profiles) {
    Start start;
    start.disk = Scan(profiles);
    start.decided = DecideStart(profiles);
    const std::string list = profiles + "/users.id";
    start.list_missing = !fs::exists(list);
    const UserList::ListRead read = UserList::read_list(start.list_missing ? list + ".bad" : list);
    start.list_damaged = !start.list_missing && read.how != StoredRead::kRead;
    for (const auto& entry : read.entries) {
        const std::string row = Resolve(start.disk, entry.folder, start.ambiguous);
        start.entries.push_back({entry.name, entry.folder, row});
        if (std::find(start.players.begin(), start.players.end(), entry.name) == start.players.end())
            start.players.push_back(entry.name);
        if (row.empty()) continue;
        std::vector<std::string>& candidates = start.candidates[entry.name];
        if (std::find(candidates.begin(), candidates.end(), row) == candidates.end())
            candidates.push_back(row);
        start.claimants[row].insert(entry.name);
    }
    return start;
}

// A start cannot take such a list as it is: one name twice, or one folder two names'.
bool ListMustChange(const Start& start) {
    std::set<std::string> names;
    for (const Entry& entry : start.entries)
        if (!names.insert(entry.name).second) return true;
    return std::any_of(start.claimants.begin(), start.claimants.end(),
                       [](const auto& row) { return row.second.size() > 1; });
}

// Each listed name's folder, from its first entry.
std::map<std::string, Place> Owners(const UserList& list) {
    std::map<std::string, Place> owners;
    for (const auto& entry : list.entries())
        if (owners.count(entry.name) == 0) owners.emplace(entry.name, PlaceOf(entry.folder));
    return owners;
}

// The row each listed name keeps, by key; "" for none.
using Kept = std::map<std::string, std::string>;

Kept KeptRows(const std::map<std::string, Place>& owners, const Disk& disk) {
    Kept kept;
    for (const auto& [name, place] : owners) {
        const Row* row = disk.kept(place);
        kept[name] = row ? row->place.key : "";
    }
    return kept;
}

bool KeptByAnother(const Kept& kept, const std::string& key, const std::string& name) {
    return std::any_of(kept.begin(), kept.end(),
                       [&](const auto& owner) { return owner.second == key && owner.first != name; });
}

void CheckNoFolderShared(const UserList& list, const std::string& when) {
    std::map<std::string, std::string> keepers;
    for (const auto& [name, place] : Owners(list)) {
        if (place.key.empty() || place.loops) continue;
        const auto [it, first] = keepers.emplace(place.key, name);
        if (!first)
            PropertyFailed(when + ": " + it->second + " and " + name + " share the folder " +
                           place.landing.string());
    }
}

std::string Describe(const Row& row) {
    std::string names;
    for (const std::string& name : row.names) names += (names.empty() ? "" : ", ") + name;
    return "folder " + row.place.landing.filename().string() + " (reached by " + names + ")";
}

// The names a list set aside gives folders whose profile does not read, folders plain enough that
// a start over a missing list cannot take them otherwise; a folder given two names is left out.
std::map<std::string, std::string> Hints(const Start& start) {
    std::map<std::string, std::set<std::string>> names;
    for (const Entry& entry : start.entries) {
        const Row* row = start.disk.row(entry.row);
        if (row && row->profile.empty() && row->names.size() == 1 && start.disk.plain(*row))
            names[entry.row].insert(entry.name);
    }
    std::map<std::string, std::string> hints;
    for (const auto& [key, given] : names)
        if (given.size() == 1) hints.emplace(key, *given.begin());
    return hints;
}

// Everyone a list names (the entries read), and, when the list was damaged, missing or changed,
// every name a profile reads in a numbered folder no other player keeps, and the name a set-aside
// list gives a folder whose profile does not read.
std::set<std::string> Required(const Start& start, bool repaired, const Kept& kept) {
    std::set<std::string> required;
    if (!start.list_missing)
        for (const Entry& entry : start.entries) required.insert(entry.name);
    if (!repaired) return required;
    for (const auto& [key, row] : start.disk.rows)
        if (!row.profile.empty() && start.disk.plain(row) && !KeptByAnother(kept, key, row.profile))
            required.insert(row.profile);
    if (!start.list_missing) return required;
    for (const auto& [key, name] : Hints(start))
        if (!KeptByAnother(kept, key, name)) required.insert(name);
    return required;
}

void CheckNoneLost(const std::set<std::string>& required, const UserList& list, const std::string& when) {
    const std::set<std::string> names = list.names();
    for (const std::string& name : required)
        if (names.count(name) == 0) PropertyFailed(when + ": the player " + name + " is lost");
}

// The rows each player's entries name that a start may own, and who names each; over a missing
// list only the folders its hints name.
struct Claims {
    std::map<std::string, std::set<std::string>> rows_of;
    std::map<std::string, std::set<std::string>> names_of;
};

Claims ClaimsOf(const Start& start) {
    Claims claims;
    const std::map<std::string, std::string> hints = Hints(start);
    for (const auto& [name, rows] : start.candidates) {
        for (const std::string& key : rows) {
            if (!start.disk.usable(*start.disk.row(key))) continue;
            if (start.list_missing && hints.count(key) == 0) continue;
            claims.rows_of[name].insert(key);
            claims.names_of[key].insert(name);
        }
    }
    return claims;
}

// The list is trusted where it is plain: a player whose entries name one folder, that no other
// player's entry names and no other name reaches, keeps it.
bool PlainlyOwns(const Start& start, const std::string& name, const std::string& key) {
    const auto candidates = start.candidates.find(name);
    const Row* row = start.disk.row(key);
    return !start.list_missing && candidates != start.candidates.end() && row && row->names.size() == 1 &&
           candidates->second == std::vector<std::string>{key} && start.claimants.at(key).size() == 1;
}

// The folder is the player's by the list alone: plainly, or over a missing list by the one hint
// that names it.
bool Trusted(const Start& start, Claims& claims, const std::string& name, const std::string& key) {
    if (!start.list_missing) return PlainlyOwns(start, name, key);
    return claims.rows_of[name].count(key) != 0 && claims.names_of[key].size() == 1;
}

// A player keeps the first folder its entries name whose profile names it.
void CheckOwnProfileKept(const Start& start, const Kept& kept, const std::string& when) {
    if (start.list_missing) return;
    for (const auto& [name, rows] : start.candidates) {
        for (const std::string& key : rows) {
            const Row& row = *start.disk.row(key);
            if (row.profile != name || !start.disk.usable(row)) continue;
            const auto owned = kept.find(name);
            if (owned == kept.end() || owned->second != key)
                PropertyFailed(when + ": " + name + " leaves its " + Describe(row) +
                               ", whose profile names it");
            break;
        }
    }
}

// One that keeps no folder its profile names nor its entries plainly name is in none while a
// numbered folder whose profile names it is kept by no one; one in neither keeps a folder its
// entries name that no one else keeps, when the folder is plainly its or its profile cannot tell.
void CheckFoldersKept(const Start& start, const Kept& kept, const std::string& when) {
    CheckOwnProfileKept(start, kept, when);
    Claims claims = ClaimsOf(start);
    std::map<std::string, std::set<std::string>> profiles_of;
    for (const auto& [key, row] : start.disk.rows)
        if (!row.profile.empty() && start.disk.plain(row)) profiles_of[row.profile].insert(key);
    for (const auto& [name, owned] : kept) {
        const Row* row = start.disk.row(owned);
        if (row && row->profile == name) continue;
        const std::set<std::string>& profiles = profiles_of[name];
        if (!Trusted(start, claims, name, owned)) {
            for (const std::string& free : profiles)
                if (!KeptByAnother(kept, free, name))
                    PropertyFailed(when + ": " + name + " is kept from " + Describe(*start.disk.row(free)) +
                                   ", whose profile names it and no one keeps");
        }
        const std::set<std::string>& named = claims.rows_of[name];
        if (named.count(owned) != 0) continue;
        for (const std::string& free : named) {
            const Row& row = *start.disk.row(free);
            if (!KeptByAnother(kept, free, name) &&
                (Trusted(start, claims, name, free) || row.profile.empty()))
                PropertyFailed(when + ": " + name + " loses its " + Describe(row) +
                               ", which its entry names and no one keeps");
        }
    }
}

// A player keeps a folder whose profile names another only where its entries name that folder
// alone and no other player's entry names it: the list is trusted where it is plain.
void CheckOthersProfilesLeft(const Start& start, const Kept& kept, const std::string& when) {
    if (start.list_missing) return;
    for (const auto& [name, owned] : kept) {
        const Row* row = start.disk.row(owned);
        if (!row || row->profile.empty() || row->profile == name) continue;
        if (!PlainlyOwns(start, name, owned))
            PropertyFailed(when + ": " + name + " takes " + Describe(*row) + ", whose profile names " +
                           row->profile);
    }
}

// The rows of a scan still on the disk, found by identity wherever they are now.
std::set<std::string> RowsThere(const std::string& profiles) {
    std::set<std::string> there;
    for (const auto& [key, row] : Scan(profiles).rows)
        if (row.place.there) there.insert(key);
    return there;
}

// A start deletes only a folder set aside for removal, and none that an entry names or whose
// profile names a listed player.
void CheckRowsKept(const Start& start, const std::string& when) {
    const std::set<std::string> there = RowsThere(start.disk.profiles);
    const std::set<std::string> listed(start.players.begin(), start.players.end());
    for (const auto& [key, row] : start.disk.rows) {
        if (!row.place.there || there.count(key) != 0) continue;
        if (!row.removed_only) PropertyFailed(when + ": the " + Describe(row) + " is gone");
        if (start.claimants.count(key) != 0 || (!start.list_missing && listed.count(row.profile) != 0))
            PropertyFailed(when + ": the " + Describe(row) + ", which the list still claims, is deleted");
    }
}

// A player whose one entry names a folder spelled with a leading zero, whose number nothing else
// holds, keeps it under the number as the game writes it.
void CheckSpelledKept(const Start& start, const UserList& list, const std::string& when) {
    for (const auto& entry : list.entries()) {
        const auto candidates = start.candidates.find(entry.name);
        if (candidates == start.candidates.end() || candidates->second.size() != 1) continue;
        const Row& row = *start.disk.row(candidates->second.front());
        if (!row.zeros_only || !start.disk.usable(row) || !PlainlyOwns(start, entry.name, row.place.key))
            continue;
        const std::string number = std::to_string(NumberedName(row.names.front())->number);
        if (entry.folder != start.disk.profiles + "/" + number)
            PropertyFailed(when + ": " + entry.name + "'s " + Describe(row) + " is listed as " +
                           entry.folder);
    }
}

bool Holds(const std::string& path) { return fs::exists(fs::symlink_status(path)); }

// The row a child of the profiles folder reached before the start; "" for none.
std::string RowOfChild(const Disk& disk, const std::string& child) {
    const auto found = disk.row_of.find(child);
    return found == disk.row_of.end() ? "" : found->second;
}

// The start renamed and made the folders the game's decision names, on the disk as it is.
void CheckRenamesDone(const Start& start, std::set<std::string>& moved, const std::string& when) {
    const ListDecision& decision = start.decided.decision;
    const std::string& profiles = start.disk.profiles;
    for (const auto& rename : decision.renames) {
        moved.insert(rename.from);
        const std::string key = RowOfChild(start.disk, rename.from);
        if (!key.empty() && PlaceOf(profiles + "/" + rename.to).key != key)
            PropertyFailed(when + ": " + rename.from + " is not " +
                           (rename.put_back ? "put back" : "respelled") + " as " + rename.to);
    }
    for (const int64_t number : decision.makes)
        if (!fs::is_directory(profiles + "/" + std::to_string(number)))
            PropertyFailed(when + ": the folder " + std::to_string(number) +
                           " a player's link leads to is not made");
}

// Set-aside folders are put back, finished or kept as the game decides, and each player is in
// the folder decided for it: the start does what its decision says.
void CheckDecisionDone(const Start& start, const UserList& list, const std::string& when) {
    const ListDecision& decision = start.decided.decision;
    const Disk& disk = start.disk;
    std::set<std::string> moved;
    CheckRenamesDone(start, moved, when);
    for (const std::string& child : decision.finished) {
        moved.insert(child);
        if (Holds(disk.profiles + "/" + child))
            PropertyFailed(when + ": the removal of " + child + " is not finished");
    }
    for (const auto& [key, row] : disk.rows)
        for (const std::string& name : row.names)
            if (row.removed_only && moved.count(name) == 0 && PlaceOf(disk.profiles + "/" + name).key != key)
                PropertyFailed(when + ": the set-aside " + name + " is not left as it is");
    const std::map<std::string, Place> owners = Owners(list);
    const auto& rows = start.decided.table.rows();
    for (size_t i = 0; i < decision.entries.size(); ++i) {
        if (decision.rows[i] < 0) continue;
        const Row* row = disk.row(RowOfChild(disk, rows[decision.rows[i]].names.front().child));
        const auto owner = owners.find(decision.entries[i].name);
        if (row && (owner == owners.end() || disk.kept(owner->second) != row))
            PropertyFailed(when + ": " + decision.entries[i].name + " is not in its " + Describe(*row));
    }
}

// A start over the profiles folder as it is: the list read, checked against what was there.
void CheckStart(const UserList& list, const Start& start, bool rewritten, const std::string& when) {
    if (list.names().count("") != 0) PropertyFailed(when + ": a player without a name is listed");
    CheckNoFolderShared(list, when);
    const Kept kept = KeptRows(Owners(list), start.disk);
    // A list the start wrote again was one it found changed.
    const bool repaired = start.list_missing || start.list_damaged || rewritten || ListMustChange(start);
    CheckNoneLost(Required(start, repaired, kept), list, when);
    CheckRowsKept(start, when);
    // Whose a number several folders hold is, the disk alone does not tell.
    if (!start.ambiguous) {
        CheckFoldersKept(start, kept, when);
        CheckOthersProfilesLeft(start, kept, when);
        CheckSpelledKept(start, list, when);
    }
    CheckDecisionDone(start, list, when);
}

// ---- The run: a start, a new player, loading, removals, the next starts ----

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
    Folders folders;
    UserList list;
    std::set<std::string> loaded;
};

// The players that were there stay, each in its folder, but for the one removed.
void CheckOthersStay(const std::map<std::string, Place>& before, const Session& session,
                     const std::string& removed, const std::string& when) {
    const std::map<std::string, Place> after = Owners(session.list);
    for (const auto& [name, place] : before) {
        if (name == removed) continue;
        const auto owner = after.find(name);
        if (owner == after.end()) PropertyFailed(when + ": the player " + name + " is lost");
        if (owner->second.key != place.key)
            PropertyFailed(when + ": " + name + " moves from " + place.landing.string() + " to " +
                           owner->second.landing.string());
    }
    CheckNoFolderShared(session.list, when);
}

std::string EntryFolder(const UserList& list, const std::string& name) {
    for (const auto& entry : list.entries())
        if (entry.name == name) return entry.folder;
    return "";
}

void LoadPlayer(Session& session, const std::string& name) {
    const std::string own = EntryFolder(session.list, name);
    std::error_code error;  // a link may loop
    const bool own_there = !own.empty() && fs::is_directory(own, error);
    const bool own_free = !own.empty() && !fs::exists(own, error);
    const std::set<int64_t> named = NamedNumbers(session.list, name);
    const std::set<std::string> present = FolderContents(session.folders.profiles);
    const auto user = session.list.load_user(name);
    // A profile behind a link that loops cannot be opened: the player is told, nothing is
    // written over.
    if (!user && error == std::errc::too_many_symbolic_link_levels) return;
    if (!user) PropertyFailed("a listed player does not load");
    if (own_there && user->folder() != own)
        PropertyFailed("loading: " + name + " is not loaded from its folder " + own);
    if (!own_there && !own_free && user->folder() == own)
        PropertyFailed("loading: " + name + " is given " + own + ", which a file holds");
    // A player whose folder is not there is made again in it, or gets a new one.
    if (!own_there && !(own_free && user->folder() == own))
        CheckNewFolder(user->folder(), session.folders.profiles, named, present, "loading " + name);
    if (!session.list.save_user(*user))
        PropertyFailed("loading: " + name + "'s profile cannot be saved in " + user->folder());
    session.loaded.insert(name);
}

void LoadPlayers(Session& session) {
    std::vector<std::string> names;
    for (const auto& entry : session.list.entries())
        if (names.size() < kPlayersLoaded && std::find(names.begin(), names.end(), entry.name) == names.end())
            names.push_back(entry.name);
    for (const std::string& name : names) LoadPlayer(session, name);
}

void AddPlayer(Session& session) {
    if (session.list.names().count(kNewPlayer) != 0) return;
    const auto before = Owners(session.list);
    const std::set<int64_t> named = NamedNumbers(session.list, "");
    const std::set<std::string> present = FolderContents(session.folders.profiles);
    const auto user = session.list.create_user(kNewPlayer);
    if (!user) {
        if (!session.list.full()) PropertyFailed("a new player is refused while folders are free");
        return;
    }
    const std::string folder = user->folder();
    CheckNewFolder(folder, session.folders.profiles, named, present, "a new player");
    CheckOthersStay(before, session, "", "a new player");
    if (EntryFolder(session.list, kNewPlayer) != folder)
        PropertyFailed("a new player is listed in another folder");
    session.list.save_user(*user);
    session.loaded.insert(kNewPlayer);
}

// What a removal leaves to check: the files and folders there before it.
struct Snapshot {
    std::string list;
    std::string set_aside;
    std::set<std::string> contents;
    Disk disk;
};

Snapshot Snap(const std::string& profiles) {
    return {kandrel::fuzz::ReadFileBytes(profiles + "/users.id"),
            kandrel::fuzz::ReadFileBytes(profiles + "/users.id.bad"), FolderContents(profiles),
            Scan(profiles)};
}

// A name the list does not hold cannot be removed, and its removal writes nothing.
void RemoveUnlisted(Session& session) {
    const std::set<std::string> names = session.list.names();
    const Snapshot before = Snap(session.folders.profiles);
    std::string name = kNobody;
    for (const auto& item : before.disk.rows)
        if (!item.second.profile.empty() && names.count(item.second.profile) == 0) name = item.second.profile;
    if (names.count(name) != 0) return;
    if (session.list.remove_user(name)) PropertyFailed("the unlisted " + name + " is removed");
    const Snapshot after = Snap(session.folders.profiles);
    if (after.list != before.list || after.set_aside != before.set_aside || after.contents != before.contents)
        PropertyFailed("the refused removal of the unlisted " + name + " changes the profiles folder");
}

// A removal deletes the player's own folder and folders no one else keeps or names whose profile
// names no other player; a refused one deletes none.
void CheckRemovalDeletes(const Snapshot& before, const std::map<std::string, Place>& owners,
                         const std::string& removed, bool done) {
    const std::set<std::string> there = RowsThere(before.disk.profiles);
    const Kept kept = KeptRows(owners, before.disk);
    for (const auto& [key, row] : before.disk.rows) {
        if (!row.place.there || there.count(key) != 0) continue;
        if (!done && !row.removed_only)
            PropertyFailed("a refused removal of " + removed + " deletes the " + Describe(row));
        const bool others =
            KeptByAnother(kept, key, removed) || (row.profile != removed && owners.count(row.profile) != 0);
        if (others) PropertyFailed("the removal of " + removed + " deletes another's " + Describe(row));
    }
}

// The game's own decision of what the removal of the player takes, over the list as it stands.
zelvo::kandrel::RemovalDecision DecideRemoval(const Session& session, const std::string& name) {
    const std::string& profiles = session.folders.profiles;
    const ListInput input{session.list.entries(), StoredRead::kRead, session.list.next_number(), 0,
                          SetAsideHints(profiles)};
    FolderTable table = FolderTable::read(profiles);
    table.read_profiles(zelvo::kandrel::profiles_needed(table, input));
    return zelvo::kandrel::decide_removal(table, input, name);
}

// A removal is refused where the game's decision finds a folder in its way that is another's;
// otherwise it takes every folder the decision gives it, and clears what was in their way.
void CheckRemovalDone(const zelvo::kandrel::RemovalDecision& decided, const std::string& profiles,
                      const std::string& name, bool done) {
    if (done == decided.blocked)
        PropertyFailed("the removal of " + name +
                       (done ? " is done though a folder of another is in its way"
                             : " is refused though nothing is in its way"));
    if (!done) return;
    for (const std::string& child : decided.set_aside)
        if (Holds(profiles + "/" + child) || Holds(profiles + "/" + child + ProfileFolders::kRemovalMark))
            PropertyFailed("the removal of " + name + " leaves its folder " + child);
    for (const std::string& child : decided.cleared)
        if (Holds(profiles + "/" + child))
            PropertyFailed("the removal of " + name + " leaves " + child + " in its way");
}

// The player removed, or "" when none is.
std::string RemovePlayer(Session& session, uint8_t choice) {
    const std::set<std::string> names = session.list.names();
    if (names.empty() || (choice & kKeepAllBit)) return "";
    const std::string name = *std::next(names.begin(), choice % names.size());
    const auto before = Owners(session.list);
    const Snapshot disk = Snap(session.folders.profiles);
    const auto decided = DecideRemoval(session, name);
    if (!session.list.remove_user(name)) {
        if (session.list.names().count(name) == 0) PropertyFailed("a failed removal loses " + name);
        CheckRemovalDeletes(disk, before, name, false);
        CheckRemovalDone(decided, session.folders.profiles, name, false);
        return "";
    }
    const auto& entries = session.list.entries();
    if (session.list.names().count(name) != 0 ||
        std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.name == name; }))
        PropertyFailed("a removed player is still listed: " + name);
    CheckOthersStay(before, session, name, "a removal");
    CheckRemovalDeletes(disk, before, name, true);
    CheckRemovalDone(decided, session.folders.profiles, name, true);
    session.loaded.erase(name);
    return name;
}

// The owners the next start finds.
std::map<std::string, Place> CheckNextStart(const Session& session, const std::string& removed) {
    const std::string path = session.folders.profiles + "/users.id";
    const Start start = Survey(session.folders.profiles);
    const std::string bytes = kandrel::fuzz::ReadFileBytes(path);
    const UserList again(session.folders.profiles);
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
        if (given != owners.end() && now != found.end() && now->second.key != given->second.key)
            PropertyFailed(when + ": " + name + " is found in " + now->second.landing.string() + ", not in " +
                           given->second.landing.string());
    }
    return found;
}

void LoseList(const std::string& profiles, ListLoss loss) {
    const std::string path = profiles + "/users.id";
    if (loss == ListLoss::kDamaged || loss == ListLoss::kDamagedSetAsideLost) {
        std::string bytes = kandrel::fuzz::ReadFileBytes(path);
        bytes[0] = static_cast<char>(~bytes[0]);
        kandrel::fuzz::WriteFileBytes(path, bytes);
    } else {
        fs::remove(path);
    }
    if (loss == ListLoss::kBothLost || loss == ListLoss::kDamagedSetAsideLost) fs::remove(path + ".bad");
}

// A removal leaves no folder to list the player again, even when the list is damaged or lost
// after it: a start lists it again only from a folder another player keeps whose profile still
// names it, or, from the list set aside, one whose profile does not read.
void CheckRemovedStaysAway(const std::string& profiles, const std::string& removed,
                           const std::map<std::string, Place>& owners, ListLoss loss) {
    if (kandrel::fuzz::ReadFileBytes(profiles + "/users.id").empty()) return;
    const Disk disk = Scan(profiles);
    const Kept kept = KeptRows(owners, disk);
    for (const auto& [key, row] : disk.rows) {
        const bool hinted = loss == ListLoss::kLost && row.profile.empty();
        if ((row.profile == removed || hinted) && KeptByAnother(kept, key, removed)) return;
    }
    LoseList(profiles, loss);
    const Start start = Survey(profiles);
    const UserList again(profiles);
    const std::string when = "a start over the list lost after the removal";
    if (again.names().count(removed) != 0) PropertyFailed(when + " lists " + removed + " again");
    CheckStart(again, start, true, when);
}

// What lies outside the profiles folder: the run's own folder beside it, and what the folders
// links lead out to hold, each with its saved game or not.
std::map<std::string, bool> OutsideContents(const Folders& folders) {
    std::map<std::string, bool> contents;
    for (const auto& item : fs::directory_iterator(fs::path(folders.profiles).parent_path()))
        contents[item.path().filename().string()] = false;
    const std::string outside = fs::path(folders.outside).filename().string() + "/";
    for (const auto& item : fs::directory_iterator(folders.outside))
        contents[outside + item.path().filename().string()] = fs::exists(item.path() / kSavedGame);
    return contents;
}

// Nothing outside the profiles folder is made, deleted or emptied: a link out is never followed
// to delete what it leads to, and no folder is made where one that leads to nothing points.
void CheckOutsideLeft(const Folders& folders, const std::map<std::string, bool>& before) {
    if (OutsideContents(folders) != before)
        PropertyFailed("a folder outside the profiles folder is made, deleted or emptied");
}

}  // namespace

KANDREL_FUZZ_TARGET(users) {
    InputBytes in{data, size};
    const Folders folders{kandrel::fuzz::FreshFolder("profiles"), kandrel::fuzz::FreshFolder("outside")};
    const std::string& profiles = folders.profiles;
    const uint8_t layout = in.next();
    const uint8_t removal = in.next();
    for (int i = 0; i < (layout & kFolderCountMask); ++i) MakeFolder(folders, in);
    const std::string list_path = profiles + ((layout & kListSetAsideBit) ? "/users.id.bad" : "/users.id");
    kandrel::fuzz::WriteFileBytes(list_path, in.rest());
    const auto outside = OutsideContents(folders);

    const Start start = Survey(profiles);
    const std::string ids = kandrel::fuzz::ReadFileBytes(profiles + "/users.id");
    const std::string set_aside = kandrel::fuzz::ReadFileBytes(profiles + "/users.id.bad");
    Session session{folders, UserList(profiles), {}};
    const bool rewritten = kandrel::fuzz::ReadFileBytes(profiles + "/users.id") != ids ||
                           kandrel::fuzz::ReadFileBytes(profiles + "/users.id.bad") != set_aside;
    CheckStart(session.list, start, rewritten, "the start");
    AddPlayer(session);
    const auto before_loading = session.list.names();
    LoadPlayers(session);
    CheckNoneLost(before_loading, session.list, "loading");
    CheckNoFolderShared(session.list, "loading");
    if (layout & kRemoveUnlistedBit) RemoveUnlisted(session);
    const std::string removed = RemovePlayer(session, removal);
    const auto owners = CheckNextStart(session, removed);
    CheckOutsideLeft(folders, outside);
    if (removed.empty()) return 0;
    CheckRemovedStaysAway(profiles, removed, owners,
                          static_cast<ListLoss>((layout & kListLossMask) >> kListLossShift));
    CheckOutsideLeft(folders, outside);
    return 0;
}
