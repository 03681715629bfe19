#include "game/app/UserList.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "game/app/CommitCut.h"
#include "game/app/GameLog.h"
#include "game/app/HighScoreTable.h"
#include "game/app/ProfileFolders.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "platform/system/file.h"
#include "zelvo/failure.h"
#include "zelvo/log_write.h"
#include "zelvo/path.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {
namespace {

// Folders made by others between a look and the making are passed over this often at most.
constexpr int kMaxFolderAttempts = 1000;
constexpr int64_t kMaxLastUserBytes = 64 << 10;

// A set-aside folder goes; a link is only unlinked, whatever it points at.
bool delete_set_aside(const std::string& path) {
    const std::string native = platform::NativePath(path);
    // A plain file under a removal's name is no folder either: it is unlinked as a link is.
    const bool folder = platform::IsDirectory(native) && !platform::IsSymlink(native);
    return folder ? delete_directory_tree(path) : platform::DeleteFile(native);
}

void log_line(const std::string& line) { log_write_string(game_log(), line); }

// Asked before each step of a start's or a removal's commit on the disk: false once the commit
// must end where it is, as a kill there would end it.
bool step() { return CommitCut::allow(); }

}  // namespace

UserList::UserList(std::string profiles) : profiles_(std::move(profiles)) { read_ids(); }

UserList::ListRead UserList::read_list(const std::string& path) {
    ListRead list;
    if (!platform::FileExists(platform::NativePath(path))) return list;
    list.how = read_stream_file(path, kMaxListBytes, [&list](io::IStream& in) {
        int32_t count = 0;
        in.read_int32(list.next);
        in.read_int32(count);
        if (count < 0 || count > kMaxProfiles) throw io::Failure("Profile count out of range.");
        for (int32_t i = 0; i < count; ++i) {
            UserEntry entry;
            in.read_string(entry.name);
            in.read_string(entry.folder);
            in.read_string(entry.user_file);
            if (!in.good()) return;
            if (entry.name.size() > User::kMaxNameBytes) {
                log_line("Skipped a profile of the list: its name is too long.");
                continue;
            }
            // The game makes no player without a name: such an entry is damage, and as a player it
            // would take a folder whose profile does not read, whoever's it is.
            if (entry.name.empty()) {
                log_line("Dropped an entry of the list without a name.");
                ++list.dropped;
                continue;
            }
            list.entries.push_back(std::move(entry));
        }
    });
    return list;
}

void UserList::read_ids() {
    ListRead read = read_list(profiles_ + "/users.id");
    // The list set aside names the players of folders whose profiles do not read: those of a list
    // lost, and those a removal cut short had set aside.
    std::map<std::string, std::vector<std::string>> told = hints(read.entries);
    ListInput list{std::move(read.entries), read.how, read.next, read.dropped, std::move(told)};
    // A list that cannot be opened may be whole: it is neither set aside nor written over, and the
    // profiles come from their folders meanwhile.
    registry_unopened_ = read.how == StoredRead::kUnopened;
    // A first run has no profile in a folder. A list lost otherwise left its folders.
    if (read.how == StoredRead::kMissing) list.next = 0;
    FolderTable table = FolderTable::read(profiles_);
    ListDecider decider(table, list);
    table.read_profiles(decider.profiles_needed());
    ListDecision decided = decider.decide();
    // Renames first, the list then, the deletions last: a kill at any step leaves what the next
    // start decides alike, each rename being one an entry follows. A rename that only the new list
    // makes an entry follow comes after it, and only once it is written or needs no writing.
    std::set<int> unrenamed;
    if (!registry_unopened_ && !prepare_folders(table, decided, unrenamed)) return;
    take_entries(decided, list, unrenamed);
    log_unlisted(decided);
    bool written = false;
    if (registry_unopened_ || !write_decided(decided, list, carried_hints(table, decided, list), written))
        return;
    if (written && !rename_children(table, decided, true, unrenamed)) return;
    finish_removals(table, decided);
}

