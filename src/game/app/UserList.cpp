#include "game/app/UserList.h"

#include <algorithm>

#include "game/app/GameLog.h"
#include "game/app/HighScoreTable.h"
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
    return platform::IsSymlink(native) ? platform::DeleteFile(native) : delete_directory_tree(path);
}

}  // namespace

UserList::UserList(std::string profiles) : profiles_(std::move(profiles)), folders_(profiles_) { read_ids(); }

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
                log_write_string(game_log(), "Skipped a profile of the list: its name is too long.");
                continue;
            }
            // The game makes no player without a name: such an entry is damage, and as a player it
            // would take a folder whose profile does not read, whoever's it is.
            if (entry.name.empty()) {
                log_write_string(game_log(), "Dropped an entry of the list without a name.");
                ++list.dropped;
                continue;
            }
            list.entries.push_back(std::move(entry));
        }
    });
    return list;
}

void UserList::read_ids() {
    const std::string path = profiles_ + "/users.id";
    ListRead list = read_list(path);
    const StoredRead how = list.how;
    next_number_ = list.next;
    if (how == StoredRead::kUnopened) {
        // It may be whole: it is neither set aside nor written over, and the profiles come from
        // their folders meanwhile.
        registry_unopened_ = true;
        list_unlisted_folders();
        advance_next_number();
        return;
    }
    if (how == StoredRead::kMissing) {
        // A first run has no profile in a folder. A list lost otherwise left its folders, and
        // perhaps a list set aside that still names those whose profiles do not read.
        next_number_ = 0;
        std::map<int64_t, std::string> hints;
        for (const UserEntry& entry : read_list(damaged_file_path(path)).entries)
            hints.emplace(ProfileFolders::number_of(entry.folder), entry.name);
        list_unlisted_folders(hints);
        advance_next_number();
        if (entries_.empty()) return;
        const bool written = write_ids();
        log_write_string(game_log(),
                         "The profile list " + path + " was missing: " + std::to_string(entries_.size()) +
                             " profiles listed from their folders" + (written ? "" : ", not written"));
        return;
    }
    std::vector<UserEntry>& read = list.entries;
    finish_removals(read, how == StoredRead::kRead);
    const bool respelled = respell_folders(read);
    ReconciledEntries decided = reconcile_entries(read, folders_);
    const bool changed = decided.changed || respelled || list.dropped != 0;
    take_entries(std::move(decided));
    if (how == StoredRead::kRead && !changed) return;
    // A damaged list, or one whose entries named folders otherwise than they are owned, is
    // repaired: the players read stay, the unlisted folders whose profiles read join.
    list_unlisted_folders();
    advance_next_number();
    const std::string kept = damaged_file_path(path);
    const bool written = write_ids(kept);
    log_write_string(
        game_log(),
        "Repaired the profile list " + path + ": " + std::to_string(entries_.size()) + " profiles" +
            (written ? ", the old one kept as " + kept : ", not written; the old one stays in its place"));
}

void UserList::finish_removals(const std::vector<UserEntry>& read, bool list_whole) {
    if (folders_.removals().empty()) return;
    std::set<std::string> listed;
    for (const UserEntry& entry : read) listed.insert(entry.name);
    for (const int64_t number : folders_.removals()) {
        const std::string aside = folders_.removal_path(number);
        const std::string aside_name = ProfileFolders::last_part(aside);
        const bool named = std::any_of(read.begin(), read.end(), [&](const UserEntry& e) {
            return ProfileFolders::number_of(e.folder) == number ||
                   ProfileFolders::last_part(e.folder) == aside_name;
        });
        // A removal the list was not written for yet may have set aside several folders of a
        // player it still lists: each comes back, the ones its entries no longer name too.
        const bool claimed = named || listed.count(ProfileFolders::read_profile_name(aside)) != 0;
        if (claimed && !folders_.present(number)) {
            const bool back = platform::RenameFile(platform::NativePath(aside),
                                                   platform::NativePath(folders_.path(number)));
            log_write_string(game_log(),
                             (back ? "Undid the unfinished removal of " : "Cannot undo the removal of ") +
                                 folders_.path(number));
        } else if (!claimed && list_whole) {
            const bool gone = delete_set_aside(aside);
            log_write_string(game_log(),
                             (gone ? "Finished the removal of " : "Cannot finish the removal of ") + aside);
        }
    }
    folders_.scan();
}

