#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/app/DataPaths.h"

namespace zelvo::kandrel {

class User;

struct UserEntry {
    std::string name;
    std::string folder;
    std::string user_file;
};

// The registry of the profiles on this machine and the name of the one used last. Every file
// is written atomically; a write that fails is logged and reported by the result, and the old
// file stays.
class UserList {
public:
    // More profiles than anyone keeps; a list counting more is damaged.
    static constexpr int32_t kMaxProfiles = 100000;

    // Reads the registry of the given profiles folder (the game's own by default).
    explicit UserList(std::string profiles = profiles_folder());

    std::set<std::string> names() const { return names_; }
    const std::vector<UserEntry>& entries() const { return entries_; }
    int32_t next_number() const { return next_number_; }
    // No new profile fits: the list holds as many as it can be read with.
    bool full() const { return entries_.size() >= static_cast<size_t>(kMaxProfiles); }

    // None when the profile cannot be made: the list is full, or it cannot be opened or written,
    // so the new profile would not be found at the next start.
    std::shared_ptr<User> create_user(const std::string& name);
    // A listed profile whose file is missing or damaged comes back empty in its own folder, its
    // saved games kept and the damaged file kept as ".bad"; none for an unlisted name, and none
    // for a file that is there but cannot be opened, which is left as it is.
    // The name and folder are the list's, whatever the profile's file says of them.
    std::shared_ptr<User> load_user(const std::string& name);
    // False when the list cannot be written: the profile then stays, files and all.
    bool remove_user(const std::string& name);
    bool save_user(const User& user);
    // Empty when the file is missing, damaged or names a name over the limit.
    std::string last_user();
    bool set_last_user(const std::string& name);

private:
    // A list naming one folder twice is repaired as damaged.
    void read_ids();
    // Takes the entries read; of those naming one folder, the one whose name the folder's profile
    // holds keeps it (the first when the profile cannot tell) and the others are dropped. True
    // when one was dropped.
    bool take_entries(std::vector<UserEntry> read);
    // The entries read before the damage stay, every unlisted numbered folder whose profile reads
    // joins under its stored name, and the repaired list is written at once; the damaged one is
    // kept as ".bad" once the repaired one is whole.
    void repair_ids(const std::string& path);
    // A missing list beside profile folders was lost while it was replaced: they are listed
    // again, and the list written.
    void relist_lost_ids(const std::string& path);
    // The name the numbered folder's profile holds, empty when it does not read.
    std::string profile_name(int64_t number) const;
    // Lists every unlisted numbered folder whose profile reads; the next number passes them all.
    void list_unlisted_folders();
    // Adds the profile of an unlisted numbered folder; false (and logged) when it cannot join.
    bool recover_folder(int64_t number);
    bool listed(int64_t number) const;
    // keep_old_as: where the list replaced goes, once the new one is whole.
    bool write_ids(const std::string& keep_old_as = "") const;
    // The profile folder of the number: always a child of the profiles folder.
    std::string folder_path(int64_t number) const;
    // The folder number an entry names, -1 unless it is a plain number.
    static int64_t folder_number(const std::string& folder);
    // A fresh numbered folder, made exclusively so an old folder is never taken over, and of a
    // number no entry names.
    std::string new_folder();
    UserEntry* find(const std::string& name);

    std::string profiles_;
    std::vector<UserEntry> entries_;
    std::set<std::string> names_;
    int32_t next_number_ = 0;
    std::string last_user_;
    // The registry is there but could not be opened: it is never written over in this run.
    bool registry_unopened_ = false;
};

}  // namespace zelvo::kandrel