std::map<std::string, std::vector<std::string>> UserList::hints(const std::vector<UserEntry>& list) const {
    const ListRead aside = read_list(damaged_file_path(profiles_ + "/users.id"));
    // Written ahead of the list it sets aside, by a start cut before it wrote that list: the list
    // read is still the one it holds first, which tells nothing beside itself.
    size_t first = 0;
    if (aside.next == ahead_mark(list.size()) && aside.entries.size() >= list.size() &&
        std::equal(list.begin(), list.end(), aside.entries.begin(),
                   [](const UserEntry& a, const UserEntry& b) {
                       return a.name == b.name && a.folder == b.folder && a.user_file == b.user_file;
                   }))
        first = list.size();
    std::map<std::string, std::vector<std::string>> hints;
    for (size_t i = first; i < aside.entries.size(); ++i) {
        const UserEntry& entry = aside.entries[i];
        if (!folder_of(entry)) continue;
        std::vector<std::string>& names = hints[ProfileFolders::last_part(entry.folder)];
        if (std::find(names.begin(), names.end(), entry.name) == names.end()) names.push_back(entry.name);
    }
    return hints;
}

bool UserList::prepare_folders(const FolderTable& table, const ListDecision& decided,
                               std::set<int>& unrenamed) {
    if (!rename_children(table, decided, false, unrenamed)) return false;
    for (const int64_t number : decided.makes) {
        if (!step()) return false;
        // A player's link leads there: its saves go through the link.
        const bool made = platform::CreateDirectory(platform::NativePath(path(number)));
        log_line((made ? "Made the profile folder " : "Cannot make the profile folder ") + path(number) +
                 ", where a player's link leads");
    }
    return true;
}

bool UserList::rename_children(const FolderTable& table, const ListDecision& decided, bool after_list,
                               std::set<int>& unrenamed) {
    for (const FolderRename& rename : decided.renames) {
        if (rename.after_list != after_list) continue;
        if (!step()) return false;
        const std::string from = table.child_path(rename.from);
        const std::string to = table.child_path(rename.to);
        const bool renamed = rename_child(rename.from, rename.to);
        if (!renamed) unrenamed.insert(rename.row);
        if (rename.put_back)
            log_line((renamed ? "Undid the unfinished removal of " : "Cannot undo the removal of ") + to);
        else
            log_line((renamed ? "Renamed the profile folder " : "Cannot rename the profile folder ") + from +
                     " to " + to);
    }
    return true;
}

void UserList::take_entries(ListDecision& decided, const ListInput& read, const std::set<int>& unrenamed) {
    entries_ = std::move(decided.entries);
    // A player whose folder could not be renamed keeps the entry it was read with: the next start
    // renames it again.
    for (size_t i = 0; i < decided.players && !unrenamed.empty(); ++i) {
        if (unrenamed.count(decided.rows[i]) == 0) continue;
        const auto first =
            std::find_if(read.entries.begin(), read.entries.end(),
                         [&](const UserEntry& entry) { return entry.name == entries_[i].name; });
        if (first != read.entries.end()) entries_[i] = *first;
    }
    names_.clear();
    for (const UserEntry& entry : entries_) names_.insert(entry.name);
    next_number_ = decided.next;
}

void UserList::log_unlisted(const ListDecision& decided) const {
    for (const UnlistedRow& row : decided.unlisted) {
        log_line("The unlisted profile folder " + row.folder +
                 (row.nameless ? " has no readable profile or name."
                               : " keeps its place: its name is too long or taken, or the list is full."));
    }
    for (size_t i = decided.players; i < entries_.size(); ++i)
        log_line("Listed the profile " + entries_[i].name + " of " + entries_[i].folder + " again.");
}

bool UserList::write_decided(const ListDecision& decided, const ListInput& read,
                             const std::vector<UserEntry>& carried, bool& written) {
    // A list that needs no writing is already the one decided.
    written = !decided.write;
    if (!decided.write) return true;
    if (!step()) return false;
    const std::string path = profiles_ + "/users.id";
    if (read.how == StoredRead::kMissing) {
        written = write_ids();
        log_line("The profile list " + path + " was missing: " + std::to_string(entries_.size()) +
                 " profiles listed from their folders" + (written ? "" : ", not written"));
        return true;
    }
    // A damaged list, or one whose entries named folders otherwise than they are owned, is
    // repaired: the players read stay, the unlisted folders whose profiles read join.
    // The list read is kept as the list set aside, with what the one set aside before still tells
    // of the folders this start leaves. That list is written first, marked as written ahead: a
    // start cut before the list is written then reads the list set aside as this one did.
    const std::string kept = damaged_file_path(path);
    std::vector<UserEntry> aside = read.entries;
    aside.insert(aside.end(), carried.begin(), carried.end());
    const bool carry = !carried.empty() && list_bytes(aside) <= kMaxListBytes &&
                       aside.size() <= static_cast<size_t>(kMaxProfiles);
    const bool ahead = carry && write_list(kept, ahead_mark(read.entries.size()), aside);
    if (ahead && !step()) return false;
    written = ahead ? write_ids() : write_ids(kept);
    log_line("Repaired the profile list " + path + ": " + std::to_string(entries_.size()) + " profiles" +
             (written ? ", the old one kept as " + kept : ", not written; the old one stays in its place"));
    return true;
}

