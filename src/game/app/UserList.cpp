#include "game/app/UserList.h"

#include <algorithm>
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

// More profiles than anyone keeps; a larger count is a damaged registry.
constexpr int32_t kMaxProfiles = 100000;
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
    // A missing registry is a first run.
    if (!platform::FileExists(platform::NativePath(path))) return;
    // A folder named twice would let one player's saves overwrite or delete another's: the first
    // entry keeps it, and the list is repaired as a damaged one.
    bool folder_shared = false;
    const StoredRead read =
        read_stream_file(path, kMaxRegistryBytes, [this, &folder_shared](io::IStream& in) {
            std::set<int64_t> folders;
            int32_t count = 0;
            in.read_int32(next_number_);
            in.read_int32(count);
            entries_.clear();
            names_.clear();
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
                const int64_t number = folder_number(entry.folder);
                if (number >= 0 && !folders.insert(number).second) {
                    log_write_string(game_log(), "Skipped a profile of the list: its folder is another's.");
                    folder_shared = true;
                    continue;
                }
                names_.insert(entry.name);
                entries_.push_back(std::move(entry));
            }
        });
    if (read == StoredRead::kDamaged || (read == StoredRead::kRead && folder_shared)) {
        repair_ids(path);
    }
    if (read != StoredRead::kUnopened) return;
    // It may be whole: it is neither set aside nor written over, and the profiles come from
    // their folders meanwhile.
    registry_unopened_ = true;
    list_unlisted_folders();
}

void UserList::repair_ids(const std::string& path) {
    keep_as_bad(path);
    list_unlisted_folders();
    const bool written = write_ids();
    log_write_string(game_log(), "Repaired the profile list " + path + ": " +
                                     std::to_string(entries_.size()) + " profiles" +
                                     (written ? "" : ", not written"));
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

bool UserList::recover_folder(int64_t number) {
    const std::string folder = folder_path(number);
    User user;
    if (read_stream_file(folder + "/user.dat", kMaxProfileBytes,
                         [&user](io::IStream& in) { user.read(in); }) != StoredRead::kRead) {
        log_write_string(game_log(), "The unlisted profile folder " + folder + " has no readable profile.");
        return false;
    }
    const std::string& name = user.name();
    if (name.empty() || name.size() > User::kMaxNameBytes || names_.count(name) != 0) {
        log_write_string(game_log(), "The unlisted profile folder " + folder +
                                         " keeps its place: its name is "
                                         "empty, too long or taken.");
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

bool UserList::write_ids() const {
    if (registry_unopened_) {
        log_write_string(game_log(),
                         "The profile list of " + profiles_ + " is not written: it could not be opened");
        return false;
    }
    return write_stream_file(profiles_ + "/users.id", [this](io::OStream& out) {
        out.write_int32(next_number_);
        out.write_int32(static_cast<int32_t>(entries_.size()));
        for (const UserEntry& entry : entries_) {
            out.write_string(entry.name);
            out.write_string(entry.folder);
            out.write_string(entry.user_file);
        }
    });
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
    make_directories(profiles_ + "/");
    for (int attempt = 0; attempt < kMaxFolderAttempts && next < kMaxFolderNumber; ++attempt, ++next) {
        const std::string folder = folder_path(next);
        if (platform::CreateDirectory(platform::NativePath(folder))) {
            next_number_ = static_cast<int32_t>(next + 1);
            return folder;
        }
        if (!platform::FileExists(platform::NativePath(folder))) break;  // not a clash: cannot create
    }
    // Nothing could be made; the number is still reserved, and the first save reports the fault.
    log_write_string(game_log(), "Cannot create a profile folder in " + profiles_);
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
    auto user = std::make_shared<User>(name);
    const std::string folder = new_folder();
    user->set_folder(folder);
    entries_.push_back(UserEntry{name, folder, folder + "/user.dat"});
    names_.insert(name);
    write_ids();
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

void UserList::remove_user(const std::string& name) {
    auto it =
        std::find_if(entries_.begin(), entries_.end(), [&](const UserEntry& e) { return e.name == name; });
    if (it != entries_.end()) {
        // Only a numbered child of the profiles folder is ever deleted, whatever the file says.
        const int64_t number = folder_number(it->folder);
        if (number >= 0) delete_directory_tree(folder_path(number));
        *it = entries_.back();
        entries_.pop_back();
        names_.erase(name);
        high_scores("adventure").clear_in_game_flag(name);
        high_scores("survival").clear_in_game_flag(name);
    }
    write_ids();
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
