// The player list (users.id) and its profiles folder, checked by who owns what. The input builds a
// profiles folder and its list; every folder it makes carries a mark (a file "mark") naming the
// player it belongs to, decided here from the input alone. The game's own UserList then starts, is
// cut after each step of its start, loads and saves its players, removes one, and is cut after each
// step of the removal, a whole start following every cut. After each only properties are checked,
// read from the marks: no player is given another's folder, no listed player's mark is lost or
// left where its entry no longer reaches it, a removal takes all of the player's marks or none,
// nothing outside the profiles folder changes, and a second start changes nothing.
//
// Input (tests/fuzz/users_seeds.py writes seeds by intent):
//   byte 0: bits 0-2 the count of children, bits 3-5 the count of entries, bit 6 users.id is
//           missing, bit 7 users.id is damaged (its last bytes cut);
//   byte 1: bits 0-2 the player removed (an index into the names listed after the start; one past
//           them: a name not listed), bit 3 none is removed, bits 4-5 the next number users.id
//           stores (of kNextNumbers), bits 6-7 how the list is lost after the removal (ListLoss);
//   each child of the profiles folder: a name byte (bits 0-2 a number of kNumbers, bits 3-4 a
//           Spelling, bits 5-6 a ChildKind, bit 7 a link's target is written as an absolute path)
//           and a byte by its kind: a folder's contents byte (bits 0-2 the player, bits 3-4 a
//           ProfileKind, bit 5 a saved game beside it), a link's target (bits 0-2 a number, bits 3-4
//           a Spelling), a link out's target (bits 0-2 the number of a folder beside the profiles
//           folder, bit 3 that folder is not made, bit 4 the link is relative) then that folder's
//           contents byte; a plain file has no second byte;
//   each entry: a byte (bits 0-2 the player, the last none, bits 3-4 an EntryList, bits 5-6 a
//           PathForm, bit 7 the folder names no number: empty, or letters where the name byte is
//           odd) and its folder's name byte (bits 0-2 a number, bits 3-4 a Spelling).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "game/app/CommitCut.h"
#include "game/app/ProfileFolders.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "game/app/UserEntry.h"
#include "game/app/UserList.h"
#include "zelvo/stream.h"

namespace kandrel::fuzz::users_target {

namespace fs = std::filesystem;
using zelvo::kandrel::CommitCut;
using zelvo::kandrel::ProfileFolders;
using zelvo::kandrel::User;
using zelvo::kandrel::UserEntry;
using zelvo::kandrel::UserList;

// A few small numbers and the top of the range, so a run makes few files.
constexpr int64_t kNumbers[] = {0, 1, 2, 3, 4, 5, 7, 2147483647};
// The last is no name: the game drops such an entry, and a profile naming it names no one.
constexpr const char* kPlayers[] = {"Ann", "Bob", "Dan", "Eve", "Zoe", "Kit", "Lee", ""};
constexpr int32_t kNextNumbers[] = {0, 3, 7, 2147483647};
constexpr uint8_t kThreeBits = 0x07;
constexpr uint8_t kTwoBits = 0x03;
constexpr int kEntryCountShift = 3;
constexpr uint8_t kIdsMissingBit = 0x40;
constexpr uint8_t kIdsDamagedBit = 0x80;
constexpr uint8_t kNoRemovalBit = 0x08;
constexpr int kNextNumberShift = 4;
constexpr int kListLossShift = 6;
constexpr int kSpellingShift = 3;
constexpr int kKindShift = 5;
constexpr uint8_t kAbsoluteTargetBit = 0x80;
constexpr int kProfileShift = 3;
constexpr uint8_t kSavedGameBit = 0x20;
constexpr uint8_t kOutsideUnmadeBit = 0x08;
constexpr uint8_t kOutsideRelativeBit = 0x10;
constexpr int kListShift = 3;
constexpr int kPathFormShift = 5;
constexpr uint8_t kNoNumberBit = 0x80;
// Cut inside a profile's or a list's last string, so it no longer reads.
constexpr size_t kCutBytes = 3;
// Each cut runs a start or a removal and a start again: the steps cut after are bounded.
constexpr int kMaxStepsCut = 24;
constexpr const char* kNewPlayer = "New player";
constexpr const char* kUnlisted = "Nobody";
constexpr const char* kLetters = "profile";
constexpr const char* kMarkFile = "mark";
constexpr const char* kSavedGame = "adventure.game";

enum class Spelling { kWritten, kZero, kZeros, kRemoved };
enum class ChildKind { kFolder, kLink, kFile, kLinkOut };
enum class ProfileKind { kReads, kCut, kNone, kDamaged };
enum class EntryList { kIds, kSetAside, kBoth, kIdsToo };
// How an entry spells its folder: in the profiles folder, in another folder, the name alone, or
// beside the profiles folder (where links out lead).
enum class PathForm { kProfiles, kElsewhere, kBare, kOutside };
// How the list is lost after a removal: not, its first byte turned, deleted (the one set aside
// kept), or both deleted.
enum class ListLoss { kNone, kDamaged, kLost, kBothLost };

// The input, read front to back; past its end every byte is 0.
struct InputBytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t next() { return at < size ? data[at++] : 0; }
};