std::vector<UserEntry> UserList::carried_hints(const FolderTable& table, const ListDecision& decided,
                                               const ListInput& read) const {
    const std::set<std::string> finished(decided.finished.begin(), decided.finished.end());
    std::vector<UserEntry> carried;
    bool tells_more = false;
    for (const auto& [child, names] : read.hints) {
        FolderTable::Name name;
        if (!FolderTable::parse(child, name) || !table.taken(name.number) || finished.count(child) != 0)
            continue;
        const std::string folder = profiles_ + "/" + child;
        for (const std::string& player : names) {
            carried.push_back(UserEntry{player, folder, folder + "/user.dat"});
            tells_more = tells_more || (!ProfileFolders::gives(read.entries, player, child) &&
                                        !ProfileFolders::gives(entries_, player, child));
        }
    }
    if (!tells_more) carried.clear();
    return carried;
}

void UserList::finish_removals(const FolderTable& table, const ListDecision& decided) const {
    for (const std::string& child : decided.finished) {
        if (!step()) return;
        const std::string aside = table.child_path(child);
        const bool gone = delete_set_aside(aside);
        log_line((gone ? "Finished the removal of " : "Cannot finish the removal of ") + aside);
    }
}

int64_t UserList::list_bytes(const std::vector<UserEntry>& entries) {
    int64_t bytes = kListHeadBytes;
    for (const UserEntry& entry : entries) bytes += list_entry_bytes(entry);
    return bytes;
}

bool UserList::write_ids(const std::string& keep_old_as) const {
    if (registry_unopened_) {
        log_line("The profile list of " + profiles_ + " is not written: it could not be opened");
        return false;
    }
    // Entries read as other paths are written as children of the profiles folder, which may be
    // longer: a list the reader would refuse loses every player at the next start.
    if (list_bytes(entries_) > kMaxListBytes) {
        log_line("The profile list of " + profiles_ + " is not written: it would be too large to read");
        return false;
    }
    return write_list(profiles_ + "/users.id", next_number_, entries_, keep_old_as);
}

bool UserList::write_list(const std::string& path, int32_t next, const std::vector<UserEntry>& entries,
                          const std::string& keep_old_as) {
    return write_stream_file(
        path,
        [&](io::OStream& out) {
            out.write_int32(next);
            out.write_int32(static_cast<int32_t>(entries.size()));
            for (const UserEntry& entry : entries) {
                out.write_string(entry.name);
                out.write_string(entry.folder);
                out.write_string(entry.user_file);
            }
        },
        keep_old_as);
}

std::optional<std::string> UserList::new_folder() {
    make_directories(profiles_ + "/");
    const FolderTable table = FolderTable::read(profiles_);
    std::unordered_set<int64_t> named;
    for (const UserEntry& entry : entries_) {
        FolderTable::Name name;
        if (FolderTable::parse(ProfileFolders::last_part(entry.folder), name)) named.insert(name.number);
    }
    // From the next number up, then from the lowest: every number is looked at once at most, and
    // only the few the list and the folder hold are passed over.
    constexpr int64_t kNumbers = ProfileFolders::kMaxNumber + 1;
    const int64_t start = std::max<int64_t>(next_number_, 0);
    int attempts = 0;
    for (int64_t i = 0; i < kNumbers; ++i) {
        const int64_t number = (start + i) % kNumbers;
        if (named.count(number) != 0 || table.taken(number)) continue;
        const std::string folder = path(number);
        const bool made = platform::CreateDirectory(platform::NativePath(folder));
        const bool clash = !made && platform::FileExists(platform::NativePath(folder));
        if (made || !clash) {
            // A folder that cannot be made keeps its number reserved: the first save reports it.
            if (!made) log_line("Cannot create the profile folder " + folder);
            next_number_ = static_cast<int32_t>(std::min(number + 1, ProfileFolders::kMaxNumber));
            return folder;
        }
        if (++attempts >= kMaxFolderAttempts) break;
    }
    log_line("No profile folder number is free in " + profiles_);
    return std::nullopt;
}