bool UserList::respell_folders(std::vector<UserEntry>& read) {
    std::map<std::string, int64_t> respelled;
    for (UserEntry& entry : read) {
        const int64_t number = ProfileFolders::number_spelled_otherwise(entry.folder);
        if (number < 0) continue;
        const std::string spelled = ProfileFolders::last_part(entry.folder);
        if (respelled.count(spelled) == 0 && !respell_folder(spelled, number)) continue;
        respelled.emplace(spelled, number);
        entry.folder = folders_.path(number);
    }
    return !respelled.empty();
}

bool UserList::respell_folder(const std::string& spelled, int64_t number) {
    const std::string native = platform::NativePath(profiles_ + "/" + spelled);
    if (folders_.taken(number) || !(platform::IsDirectory(native) || platform::IsSymlink(native)))
        return false;
    const bool renamed = platform::RenameFile(native, platform::NativePath(folders_.path(number)));
    log_write_string(game_log(),
                     (renamed ? "Renamed the profile folder " : "Cannot rename the profile folder ") +
                         profiles_ + "/" + spelled + " to " + folders_.path(number));
    folders_.scan();
    return renamed;
}

void UserList::take_entries(ReconciledEntries decided) {
    entries_ = std::move(decided.entries);
    names_.clear();
    for (const UserEntry& entry : entries_) names_.insert(entry.name);
}

void UserList::list_unlisted_folders(const std::map<int64_t, std::string>& hints) {
    std::set<int64_t> owned;
    for (const UserEntry& entry : entries_) owned.insert(ProfileFolders::number_of(entry.folder));
    int64_t bytes = list_bytes();
    for (const int64_t number : folders_.numbered()) {
        if (owned.count(number) != 0) continue;
        std::string name = folders_.profile_name(number);
        if (name.empty()) {
            const auto hint = hints.find(number);
            if (hint != hints.end()) name = hint->second;
        }
        if (name.empty()) {
            log_write_string(game_log(), "The unlisted profile folder " + folders_.path(number) +
                                             " has no readable profile or name.");
            continue;
        }
        add_recovered(number, name, bytes);
    }
}

bool UserList::add_recovered(int64_t number, const std::string& name, int64_t& bytes) {
    const std::string folder = folders_.path(number);
    UserEntry entry{name, folder, folder + "/user.dat"};
    const int64_t added = list_entry_bytes(entry);
    if (name.size() > User::kMaxNameBytes || names_.count(name) != 0 || full() ||
        bytes + added > kMaxListBytes) {
        log_write_string(game_log(), "The unlisted profile folder " + folder +
                                         " keeps its place: its name is too long or taken, or the list "
                                         "is full.");
        return false;
    }
    entries_.push_back(std::move(entry));
    bytes += added;
    names_.insert(name);
    log_write_string(game_log(), "Listed the profile " + name + " of " + folder + " again.");
    return true;
}

void UserList::advance_next_number() {
    int64_t next = std::max<int64_t>(next_number_, 0);
    if (!folders_.numbered().empty()) next = std::max(next, *folders_.numbered().rbegin() + 1);
    for (const UserEntry& entry : entries_)
        next = std::max(next, ProfileFolders::number_of(entry.folder) + 1);
    next_number_ = static_cast<int32_t>(std::min(next, ProfileFolders::kMaxNumber));
}

int64_t UserList::list_bytes() const {
    int64_t bytes = kListHeadBytes;
    for (const UserEntry& entry : entries_) bytes += list_entry_bytes(entry);
    return bytes;
}