struct Contents {
    std::string player;
    ProfileKind profile = ProfileKind::kNone;
    bool saved_game = false;
};

struct Child {
    std::string name;
    ChildKind kind = ChildKind::kFolder;
    Contents contents;   // a folder's, or the folder a link out leads to
    std::string target;  // a link's, as written
    bool target_made = true;
};

struct Entry {
    UserEntry entry;
    bool in_ids = false;
    bool in_set_aside = false;
};

// What the input asks for.
struct World {
    std::vector<Child> children;
    std::vector<Entry> entries;
    bool ids_missing = false;
    bool ids_damaged = false;
    std::optional<int> removed;
    int32_t next = 0;
    ListLoss loss = ListLoss::kNone;
};

// The run's folders: the profiles folder and, beside it, the folder links out lead to.
struct Folders {
    std::string root;
    std::string profiles;
    std::string outside;
};

// ---- The input read as a world ----

std::string Spelled(uint8_t byte) {
    const std::string number = std::to_string(kNumbers[byte & kThreeBits]);
    switch (static_cast<Spelling>((byte >> kSpellingShift) & kTwoBits)) {
        case Spelling::kWritten: return number;
        case Spelling::kZero: return "0" + number;
        case Spelling::kZeros: return "00" + number;
        case Spelling::kRemoved: return number + ProfileFolders::kRemovalMark;
    }
    return number;
}

Contents ReadContents(uint8_t byte) {
    return {kPlayers[byte & kThreeBits], static_cast<ProfileKind>((byte >> kProfileShift) & kTwoBits),
            (byte & kSavedGameBit) != 0};
}

Child ReadChild(InputBytes& in, const Folders& folders) {
    const uint8_t name = in.next();
    Child child{Spelled(name), static_cast<ChildKind>((name >> kKindShift) & kTwoBits), {}, "", true};
    if (child.kind == ChildKind::kFolder) child.contents = ReadContents(in.next());
    if (child.kind == ChildKind::kLink) {
        const std::string target = Spelled(in.next());
        child.target = (name & kAbsoluteTargetBit) ? folders.profiles + "/" + target : target;
    }
    if (child.kind == ChildKind::kLinkOut) {
        const uint8_t target = in.next();
        const std::string number = std::to_string(kNumbers[target & kThreeBits]);
        child.target =
            (target & kOutsideRelativeBit) ? "../outside/" + number : folders.outside + "/" + number;
        child.target_made = (target & kOutsideUnmadeBit) == 0;
        child.contents = ReadContents(in.next());
    }
    return child;
}

Entry ReadEntry(InputBytes& in, const Folders& folders) {
    const uint8_t byte = in.next();
    const uint8_t name = in.next();
    const std::string child = (byte & kNoNumberBit) ? ((name & 1) ? kLetters : "") : Spelled(name);
    const auto list = static_cast<EntryList>((byte >> kListShift) & kTwoBits);
    std::string folder;
    switch (static_cast<PathForm>((byte >> kPathFormShift) & kTwoBits)) {
        case PathForm::kProfiles: folder = folders.profiles + "/" + child; break;
        case PathForm::kElsewhere: folder = folders.root + "/elsewhere/" + child; break;
        case PathForm::kBare: folder = child; break;
        case PathForm::kOutside: folder = folders.outside + "/" + child; break;
    }
    return {{kPlayers[byte & kThreeBits], folder, folder + "/user.dat"},
            list != EntryList::kSetAside,
            list == EntryList::kSetAside || list == EntryList::kBoth};
}

World ReadWorld(const uint8_t* data, size_t size, const Folders& folders) {
    InputBytes in{data, size};
    World world;
    const uint8_t layout = in.next();
    const uint8_t removal = in.next();
    world.ids_missing = (layout & kIdsMissingBit) != 0;
    world.ids_damaged = (layout & kIdsDamagedBit) != 0;
    if (!(removal & kNoRemovalBit)) world.removed = removal & kThreeBits;
    world.next = kNextNumbers[(removal >> kNextNumberShift) & kTwoBits];
    world.loss = static_cast<ListLoss>(removal >> kListLossShift);
    for (int i = 0; i < (layout & kThreeBits); ++i) world.children.push_back(ReadChild(in, folders));
    for (int i = 0; i < ((layout >> kEntryCountShift) & kThreeBits); ++i)
        world.entries.push_back(ReadEntry(in, folders));
    return world;
}

// ---- The world written on the disk ----

