#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/app/DataPaths.h"
#include "game/app/ListReconcile.h"
#include "game/app/ProfileFolders.h"
#include "game/app/SavedFile.h"
#include "game/app/UserEntry.h"

namespace zelvo::kandrel {

class User;

// The registry of the profiles on this machine and the name of the one used last. Every file
// is written atomically; a write that fails is logged and reported by the result, and the old
// file stays. Which folder each player owns is decided at each start by reconcile_entries over
// the list read, the folders present and their profiles.
class UserList {
public:
    // More profiles than anyone keeps; a list counting more is damaged.
    static constexpr int32_t kMaxProfiles = kMaxListedProfiles;
    // Far above what the game writes of the list (thousands of profiles under the longest
    // paths): a larger one is damage and is not read, so none is ever written.
    static constexpr int64_t kMaxListBytes = kMaxListFileBytes;

    // Why create_user made no profile.
    enum class CreateRefusal { kNone, kFull, kUnopened, kUnsaved };
    // Why remove_user kept the player: the list cannot be opened, the player's folder cannot be
    // set aside, or the list cannot be written.
    enum class RemoveRefusal { kNone, kUnopened, kUnmoved, kUnsaved };

    // Reads the registry of the given profiles folder (the game's own by default).
    explicit UserList(std::string profiles = profiles_folder());

    std::set<std::string> names() const { return names_; }
    const std::vector<UserEntry>& entries() const { return entries_; }
    int32_t next_number() const { return next_number_; }
    // No new profile fits: the list holds as many as it can be read with.
    bool full() const { return entries_.size() >= static_cast<size_t>(kMaxProfiles); }

    // None when the profile cannot be made (create_refusal() says why): the list is full (by its
    // count, its size or the folder numbers), or it cannot be opened or written, so the new
    // profile would not be found at the next start.
    std::shared_ptr<User> create_user(const std::string& name);
    CreateRefusal create_refusal() const { return create_refusal_; }
    // A listed profile whose file is missing or damaged comes back empty in its own folder, its
    // saved games kept and the damaged file kept as ".bad"; none for an unlisted name, and none
    // for a file that is there but cannot be opened, which is left as it is.
    // The name and folder are the list's, whatever the profile's file says of them.
    std::shared_ptr<User> load_user(const std::string& name);
    // Whole or not done: the player's folders are set aside, the list written without it, then the
    // folders deleted (a link only unlinked). Its folders are the one it owns and every numbered
    // folder no other player owns whose profile names it. False, with everything as it was, when
    // a folder cannot be set aside or the list cannot be written.
    bool remove_user(const std::string& name);
    RemoveRefusal remove_refusal() const { return remove_refusal_; }
    bool save_user(const User& user);
    // Empty when the file is missing, damaged or names a name over the limit.
    std::string last_user();
    bool set_last_user(const std::string& name);

    // A list file as it reads: its entries up to any damage (an entry over the name limit
    // skipped, one without a name dropped and counted) and the next number it stores.
    struct ListRead {
        StoredRead how = StoredRead::kMissing;
        std::vector<UserEntry> entries;
        int32_t next = 0;
        int dropped = 0;
    };
    static ListRead read_list(const std::string& path);

private:
    void read_ids();
    // Removals a kill interrupted: undone while the list still names the folder (by its number or
    // its path) or a player its profile names, finished once a list that read whole does not.
    void finish_removals(const std::vector<UserEntry>& read, bool list_whole);
    // A folder an entry names with leading zeros is renamed to the form the game writes, when that
    // number is free, and the entries name it so: the player keeps it and the files in it. True
    // when an entry was changed.
    bool respell_folders(std::vector<UserEntry>& read);
    bool respell_folder(const std::string& spelled, int64_t number);
    // The numbers of the folders a removal of the entry's player takes.
    std::vector<int64_t> folders_of(const UserEntry& entry);
    // Sets aside each folder in turn; those set aside are added to aside. False at the first
    // that cannot be.
    bool set_aside(const std::vector<int64_t>& numbers, std::vector<int64_t>& aside);
    void put_back(const std::vector<int64_t>& aside);
    void take_entries(ReconciledEntries decided);
    // Lists every numbered folder no player owns whose profile reads an unlisted name; a folder
    // whose profile does not read takes the name a list set aside gives it (hints).
    void list_unlisted_folders(const std::map<int64_t, std::string>& hints = {});
    // bytes: what the list takes on the disk, counted up once for all the folders listed again
    // (counting it again for each would make a start's cost grow with the square of them).
    bool add_recovered(int64_t number, const std::string& name, int64_t& bytes);
    // The next number passes every folder present and owned.
    void advance_next_number();
    // The bytes the list takes on the disk.
    int64_t list_bytes() const;
    // keep_old_as: where the list replaced is kept too, once the new one is whole.
    bool write_ids(const std::string& keep_old_as = "") const;
    // A fresh numbered folder, made exclusively so an old folder is never taken over, of a number
    // no entry names and nothing in the profiles folder holds; none when no number is free.
    std::optional<std::string> new_folder();
    UserEntry* find(const std::string& name);
    std::shared_ptr<User> refuse(const std::string& name, CreateRefusal why, const std::string& reason);
    bool refuse_removal(RemoveRefusal why);

    std::string profiles_;
    ProfileFolders folders_;
    std::vector<UserEntry> entries_;
    std::set<std::string> names_;
    int32_t next_number_ = 0;
    std::string last_user_;
    CreateRefusal create_refusal_ = CreateRefusal::kNone;
    RemoveRefusal remove_refusal_ = RemoveRefusal::kNone;
    // The registry is there but could not be opened: it is never written over in this run.
    bool registry_unopened_ = false;
};

}  // namespace zelvo::kandrel