bool UserList::write_ids(const std::string& keep_old_as) const {
    if (registry_unopened_) {
        log_write_string(game_log(),
                         "The profile list of " + profiles_ + " is not written: it could not be opened");
        return false;
    }
    // Entries read as other paths are written as children of the profiles folder, which may be
    // longer: a list the reader would refuse loses every player at the next start.
    if (list_bytes() > kMaxListBytes) {
        log_write_string(game_log(), "The profile list of " + profiles_ +
                                         " is not written: it would be too large to read");
        return false;
    }
    return write_stream_file(
        profiles_ + "/users.id",
        [this](io::OStream& out) {
            out.write_int32(next_number_);
            out.write_int32(static_cast<int32_t>(entries_.size()));
            for (const UserEntry& entry : entries_) {
                out.write_string(entry.name);
                out.write_string(entry.folder);
                out.write_string(entry.user_file);
            }
        },
        keep_old_as);
}

std::optional<std::string> UserList::new_folder() {
    make_directories(profiles_ + "/");
    folders_.scan();
    std::set<int64_t> named;
    for (const UserEntry& entry : entries_) named.insert(ProfileFolders::number_of(entry.folder));
    // From the next number up, then from the lowest: every number is looked at once at most, and
    // only the few the list and the folder hold are passed over.
    constexpr int64_t kNumbers = ProfileFolders::kMaxNumber + 1;
    const int64_t start = std::max<int64_t>(next_number_, 0);
    int attempts = 0;
    for (int64_t i = 0; i < kNumbers; ++i) {
        const int64_t number = (start + i) % kNumbers;
        if (named.count(number) != 0 || folders_.taken(number)) continue;
        const std::string folder = folders_.path(number);
        const bool made = platform::CreateDirectory(platform::NativePath(folder));
        const bool clash = !made && platform::FileExists(platform::NativePath(folder));
        if (made || !clash) {
            // A folder that cannot be made keeps its number reserved: the first save reports it.
            if (!made) log_write_string(game_log(), "Cannot create the profile folder " + folder);
            next_number_ = static_cast<int32_t>(std::min(number + 1, ProfileFolders::kMaxNumber));
            return folder;
        }
        if (++attempts >= kMaxFolderAttempts) break;
    }
    log_write_string(game_log(), "No profile folder number is free in " + profiles_);
    return std::nullopt;
}

UserEntry* UserList::find(const std::string& name) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const UserEntry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &*it;
}

std::shared_ptr<User> UserList::refuse(const std::string& name, CreateRefusal why,
                                       const std::string& reason) {
    create_refusal_ = why;
    log_write_string(game_log(), "The profile " + name + " is not made: " + reason);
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
    const bool fits = list_bytes() <= kMaxListBytes;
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
    if (ProfileFolders::number_of(entry->folder) < 0) {
        // A list damaged so far that the entry names no profile folder of ours, or a player whose
        // folder was another's. The profile saved below names the player there, so a list that
        // cannot be written now still finds it at the next start.
        const std::optional<std::string> folder = new_folder();
        if (!folder) return nullptr;
        entry->folder = *folder;
        if (!write_ids())
            log_write_string(game_log(), "The profile list does not name " + *folder + " for " + name +
                                             " yet; its profile there will.");
    }
    entry->folder = folders_.path(ProfileFolders::number_of(entry->folder));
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

    log_write_string(game_log(), "\nRecreate User: " + name + "\n\n");
    if (keep_as_bad(entry->user_file) == SetAside::kStays)
        log_write_string(game_log(), "The damaged profile " + entry->user_file +
                                         " could not be kept aside: the new one replaces it.");
    user = std::make_shared<User>(name);
    user->set_folder(entry->folder);
    save_user(*user);
    return user;
}

std::vector<int64_t> UserList::folders_of(const UserEntry& entry) {
    std::vector<int64_t> numbers;
    // Only a numbered child of the profiles folder is ever touched, whatever the list says.
    const int64_t own = ProfileFolders::number_of(entry.folder);
    if (own >= 0 && platform::FileExists(platform::NativePath(folders_.path(own)))) numbers.push_back(own);
    std::set<int64_t> others;
    for (const UserEntry& other : entries_) {
        if (&other == &entry) continue;
        for (const int64_t same : folders_.one_folder(ProfileFolders::number_of(other.folder)))
            others.insert(same);
    }
    // Left in place, a folder whose profile names the player lists it again at a repair.
    for (const int64_t number : folders_.numbered()) {
        if (number != own && others.count(number) == 0 && folders_.profile_name(number) == entry.name)
            numbers.push_back(number);
    }
    return numbers;
}