void WriteProfile(const std::string& folder, const std::string& name, ProfileKind kind) {
    if (kind == ProfileKind::kNone) return;
    const std::string path = folder + "/user.dat";
    if (kind == ProfileKind::kDamaged) return WriteFileBytes(path, "damaged");
    User user(name);
    user.set_folder(folder);
    if (!zelvo::kandrel::write_stream_file(path, [&user](zelvo::io::OStream& out) { user.write(out); }))
        PropertyFailed("a profile of the input cannot be written in " + folder);
    if (kind == ProfileKind::kCut) {
        const std::string whole = ReadFileBytes(path);
        WriteFileBytes(path, whole.substr(0, whole.size() - kCutBytes));
    }
}

void MakeFolder(const std::string& path, const Contents& contents) {
    fs::create_directories(path);
    WriteProfile(path, contents.player, contents.profile);
    if (contents.saved_game) WriteFileBytes(path + "/" + kSavedGame, contents.player + "'s game");
}

void MakeChild(const Folders& folders, const Child& child) {
    const std::string path = folders.profiles + "/" + child.name;
    fs::remove_all(path);
    switch (child.kind) {
        case ChildKind::kFolder: return MakeFolder(path, child.contents);
        case ChildKind::kFile: return WriteFileBytes(path, child.name);
        case ChildKind::kLink: return fs::create_directory_symlink(child.target, path);
        case ChildKind::kLinkOut: break;
    }
    const fs::path target = fs::path(folders.profiles) / child.target;
    if (child.target_made && !fs::exists(target))
        MakeFolder(target.lexically_normal().string(), child.contents);
    fs::create_directory_symlink(child.target, path);
}

void WriteList(const std::string& path, const std::vector<UserEntry>& entries, int32_t next, bool damaged) {
    const bool written = zelvo::kandrel::write_stream_file(path, [&](zelvo::io::OStream& out) {
        out.write_int32(next);
        out.write_int32(static_cast<int32_t>(entries.size()));
        for (const UserEntry& entry : entries) {
            out.write_string(entry.name);
            out.write_string(entry.folder);
            out.write_string(entry.user_file);
        }
    });
    if (!written) PropertyFailed("the input's list cannot be written in " + path);
    if (!damaged) return;
    const std::string whole = ReadFileBytes(path);
    WriteFileBytes(path, whole.substr(0, whole.size() - std::min(whole.size(), kCutBytes)));
}

void WriteLists(const Folders& folders, const World& world) {
    std::vector<UserEntry> ids;
    std::vector<UserEntry> set_aside;
    for (const Entry& entry : world.entries) {
        if (entry.in_ids) ids.push_back(entry.entry);
        if (entry.in_set_aside) set_aside.push_back(entry.entry);
    }
    if (!world.ids_missing) WriteList(folders.profiles + "/users.id", ids, world.next, world.ids_damaged);
    if (!set_aside.empty()) WriteList(folders.profiles + "/users.id.bad", set_aside, world.next, false);
}

// ---- Marks: whose each folder is ----

// A folder's owner as its mark says: one player, one of several (the input cannot tell which), or
// no one.
struct Mark {
    int serial = -1;
    std::set<std::string> owners;  // empty: no one's; more than one: any one of them
    // Only entries naming its number in another spelling reach it: they may be given it, but
    // nothing tells it is theirs.
    bool by_number = false;
    std::string where;  // the folder it was found in

    // The folder is one player's for sure.
    bool one_owner() const { return owners.size() == 1 && !by_number; }
    const std::string& owner() const { return *owners.begin(); }
    // The player may be given the folder.
    bool allows(const std::string& name) const { return owners.empty() || owners.count(name) != 0; }
};

std::string OwnersText(const std::set<std::string>& owners) {
    std::string text;
    for (const std::string& owner : owners) text += (text.empty() ? "" : " or ") + owner;
    return text.empty() ? "no one's" : text + "'s";
}

// Who a folder may be given, and how sure that is.
struct Ownership {
    std::set<std::string> owners;
    bool by_number = false;
};

constexpr const char* kByNumber = "by number";
constexpr const char* kByName = "by name";

void WriteMark(const std::string& folder, int serial, const Ownership& ownership) {
    std::string text = std::to_string(serial) + "\n" + (ownership.by_number ? kByNumber : kByName) + "\n";
    for (const std::string& owner : ownership.owners) text += owner + "\n";
    WriteFileBytes(folder + "/" + kMarkFile, text);
}

// The mark of the folder a path leads to, links followed; none where no marked folder is.
std::optional<Mark> MarkAt(const std::string& folder) {
    std::error_code error;
    if (folder.empty() || !fs::is_directory(folder, error)) return std::nullopt;
    const std::string text = ReadFileBytes(folder + "/" + kMarkFile);
    if (text.empty()) return std::nullopt;
    Mark mark;
    mark.where = folder;
    size_t at = text.find('\n');
    mark.serial = std::stoi(text.substr(0, at));
    const size_t how = at + 1;
    at = text.find('\n', how);
    mark.by_number = text.compare(how, at - how, kByNumber) == 0;
    for (size_t from = at + 1; from < text.size(); from = at + 1) {
        at = text.find('\n', from);
        mark.owners.insert(text.substr(from, at - from));
    }
    return mark;
}