std::optional<std::string> UserList::folder_of(const UserEntry& entry) const {
    const std::string child = ProfileFolders::last_part(entry.folder);
    FolderTable::Name name;
    if (!FolderTable::parse(child, name)) return std::nullopt;
    return profiles_ + "/" + child;
}

UserEntry* UserList::find(const std::string& name) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const UserEntry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &*it;
}

std::shared_ptr<User> UserList::refuse(const std::string& name, CreateRefusal why,
                                       const std::string& reason) {
    create_refusal_ = why;
    log_line("The profile " + name + " is not made: " + reason);
    return nullptr;
}

bool UserList::refuse_removal(RemoveRefusal why) {
    remove_refusal_ = why;
    return false;
}

std::shared_ptr<User> UserList::create_user(const std::string& name) {
    create_refusal_ = CreateRefusal::kNone;
    if (registry_unopened_) return refuse(name, CreateRefusal::kUnopened, "the list cannot be opened");
    if (full()) return refuse(name, CreateRefusal::kFull, "the list is full");
    const std::optional<std::string> folder = new_folder();
    if (!folder) return refuse(name, CreateRefusal::kFull, "no folder number is free");
    entries_.push_back(UserEntry{name, *folder, *folder + "/user.dat"});
    // The reader refuses a larger list: one written larger would lose every player at the next start.
    const bool fits = list_bytes(entries_) <= kMaxListBytes;
    const bool new_name = fits && names_.insert(name).second;
    if (!fits || !write_ids()) {
        // Unlisted it would be gone at the next start, its saves with it.
        entries_.pop_back();
        if (new_name) names_.erase(name);
        platform::RemoveDirectory(platform::NativePath(*folder));
        return fits ? refuse(name, CreateRefusal::kUnsaved, "the list cannot be written")
                    : refuse(name, CreateRefusal::kFull, "the list would be too large to read");
    }
    auto user = std::make_shared<User>(name);
    user->set_folder(*folder);
    return user;
}

std::shared_ptr<User> UserList::load_user(const std::string& name) {
    UserEntry* entry = find(name);
    if (!entry) return nullptr;
    if (!folder_of(*entry)) {
        // A list damaged so far that the entry names no profile folder of ours, or a player whose
        // folder was another's. The profile saved below names the player there, so a list that
        // cannot be written now still finds it at the next start.
        const std::optional<std::string> folder = new_folder();
        if (!folder) return nullptr;
        entry->folder = *folder;
        if (!write_ids())
            log_line("The profile list does not name " + *folder + " for " + name +
                     " yet; its profile there will.");
    }
    entry->folder = *folder_of(*entry);
    entry->user_file = entry->folder + "/user.dat";
    auto user = std::make_shared<User>();
    const StoredRead read = read_stream_file(entry->user_file, ProfileFolders::kMaxProfileBytes,
                                             [&](io::IStream& in) { user->read(in); });
    if (read == StoredRead::kRead) {
        // A moved data folder or a crafted file must not send this profile's saves elsewhere.
        user->set_name(entry->name);
        user->set_folder(entry->folder);
        return user;
    }
    // It may be whole: neither set aside nor written over; the player is told.
    if (read == StoredRead::kUnopened) return nullptr;

    log_line("\nRecreate User: " + name + "\n\n");
    if (keep_as_bad(entry->user_file) == SetAside::kStays)
        log_line("The damaged profile " + entry->user_file +
                 " could not be kept aside: the new one replaces it.");
    user = std::make_shared<User>(name);
    user->set_folder(entry->folder);
    save_user(*user);
    return user;
}

bool UserList::rename_child(const std::string& from, const std::string& to) const {
    const std::string native = platform::NativePath(profiles_);
    const std::string source = native + "/" + from;
    // A folder held open for writing is not moved away from under its writer, as RenameFile does;
    // the new name is not looked up as RenameFile does, which would read the whole folder each time.
    if (platform::IsWriteLocked(source)) return false;
    return std::rename(source.c_str(), (native + "/" + to).c_str()) == 0;
}

