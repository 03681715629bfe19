#include "game/app/UserList.h"

#include <algorithm>
#include <map>
#include <set>

#include "game/app/GameLog.h"
#include "game/app/SavedFile.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "platform/system/file.h"
#include "zelvo/failure.h"
#include "zelvo/log_write.h"
#include "zelvo/path.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {
namespace {

// Folder numbers stay in the positive int32 range the registry stores.
constexpr int64_t kMaxFolderNumber = 0x7FFFFFFF;
constexpr int kMaxFolderAttempts = 1000;
// Far above what the game writes of each file (thousands of profiles under the longest paths, a
// profile with every item, one name): anything larger is damage and is not read.
constexpr int64_t kMaxRegistryBytes = 16 << 20;
constexpr int64_t kMaxProfileBytes = 1 << 20;
constexpr int64_t kMaxLastUserBytes = 64 << 10;

}  // namespace

UserList::UserList(std::string profiles) : profiles_(std::move(profiles)) { read_ids(); }

void UserList::read_ids() {
    const std::string path = profiles_ + "/users.id";
    if (!platform::FileExists(platform::NativePath(path))) {
        relist_lost_ids(path);
        return;
    }
    std::vector<UserEntry> read_entries;
    const StoredRead read = read_stream_file(path, kMaxRegistryBytes, [this, &read_entries](io::IStream& in) {
        int32_t count = 0;
        in.read_int32(next_number_);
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
            read_entries.push_back(std::move(entry));
        }
    });
    // A folder named twice would let one player's saves overwrite or delete another's: the list
    // is repaired as a damaged one.
    const bool folder_shared = take_entries(std::move(read_entries));
    if (read == StoredRead::kDamaged || (read == StoredRead::kRead && folder_shared)) {
        repair_ids(path);
    }
    if (read != StoredRead::kUnopened) return;
    // It may be whole: it is neither set aside nor written over, and the profiles come from
    // their folders meanwhile.
    registry_unopened_ = true;
    list_unlisted_folders();
}

bool UserList::take_entries(std::vector<UserEntry> read) {
    // The entry keeping each folder named, by its place in the read ones.
    std::map<int64_t, size_t> keepers;
    std::vector<bool> dropped(read.size(), false);
    for (size_t i = 0; i < read.size(); ++i) {
        const int64_t number = folder_number(read[i].folder);
        if (number < 0) continue;
        const auto [keeper, first] = keepers.emplace(number, i);
        if (first) continue;
        // The folder's own profile says whose it is; when it cannot, the first entry keeps it.
        const std::string owner = profile_name(number);
        const bool owners_entry =
            !owner.empty() && read[i].name == owner && read[keeper->second].name != owner;
        dropped[owners_entry ? keeper->second : i] = true;
        if (owners_entry) keeper->second = i;
    }
    for (size_t i = 0; i < read.size(); ++i) {
        if (dropped[i]) {
            log_write_string(game_log(), "Skipped a profile of the list: its folder is another's.");
            continue;
        }
        names_.insert(read[i].name);
        entries_.push_back(std::move(read[i]));
    }
    return std::find(dropped.begin(), dropped.end(), true) != dropped.end();
}

void UserList::repair_ids(const std::string& path) {
    list_unlisted_folders();
    // The damaged list goes aside only once the repaired one is whole on the disk, just before it
    // takes the place: a full disk leaves it listing what it can, and a kill between the two
    // leaves no list, which the next start lists again from the folders.
    const bool written = write_ids(damaged_file_path(path));
    log_write_string(
        game_log(), "Repaired the profile list " + path + ": " + std::to_string(entries_.size()) +
                        " profiles" +
                        (written ? ", the damaged one kept as " + damaged_file_path(path) : ", not written"));
}