// The child of the profiles folder a number's name set aside for removal was set aside from, as its
// path; empty for another name.
std::string PutBack(const fs::path& path) {
    const std::string name = path.filename().string();
    if (ProfileFolders::number_set_aside(name) < 0) return {};
    return (path.parent_path() / ProfileFolders::set_aside_from(name)).string();
}

// The folder a name of the profiles folder leads to before any start: links followed, a number set
// aside for removal reached by its number while nothing else holds that number (the removal renamed
// it so), and a number's name set aside that is gone reached by the number where the name is the
// child itself (a start put it back). A link to a set-aside name that is gone leads nowhere: the
// game never points one there, and nothing saves through it.
std::optional<fs::path> Reached(const Folders& folders, const std::string& child) {
    constexpr int kMaxLinks = 40;
    const fs::path profiles(folders.profiles);
    fs::path path = profiles / child;
    for (int i = 0; i < kMaxLinks; ++i) {
        std::error_code error;
        const fs::file_status status = fs::symlink_status(path, error);
        if (fs::is_symlink(status)) {
            const fs::path target = fs::read_symlink(path, error);
            path = (target.is_absolute() ? target : path.parent_path() / target).lexically_normal();
        } else if (fs::is_directory(status)) {
            return path;
        } else if (!fs::exists(status) && path.parent_path() == profiles &&
                   fs::exists(fs::symlink_status(path.string() + ProfileFolders::kRemovalMark, error))) {
            path += ProfileFolders::kRemovalMark;
        } else if (const std::string put_back = i == 0 ? PutBack(path) : std::string();
                   !fs::exists(status) && path.parent_path() == profiles && !put_back.empty() &&
                   fs::exists(fs::symlink_status(put_back, error))) {
            path = put_back;
        } else {
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string LastPart(const std::string& folder) { return ProfileFolders::last_part(folder); }

// The players whose entries name the child by its own name: that name, or the number a folder set
// aside for removal had while nothing holds it.
std::set<std::string> NamedBy(const std::vector<UserEntry>& entries, const std::string& child,
                              const std::set<std::string>& children) {
    std::set<std::string> players;
    for (const UserEntry& entry : entries) {
        const std::string last = LastPart(entry.folder);
        const bool set_aside = last + ProfileFolders::kRemovalMark == child && children.count(last) == 0;
        if (last == child || set_aside) players.insert(entry.name);
    }
    return players;
}

// What the input's lists say, as the game reads them.
struct Lists {
    std::vector<UserEntry> ids;
    std::vector<UserEntry> set_aside;
    std::set<std::string> children;  // the names in the profiles folder
};

Lists ReadLists(const Folders& folders) {
    Lists lists{UserList::read_list(folders.profiles + "/users.id").entries,
                UserList::read_list(folders.profiles + "/users.id.bad").entries,
                {}};
    for (const auto& item : fs::directory_iterator(folders.profiles))
        lists.children.insert(item.path().filename().string());
    return lists;
}

// The number a name of the profiles folder spells in any way; none for another name.
std::optional<int64_t> NumberIn(std::string name) {
    const std::string mark = ProfileFolders::kRemovalMark;
    if (name.size() > mark.size() && name.compare(name.size() - mark.size(), mark.size(), mark) == 0)
        name.resize(name.size() - mark.size());
    constexpr size_t kMaxDigits = 18;
    if (name.empty() || name.size() > kMaxDigits ||
        !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoll(name);
}

// The owners of one folder: the player its readable profile names and those whose entries name it
// by its own name (the set-aside list's only where users.id's names none); where none of these,
// the players whose entries reach it through links or by its number spelled otherwise.
Ownership OwnersOf(const Folders& folders, const Lists& lists, const fs::path& folder,
                   const std::string& child, const Contents& contents) {
    std::set<std::string> owners;
    if (contents.profile == ProfileKind::kReads && !contents.player.empty()) owners.insert(contents.player);
    std::set<std::string> named = NamedBy(lists.ids, child, lists.children);
    if (named.empty()) named = NamedBy(lists.set_aside, child, lists.children);
    owners.insert(named.begin(), named.end());
    if (!owners.empty()) return {owners, false};
    const std::optional<int64_t> number = NumberIn(child);
    bool by_number = false;
    for (const auto* entries : {&lists.ids, &lists.set_aside}) {
        for (const UserEntry& entry : *entries) {
            const std::string last = LastPart(entry.folder);
            const bool linked = Reached(folders, last) == folder;
            const bool numbered = !linked && number && NumberIn(last) == number;
            if (linked || numbered) owners.insert(entry.name);
            by_number = by_number || numbered;
        }
    }
    return {owners, by_number};
}

// The folder a link out leads to.
fs::path OutsideFolder(const Folders& folders, const Child& child) {
    return (fs::path(folders.profiles) / child.target).lexically_normal();
}

// The link out whose contents the folder a link out leads to was made with: the first to ask for
// it, since a folder is made only where none is. None where no link out made it.
const Child* MakerOf(const Folders& folders, const World& world, const Child& link) {
    const fs::path folder = OutsideFolder(folders, link);
    for (const Child& child : world.children)
        if (child.kind == ChildKind::kLinkOut && child.target_made && OutsideFolder(folders, child) == folder)
            return &child;
    return nullptr;
}

// Marks every folder the world made; the serials follow the children's order.
void MarkFolders(const Folders& folders, const World& world) {
    const Lists lists = ReadLists(folders);
    for (size_t i = 0; i < world.children.size(); ++i) {
        const Child& child = world.children[i];
        const int serial = static_cast<int>(i) + 1;
        // A later child of the same name took its place.
        if (std::any_of(world.children.begin() + static_cast<std::ptrdiff_t>(i) + 1, world.children.end(),
                        [&child](const Child& later) { return later.name == child.name; }))
            continue;
        const Child* maker = child.kind == ChildKind::kFolder    ? &child
                             : child.kind == ChildKind::kLinkOut ? MakerOf(folders, world, child)
                                                                 : nullptr;
        if (!maker) continue;
        const fs::path path = child.kind == ChildKind::kFolder ? fs::path(folders.profiles) / child.name
                                                               : OutsideFolder(folders, child);
        std::error_code error;
        if (fs::is_symlink(path, error) || !fs::is_directory(path, error) ||
            fs::exists(path / kMarkFile, error))
            continue;
        // A folder a link leads out to goes by the link's name in the profiles folder.
        WriteMark(path.string(), serial, OwnersOf(folders, lists, path, child.name, maker->contents));
    }
}

// The world on the disk, anew: its folders, links, lists and marks.
void Build(const Folders& folders, const World& world) {
    for (const std::string& folder : {folders.profiles, folders.outside, folders.root + "/elsewhere"}) {
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    for (const Child& child : world.children) MakeChild(folders, child);
    WriteLists(folders, world);
    MarkFolders(folders, world);
}

// ---- What a state holds, read from its marks ----

// Every mark on the disk by serial: in the profiles folder's folders and beside it.
std::map<int, Mark> Marks(const Folders& folders) {
    std::map<int, Mark> marks;
    for (const std::string& parent : {folders.profiles, folders.outside}) {
        for (const auto& item : fs::directory_iterator(parent)) {
            if (item.is_symlink()) continue;
            if (auto mark = MarkAt(item.path().string())) marks.emplace(mark->serial, *mark);
        }
    }
    return marks;
}

// Who is listed and which marked folder each player's entry reaches, taken before a start or a
// removal, to compare what follows with.
struct Before {
    std::set<std::string> listed;
    std::map<std::string, Mark> reached;  // by player, its own marks only
    std::map<int, Mark> marks;
    std::map<int, std::string> profiles;  // the name each marked folder's profile reads
};

void Reach(Before& before, const std::string& name, const std::optional<Mark>& mark) {
    if (!before.listed.insert(name).second) return;  // the first entry is the one a player is given
    if (mark && mark->one_owner() && mark->owner() == name) before.reached.emplace(name, *mark);
}

// The folder an entry gives its player: the child of the profiles folder its last part names, in
// any spelling of a number, links followed; none for an entry that names no number (the player
// then gets a new folder).
std::optional<Mark> GivenMark(const Folders& folders, const UserEntry& entry) {
    const std::string child = LastPart(entry.folder);
    if (entry.folder.empty() || !NumberIn(child)) return std::nullopt;
    return MarkAt(folders.profiles + "/" + child);
}

void ReadProfiles(Before& before) {
    for (const auto& [serial, mark] : before.marks)
        before.profiles[serial] = ProfileFolders::read_profile_name(mark.where);
}

// The world as generated: its list reaching folders by their names. The list set aside only tells
// whose a folder is: it may name players removed since.
Before BeforeStart(const Folders& folders) {
    Before before;
    before.marks = Marks(folders);
    for (const UserEntry& entry : ReadLists(folders).ids) {
        const std::optional<fs::path> folder = Reached(folders, LastPart(entry.folder));
        Reach(before, entry.name, folder ? MarkAt(folder->string()) : std::nullopt);
    }
    ReadProfiles(before);
    return before;
}

// The state a start left, as the game gives it.
Before BeforeRemoval(const Folders& folders, const UserList& list) {
    Before before;
    before.marks = Marks(folders);
    for (const UserEntry& entry : list.entries()) Reach(before, entry.name, GivenMark(folders, entry));
    ReadProfiles(before);
    return before;
}

// ---- The properties ----

std::string Shown(const Folders& folders, const std::string& path) {
    return path.rfind(folders.root, 0) == 0 ? "…" + path.substr(folders.root.size()) : path;
}

// No player is given a folder that holds another player's mark, and no folder is given two.
void CheckGiven(const Folders& folders, const std::vector<UserEntry>& entries, const std::string& when) {
    std::map<int, std::string> given;
    for (const UserEntry& entry : entries) {
        const std::optional<Mark> mark = GivenMark(folders, entry);
        if (!mark) continue;
        if (!mark->allows(entry.name))
            PropertyFailed(when + ": " + entry.name + " is given " + Shown(folders, entry.folder) +
                           ", which holds " + OwnersText(mark->owners) + " mark");
        const auto [first, added] = given.emplace(mark->serial, entry.name);
        if (!added && first->second != entry.name)
            PropertyFailed(when + ": " + first->second + " and " + entry.name + " are both given " +
                           Shown(folders, mark->where));
    }
}

std::optional<UserEntry> FirstEntry(const std::vector<UserEntry>& entries, const std::string& name) {
    for (const UserEntry& entry : entries)
        if (entry.name == name) return entry;
    return std::nullopt;
}

// No mark of a player listed before and after is lost, and the mark its entry reached before it
// still reaches. The player removed, if any, is left to CheckRemoved.
void CheckKept(const Folders& folders, const Before& before, const std::vector<UserEntry>& entries,
               const std::string& removed, const std::string& when) {
    const std::map<int, Mark> marks = Marks(folders);
    for (const auto& [serial, mark] : before.marks) {
        if (!mark.one_owner() || mark.owner() == removed || before.listed.count(mark.owner()) == 0) continue;
        if (FirstEntry(entries, mark.owner()) && marks.count(serial) == 0)
            PropertyFailed(when + ": " + mark.owner() + "'s mark in " + Shown(folders, mark.where) +
                           " is lost");
    }
    for (const auto& [name, mark] : before.reached) {
        if (name == removed) continue;
        const std::optional<UserEntry> entry = FirstEntry(entries, name);
        if (!entry)
            PropertyFailed(when + ": " + name + ", whose entry reached " + Shown(folders, mark.where) +
                           ", is no longer listed");
        const std::optional<Mark> now = GivenMark(folders, *entry);
        if (!now || now->serial != mark.serial) {
            const auto moved = marks.find(mark.serial);
            PropertyFailed(
                when + ": " + name + " is given " +
                Shown(folders, entry->folder.empty() ? "a new folder" : entry->folder) + ", not its folder " +
                Shown(folders, mark.where) +
                (moved == marks.end() ? " (gone)" : " (now " + Shown(folders, moved->second.where) + ")"));
        }
    }
}

// A removed player's marks (those its entry reached and those whose profile names it) are all
// gone with the player unlisted, or all kept with the player listed.
void CheckRemoved(const Folders& folders, const Before& before, const std::vector<UserEntry>& entries,
                  const std::string& removed, const std::string& when) {
    if (FirstEntry(entries, removed)) return CheckKept(folders, before, entries, "", when);
    CheckKept(folders, before, entries, removed, when);
    const std::map<int, Mark> marks = Marks(folders);
    const auto reached = before.reached.find(removed);
    for (const auto& [serial, mark] : before.marks) {
        const bool taken = (reached != before.reached.end() && reached->second.serial == serial) ||
                           before.profiles.at(serial) == removed;
        const auto left = marks.find(serial);
        if (taken && mark.one_owner() && mark.owner() == removed && left != marks.end() &&
            left->second.where.rfind(folders.profiles + "/", 0) == 0)
            PropertyFailed(when + ": " + removed + " is unlisted, but its mark in " +
                           Shown(folders, left->second.where) + " is kept");
    }
}

// Every path below a folder, links not followed, with what it is: a folder, a link and its
// target, or a file and its bytes.
std::map<std::string, std::string> Tree(const std::string& folder) {
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path& path = it->path();
        if (it->is_symlink(error))
            tree[path.string()] = "link " + fs::read_symlink(path, error).string();
        else if (it->is_directory(error))
            tree[path.string()] = "folder";
        else
            tree[path.string()] = "file " + ReadFileBytes(path.string());
    }
    return tree;
}

// The first path that differs between two trees, "" for none.
std::string FirstChange(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after) {
    for (const auto& [path, what] : before) {
        const auto now = after.find(path);
        if (now == after.end()) return path + " is deleted";
        if (now->second != what) return path + " is changed";
    }
    for (const auto& [path, what] : after)
        if (before.count(path) == 0) return path + " is made";
    return "";
}

// What lies beside the profiles folder: where links out lead and where entries name folders elsewhere.
std::map<std::string, std::string> Outside(const Folders& folders) {
    std::map<std::string, std::string> outside = Tree(folders.root);
    const std::string inside = folders.profiles + "/";
    std::erase_if(outside, [&inside](const auto& item) { return item.first.rfind(inside, 0) == 0; });
    return outside;
}

// Nothing outside the profiles folder is written or deleted.
void CheckOutside(const Folders& folders, const std::map<std::string, std::string>& outside,
                  const std::string& when) {
    const std::string change = FirstChange(outside, Outside(folders));
    if (!change.empty()) PropertyFailed(when + ": outside the profiles folder, " + Shown(folders, change));
}

// A start over what a start left changes nothing: not the list, not the folders.
void CheckSecondStart(const Folders& folders, const UserList& first, const std::string& when) {
    const auto tree = Tree(folders.profiles);
    const UserList again(folders.profiles);
    const std::string change = FirstChange(tree, Tree(folders.profiles));
    if (!change.empty()) PropertyFailed(when + ", a second start: " + Shown(folders, change));
    if (again.entries().size() != first.entries().size())
        PropertyFailed(when + ", a second start: the list changes");
    for (size_t i = 0; i < again.entries().size(); ++i)
        if (again.entries()[i].name != first.entries()[i].name ||
            again.entries()[i].folder != first.entries()[i].folder)
            PropertyFailed(when + ", a second start: " + first.entries()[i].name + " moves to " +
                           Shown(folders, again.entries()[i].folder));
}

// A start's properties against what was there before it.
void CheckStart(const Folders& folders, const Before& before, const UserList& list,
                const std::map<std::string, std::string>& outside, const std::string& when) {
    CheckGiven(folders, list.entries(), when);
    CheckKept(folders, before, list.entries(), "", when);
    CheckOutside(folders, outside, when);
}

// ---- Players playing: loads and saves, a new player ----

// Each file written while a player plays lies in a folder that player may be given.
void CheckWrites(const Folders& folders, const std::map<std::string, std::string>& before,
                 const std::map<std::string, std::string>& after, const std::string& name,
                 const std::string& when) {
    for (const auto& [path, what] : after) {
        const auto old = before.find(path);
        if (old != before.end() && old->second == what) continue;
        const std::optional<Mark> mark = MarkAt(fs::path(path).parent_path().string());
        if (mark && !mark->allows(name))
            PropertyFailed(when + ": " + Shown(folders, path) + " is written for " + name + " beside " +
                           OwnersText(mark->owners) + " mark");
    }
}

std::map<std::string, std::string> Trees(const Folders& folders) {
    std::map<std::string, std::string> trees = Tree(folders.profiles);
    trees.merge(Tree(folders.outside));
    return trees;
}

void Play(const Folders& folders, UserList& list, const std::string& name) {
    const std::string when = "loading " + name;
    const auto before = Trees(folders);
    const std::shared_ptr<User> user = list.load_user(name);
    if (user) {
        const std::optional<Mark> mark = MarkAt(user->folder());
        if (mark && !mark->allows(name))
            PropertyFailed(when + ": " + name + " is loaded from " + Shown(folders, user->folder()) +
                           ", which holds " + OwnersText(mark->owners) + " mark");
        list.save_user(*user);
    }
    CheckWrites(folders, before, Trees(folders), name, when);
    CheckGiven(folders, list.entries(), when);
}

void PlayAll(const Folders& folders, UserList& list) {
    for (const std::string& name : list.names()) Play(folders, list, name);
    const auto before = Trees(folders);
    if (const std::shared_ptr<User> user = list.create_user(kNewPlayer)) list.save_user(*user);
    CheckWrites(folders, before, Trees(folders), kNewPlayer, "a new player");
    CheckGiven(folders, list.entries(), "a new player");
}

// ---- The run ----

// The commit limit is lifted however a run ends.
struct CutLifted {
    CutLifted() { CommitCut::limit(std::nullopt); }
    ~CutLifted() { CommitCut::limit(std::nullopt); }
    CutLifted(const CutLifted&) = delete;
    CutLifted& operator=(const CutLifted&) = delete;
};

std::string CutWhen(const std::string& what, int step, int steps) {
    return what + " cut after step " + std::to_string(step) + " of " + std::to_string(steps);
}

// A whole start, then the same start cut after each of its steps and followed by a whole one; the
// steps the whole start took.
void RunStarts(const Folders& folders, const World& world) {
    Build(folders, world);
    const Before before = BeforeStart(folders);
    const auto outside = Outside(folders);
    CommitCut::limit(std::nullopt);
    UserList list(folders.profiles);
    const int steps = std::min(CommitCut::steps_run(), kMaxStepsCut);
    CheckStart(folders, before, list, outside, "the start");
    CheckSecondStart(folders, list, "the start");
    PlayAll(folders, list);
    for (int step = 0; step < steps; ++step) {
        Build(folders, world);
        CommitCut::limit(step);
        { const UserList cut(folders.profiles); }
        CommitCut::limit(std::nullopt);
        const UserList whole(folders.profiles);
        const std::string when = CutWhen("the start", step, steps) + ", then a whole start";
        CheckStart(folders, before, whole, outside, when);
        CheckSecondStart(folders, whole, when);
    }
}

// The player a removal asks for: one listed, or past them a name the list does not hold.
std::string Chosen(const std::set<std::string>& names, int index) {
    const size_t at = static_cast<size_t>(index) % (names.size() + 1);
    return at == names.size() ? kUnlisted : *std::next(names.begin(), static_cast<std::ptrdiff_t>(at));
}

// A removal the game refused keeps the player, and one it did unlists it.
void CheckRemovalTold(const UserList& list, const std::string& removed, bool done, const std::string& when) {
    if (done == (list.names().count(removed) != 0))
        PropertyFailed(when + (done ? " is done, but " : " is refused, but ") + removed +
                       (done ? " is listed" : " is unlisted"));
}

// A name the list does not hold is not removed, and its removal changes nothing.
void RemoveUnlisted(const Folders& folders, UserList& list) {
    const auto tree = Tree(folders.profiles);
    const std::string when = std::string("the removal of the unlisted ") + kUnlisted;
    if (list.remove_user(kUnlisted)) PropertyFailed(when + " is done");
    const std::string change = FirstChange(tree, Tree(folders.profiles));
    if (!change.empty()) PropertyFailed(when + ": " + Shown(folders, change));
}

void LoseList(const std::string& profiles, ListLoss loss) {
    const std::string path = profiles + "/users.id";
    if (loss == ListLoss::kDamaged) {
        std::string bytes = ReadFileBytes(path);
        if (!bytes.empty()) bytes[0] = static_cast<char>(~bytes[0]);
        WriteFileBytes(path, bytes);
        return;
    }
    fs::remove(path);
    if (loss == ListLoss::kBothLost) fs::remove(path + ".bad");
}

// Where the disk still tells of the player: a profile naming it, or the list set aside.
bool StillTold(const Folders& folders, const std::string& name) {
    for (const auto& item : fs::directory_iterator(folders.profiles))
        if (ProfileFolders::read_profile_name(item.path().string()) == name) return true;
    return FirstEntry(UserList::read_list(folders.profiles + "/users.id.bad").entries, name).has_value();
}

// A list lost after a removal brings the player back from nothing, and gives no one another's folder.
void CheckListLost(const Folders& folders, ListLoss loss, const std::string& removed,
                   const std::string& when) {
    if (loss == ListLoss::kNone) return;
    const bool told = StillTold(folders, removed);
    LoseList(folders.profiles, loss);
    const UserList again(folders.profiles);
    const std::string after = when + ", the list lost, then a start";
    if (!told && FirstEntry(again.entries(), removed))
        PropertyFailed(after + ": " + removed + " is listed again, though nothing tells of it");
    CheckGiven(folders, again.entries(), after);
}

// What follows a removal, whole or cut: a start.
void CheckNextStart(const Folders& folders, const Before& before,
                    const std::map<std::string, std::string>& outside, const std::string& removed,
                    const std::string& when) {
    const UserList next(folders.profiles);
    const std::string after = when + ", then a start";
    CheckGiven(folders, next.entries(), after);
    CheckRemoved(folders, before, next.entries(), removed, after);
    CheckOutside(folders, outside, after);
    CheckSecondStart(folders, next, after);
}

// The removal of the chosen player over what a start left, the removal cut after `cut` steps; the
// steps a whole removal takes.
int RunRemoval(const Folders& folders, const World& world, std::optional<int> cut, int steps) {
    Build(folders, world);
    UserList list(folders.profiles);
    const std::string removed = Chosen(list.names(), *world.removed);
    if (removed == kUnlisted) {
        RemoveUnlisted(folders, list);
        return 0;
    }
    const Before before = BeforeRemoval(folders, list);
    const auto outside = Outside(folders);
    CommitCut::limit(cut);
    const bool done = list.remove_user(removed);
    steps = cut ? steps : std::min(CommitCut::steps_run(), kMaxStepsCut);
    CommitCut::limit(std::nullopt);
    const std::string what = "the removal of " + removed;
    const std::string when = cut ? CutWhen(what, *cut, steps) : what;
    // Whether every folder of the player is gone is told after the next start, which finishes
    // what a removal set aside.
    if (!cut) {
        CheckRemovalTold(list, removed, done, when);
        CheckGiven(folders, list.entries(), when);
        CheckKept(folders, before, list.entries(), removed, when);
    }
    CheckOutside(folders, outside, when);
    CheckNextStart(folders, before, outside, removed, when);
    if (!cut && done) CheckListLost(folders, world.loss, removed, when);
    return steps;
}

void RunRemovals(const Folders& folders, const World& world) {
    if (!world.removed) return;
    const int steps = RunRemoval(folders, world, std::nullopt, 0);
    for (int step = 0; step < steps; ++step) RunRemoval(folders, world, step, steps);
}

}  // namespace kandrel::fuzz::users_target

KANDREL_FUZZ_TARGET(users) {
    namespace target = kandrel::fuzz::users_target;
    const target::CutLifted lifted;
    const std::string root = kandrel::fuzz::FreshFolder("users");
    const target::Folders folders{root, root + "/profiles", root + "/outside"};
    const target::World world = target::ReadWorld(data, size, folders);
    target::RunStarts(folders, world);
    target::RunRemovals(folders, world);
    return 0;
}