bool UserList::set_aside(const std::vector<std::string>& children, std::vector<std::string>& aside) {
    for (const std::string& child : children) {
        if (!step()) return false;
        const std::string folder = profiles_ + "/" + child;
        if (!rename_child(child, child + ProfileFolders::kRemovalMark)) {
            log_line(folder + " cannot be set aside");
            return false;
        }
        aside.push_back(child);
    }
    return true;
}

void UserList::put_back(const std::vector<std::string>& aside) {
    for (const std::string& child : aside) {
        if (!step()) return;
        const std::string folder = profiles_ + "/" + child;
        const std::string removal = folder + ProfileFolders::kRemovalMark;
        if (!rename_child(child + ProfileFolders::kRemovalMark, child))
            log_line("Cannot put " + removal + " back; the next start does");
    }
}

bool UserList::remove_user(const std::string& name) {
    remove_refusal_ = RemoveRefusal::kNone;
    // A list that cannot be opened cannot lose the player either.
    if (registry_unopened_) return refuse_removal(RemoveRefusal::kUnopened);
    const ListInput list{entries_, StoredRead::kRead, next_number_, 0, hints(entries_)};
    FolderTable table = FolderTable::read(profiles_);
    ListDecider decider(table, list);
    table.read_profiles(decider.profiles_needed());
    const RemovalDecision decided = decider.decide_removal(name);
    if (!decided.listed) {
        log_line("The profile " + name + " is not removed: it is not listed");
        return refuse_removal(RemoveRefusal::kUnlisted);
    }
    if (decided.blocked) {
        log_line("The profile " + name + " is not removed: another player's folder is set aside in its way");
        return refuse_removal(RemoveRefusal::kUnmoved);
    }
    for (const std::string& child : decided.cleared) {
        if (!step()) return false;
        delete_set_aside(table.child_path(child));
    }
    // Set aside first, the list then the commit: a kill before it leaves the player whole (the
    // next start puts the folders back), a kill after it leaves folders never listed again.
    std::vector<std::string> aside;
    if (!set_aside(decided.set_aside, aside)) {
        if (CommitCut::cut()) return false;
        put_back(aside);
        log_line("The profile " + name + " is not removed: a folder cannot be set aside");
        return refuse_removal(RemoveRefusal::kUnmoved);
    }
    const std::vector<UserEntry> before = entries_;
    const auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const UserEntry& e) { return e.name == name; });
    *it = entries_.back();
    entries_.pop_back();
    if (!step()) return false;
    if (!write_ids()) {
        // Still listed at the next start: its files stay, so it never comes back emptied.
        entries_ = before;
        put_back(aside);
        log_line("The profile " + name + " is not removed: the list cannot be written");
        return refuse_removal(RemoveRefusal::kUnsaved);
    }
    for (const std::string& child : decided.deleted) {
        if (!step()) return false;
        const std::string removal = profiles_ + "/" + child;
        if (!delete_set_aside(removal)) log_line("Cannot delete " + removal + " yet; the next start does");
    }
    names_.erase(name);
    high_scores("adventure").clear_in_game_flag(name);
    high_scores("survival").clear_in_game_flag(name);
    return true;
}

bool UserList::save_user(const User& user) {
    const UserEntry* entry = find(user.name());
    const std::optional<std::string> folder = entry ? folder_of(*entry) : std::nullopt;
    if (!folder) return false;
    return write_stream_file(*folder + "/user.dat", [&user](io::OStream& out) { user.write(out); });
}

std::string UserList::last_user() {
    last_user_.clear();
    std::string name;
    if (read_stream_file(profiles_ + "/last_logged_user.dat", kMaxLastUserBytes,
                         [&name](io::IStream& in) { in.read_string(name); }) == StoredRead::kRead) {
        if (name.size() <= User::kMaxNameBytes)
            last_user_ = name;
        else
            log_line("Skipped the last player's name: it is too long.");
    }
    return last_user_;
}

bool UserList::set_last_user(const std::string& name) {
    last_user_ = name;
    return write_stream_file(profiles_ + "/last_logged_user.dat",
                             [&name](io::OStream& out) { out.write_string(name); });
}

}  // namespace zelvo::kandrel