void UserList::relist_lost_ids(const std::string& path) {
    // A first run has no profile in a folder; a list lost while it was replaced does.
    list_unlisted_folders();
    if (entries_.empty()) return;
    const bool written = write_ids();
    log_write_string(game_log(),
                     "The profile list " + path + " was missing: " + std::to_string(entries_.size()) +
                         " profiles listed from their folders" + (written ? "" : ", not written"));
}

void UserList::list_unlisted_folders() {
    std::vector<platform::DirEntry> present;
    platform::ListDirectory(platform::NativePath(profiles_), present);
    std::vector<int64_t> numbers;
    for (const platform::DirEntry& entry : present) {
        const int64_t number = entry.isDirectory ? folder_number(entry.name) : -1;
        if (number >= 0) numbers.push_back(number);
    }
    std::sort(numbers.begin(), numbers.end());
    int64_t next = std::max<int64_t>(next_number_, 0);
    for (const int64_t number : numbers) {
        next = std::max(next, number + 1);
        if (!listed(number)) recover_folder(number);
    }
    next_number_ = static_cast<int32_t>(std::min(next, kMaxFolderNumber));
}

std::string UserList::profile_name(int64_t number) const {
    User user;
    if (read_stream_file(folder_path(number) + "/user.dat", kMaxProfileBytes,
                         [&user](io::IStream& in) { user.read(in); }) != StoredRead::kRead)
        return "";
    return user.name();
}

bool UserList::recover_folder(int64_t number) {
    const std::string folder = folder_path(number);
    const std::string name = profile_name(number);
    if (name.empty()) {
        log_write_string(game_log(),
                         "The unlisted profile folder " + folder + " has no readable profile or name.");
        return false;
    }
    if (name.size() > User::kMaxNameBytes || names_.count(name) != 0 || full()) {
        log_write_string(game_log(), "The unlisted profile folder " + folder +
                                         " keeps its place: its name is too long or taken, or the list "
                                         "is full.");
        return false;
    }
    entries_.push_back(UserEntry{name, folder, folder + "/user.dat"});
    names_.insert(name);
    log_write_string(game_log(), "Listed the profile " + name + " of " + folder + " again.");
    return true;
}

bool UserList::listed(int64_t number) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [number](const UserEntry& e) { return folder_number(e.folder) == number; });
}

bool UserList::write_ids(const std::string& keep_old_as) const {
    if (registry_unopened_) {
        log_write_string(game_log(),
                         "The profile list of " + profiles_ + " is not written: it could not be opened");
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

std::string UserList::folder_path(int64_t number) const { return profiles_ + "/" + std::to_string(number); }

int64_t UserList::folder_number(const std::string& folder) {
    const size_t slash = folder.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (last.empty() || last.size() > 10) return -1;
    if (!std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    const int64_t number = std::stoll(last);
    return number <= kMaxFolderNumber ? number : -1;
}

std::string UserList::new_folder() {
    int64_t next = std::max<int64_t>(next_number_, 0);
    std::vector<platform::DirEntry> present;
    platform::ListDirectory(platform::NativePath(profiles_), present);
    for (const platform::DirEntry& entry : present) {
        const int64_t number = entry.isDirectory ? folder_number(entry.name) : -1;
        if (number >= 0) next = std::max(next, number + 1);
    }
    // A damaged entry may name a number no folder holds yet: a new player there would be its.
    std::set<int64_t> named;
    for (const UserEntry& entry : entries_) named.insert(folder_number(entry.folder));
    const auto skip_named = [&named, &next] {
        while (next < kMaxFolderNumber && named.count(next) != 0) ++next;
    };
    make_directories(profiles_ + "/");
    for (int attempt = 0; attempt < kMaxFolderAttempts; ++attempt, ++next) {
        skip_named();
        if (next >= kMaxFolderNumber) break;
        const std::string folder = folder_path(next);
        if (platform::CreateDirectory(platform::NativePath(folder))) {
            next_number_ = static_cast<int32_t>(next + 1);
            return folder;
        }
        if (!platform::FileExists(platform::NativePath(folder))) break;  // not a clash: cannot create
    }
    // Nothing could be made; the number is still reserved, and the first save reports the fault.
    log_write_string(game_log(), "Cannot create a profile folder in " + profiles_);
    skip_named();
    const std::string folder = folder_path(next);
    next_number_ = static_cast<int32_t>(std::min(next + 1, kMaxFolderNumber));
    return folder;
}

UserEntry* UserList::find(const std::string& name) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const UserEntry& e) { return e.name == name; });
    return it == entries_.end() ? nullptr : &*it;
}