bool UserList::set_aside(const std::vector<int64_t>& numbers, std::vector<int64_t>& aside) {
    for (const int64_t number : numbers) {
        const std::string removal = folders_.removal_path(number);
        if (platform::FileExists(platform::NativePath(removal))) delete_set_aside(removal);
        if (!platform::RenameFile(platform::NativePath(folders_.path(number)),
                                  platform::NativePath(removal))) {
            log_write_string(game_log(), folders_.path(number) + " cannot be set aside");
            return false;
        }
        aside.push_back(number);
    }
    return true;
}

void UserList::put_back(const std::vector<int64_t>& aside) {
    for (const int64_t number : aside) {
        if (!platform::RenameFile(platform::NativePath(folders_.removal_path(number)),
                                  platform::NativePath(folders_.path(number))))
            log_write_string(game_log(),
                             "Cannot put " + folders_.removal_path(number) + " back; the next start does");
    }
}

bool UserList::remove_user(const std::string& name) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const UserEntry& e) { return e.name == name; });
    remove_refusal_ = RemoveRefusal::kNone;
    // A list that cannot be opened cannot lose the player either.
    if (it == entries_.end() || registry_unopened_) {
        if (write_ids()) return true;
        return refuse_removal(registry_unopened_ ? RemoveRefusal::kUnopened : RemoveRefusal::kUnsaved);
    }
    folders_.scan();
    // Set aside first, the list then the commit: a kill before it leaves the player whole (the
    // next start puts the folders back), a kill after it leaves folders never listed again.
    std::vector<int64_t> aside;
    if (!set_aside(folders_of(*it), aside)) {
        put_back(aside);
        log_write_string(game_log(), "The profile " + name + " is not removed: a folder cannot be set aside");
        return refuse_removal(RemoveRefusal::kUnmoved);
    }
    const std::vector<UserEntry> before = entries_;
    *it = entries_.back();
    entries_.pop_back();
    if (!write_ids()) {
        // Still listed at the next start: its files stay, so it never comes back emptied.
        entries_ = before;
        put_back(aside);
        log_write_string(game_log(), "The profile " + name + " is not removed: the list cannot be written");
        return refuse_removal(RemoveRefusal::kUnsaved);
    }
    for (const int64_t number : aside) {
        if (!delete_set_aside(folders_.removal_path(number)))
            log_write_string(game_log(),
                             "Cannot delete " + folders_.removal_path(number) + " yet; the next start does");
    }
    folders_.scan();
    names_.erase(name);
    high_scores("adventure").clear_in_game_flag(name);
    high_scores("survival").clear_in_game_flag(name);
    return true;
}

bool UserList::save_user(const User& user) {
    const UserEntry* entry = find(user.name());
    const int64_t number = entry ? ProfileFolders::number_of(entry->folder) : -1;
    if (number < 0) return false;
    return write_stream_file(folders_.path(number) + "/user.dat",
                             [&user](io::OStream& out) { user.write(out); });
}

std::string UserList::last_user() {
    last_user_.clear();
    std::string name;
    if (read_stream_file(profiles_ + "/last_logged_user.dat", kMaxLastUserBytes,
                         [&name](io::IStream& in) { in.read_string(name); }) == StoredRead::kRead) {
        if (name.size() <= User::kMaxNameBytes)
            last_user_ = name;
        else
            log_write_string(game_log(), "Skipped the last player's name: it is too long.");
    }
    return last_user_;
}

bool UserList::set_last_user(const std::string& name) {
    last_user_ = name;
    return write_stream_file(profiles_ + "/last_logged_user.dat",
                             [&name](io::OStream& out) { out.write_string(name); });
}

}  // namespace zelvo::kandrel