std::shared_ptr<User> UserList::create_user(const std::string& name) {
    if (full() || registry_unopened_) {
        log_write_string(game_log(),
                         "The profile " + name + " is not made: the list is full or cannot be opened");
        return nullptr;
    }
    const std::string folder = new_folder();
    entries_.push_back(UserEntry{name, folder, folder + "/user.dat"});
    const bool new_name = names_.insert(name).second;
    if (!write_ids()) {
        // Unlisted it would be gone at the next start, its saves with it.
        entries_.pop_back();
        if (new_name) names_.erase(name);
        platform::RemoveDirectory(platform::NativePath(folder));
        log_write_string(game_log(), "The profile " + name + " is not made: the list cannot be written");
        return nullptr;
    }
    auto user = std::make_shared<User>(name);
    user->set_folder(folder);
    return user;
}

std::shared_ptr<User> UserList::load_user(const std::string& name) {
    UserEntry* entry = find(name);
    if (!entry) return nullptr;
    if (folder_number(entry->folder) < 0) {
        // A registry damaged so far that the entry names no profile folder of ours.
        entry->folder = new_folder();
        write_ids();
    }
    entry->folder = folder_path(folder_number(entry->folder));
    entry->user_file = entry->folder + "/user.dat";
    auto user = std::make_shared<User>();
    const StoredRead read =
        read_stream_file(entry->user_file, kMaxProfileBytes, [&](io::IStream& in) { user->read(in); });
    if (read == StoredRead::kRead) {
        // A moved data folder or a crafted file must not send this profile's saves elsewhere.
        user->set_name(entry->name);
        user->set_folder(entry->folder);
        return user;
    }
    // It may be whole: neither set aside nor written over; the player is told.
    if (read == StoredRead::kUnopened) return nullptr;

    log_write_string(game_log(), "\nRecreate User: " + name + "\n\n");
    keep_as_bad(entry->user_file);
    user = std::make_shared<User>(name);
    user->set_folder(entry->folder);
    save_user(*user);
    return user;
}

bool UserList::remove_user(const std::string& name) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const UserEntry& e) { return e.name == name; });
    if (it == entries_.end()) return write_ids();
    const std::vector<UserEntry> before = entries_;
    const int64_t number = folder_number(it->folder);
    *it = entries_.back();
    entries_.pop_back();
    if (!write_ids()) {
        // Still listed at the next start: its files stay, so it never comes back emptied.
        entries_ = before;
        log_write_string(game_log(), "The profile " + name + " is not removed: the list cannot be written");
        return false;
    }
    // Only a numbered child of the profiles folder is ever deleted, whatever the file says. Its
    // profile goes first: what a kill leaves of the folder is then never listed again.
    if (number >= 0) {
        platform::DeleteFile(platform::NativePath(folder_path(number) + "/user.dat"));
        delete_directory_tree(folder_path(number));
    }
    names_.erase(name);
    high_scores("adventure").clear_in_game_flag(name);
    high_scores("survival").clear_in_game_flag(name);
    return true;
}

bool UserList::save_user(const User& user) {
    const UserEntry* entry = find(user.name());
    const int64_t number = entry ? folder_number(entry->folder) : -1;
    if (number < 0) return false;
    return write_stream_file(folder_path(number) + "/user.dat",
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
