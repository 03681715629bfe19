#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/app/DataPaths.h"
#include "game/app/FolderTable.h"
#include "game/app/ListDecision.h"
#include "game/app/SavedFile.h"
#include "game/app/UserEntry.h"

namespace zelvo::kandrel {

class User;

// The registry of the profiles on this machine and the name of the one used last. Every file
// is written atomically; a write that fails is logged and reported by the result, and the old
// file stays. Which folder each player owns is decided at each start by decide_list over the
// list read and one reading of the profiles folder, then done on the disk in a safe order.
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
    // set aside, the list cannot be written, or the name is not listed.
    enum class RemoveRefusal { kNone, kUnopened, kUnmoved, kUnsaved, kUnlisted };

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
    // folder no other player owns or names whose profile names it, or, not reading, that the list
    // set aside gives it. False, with everything as it was, when the name is not listed, a folder
    // cannot be set aside or the list cannot be written.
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
    // The names the list set aside gives, by the child their entries name, in the list's order;
    // list: the list read beside it.
    std::map<std::string, std::vector<std::string>> hints(const std::vector<UserEntry>& list) const;
    // The next number a list set aside stores where it was written ahead of the list it sets
    // aside, whose entries it holds first: a list stores none below 0.
    static int32_t ahead_mark(size_t entries) { return -1 - static_cast<int32_t>(entries); }
    // Renames and makes, before the list is written; the rows whose rename failed are added to
    // unrenamed. False when the commit was cut.
    bool prepare_folders(const FolderTable& table, const ListDecision& decided, std::set<int>& unrenamed);
    // The renames done before the list is written, or those done after it; the rows whose rename
    // failed are added to unrenamed. False when the commit was cut.
    bool rename_children(const FolderTable& table, const ListDecision& decided, bool after_list,
                         std::set<int>& unrenamed);
    // The entries move out of the decision.
    void take_entries(ListDecision& decided, const ListInput& read, const std::set<int>& unrenamed);
    void log_unlisted(const ListDecision& decided) const;
    // False when the commit was cut; written tells whether the list on the disk is the one decided.
    // The list read is set aside in its place, with the carried entries of the one set aside before.
    bool write_decided(const ListDecision& decided, const ListInput& read,
                       const std::vector<UserEntry>& carried, bool& written);
    // The entries of the list set aside that name a number this start leaves on the disk (a child
    // it does not finish), where one of them tells what neither the list read nor the one decided
    // does; none otherwise. A folder kept for a listed player only because the list set aside
    // names it there would otherwise be finished by the next start, once this one's rewrite sets
    // the list read aside in its place.
    std::vector<UserEntry> carried_hints(const FolderTable& table, const ListDecision& decided,
                                         const ListInput& read) const;
    void finish_removals(const FolderTable& table, const ListDecision& decided) const;
    // Renames a child of the profiles folder; false when it is held open for writing or the rename fails.
    bool rename_child(const std::string& from, const std::string& to) const;
    // Sets aside each child in turn; those set aside are added to aside. False at the first that
    // cannot be.
    bool set_aside(const std::vector<std::string>& children, std::vector<std::string>& aside);
    void put_back(const std::vector<std::string>& aside);
    // The bytes a list of the entries takes on the disk.
    static int64_t list_bytes(const std::vector<UserEntry>& entries);
    // keep_old_as: where the list replaced is kept too, once the new one is whole.
    bool write_ids(const std::string& keep_old_as = "") const;
    static bool write_list(const std::string& path, int32_t next, const std::vector<UserEntry>& entries,
                           const std::string& keep_old_as = "");
    // A fresh numbered folder, made exclusively so an old folder is never taken over, of a number
    // no entry names and nothing in the profiles folder holds; none when no number is free.
    std::optional<std::string> new_folder();
    std::string path(int64_t number) const { return profiles_ + "/" + std::to_string(number); }
    // The entry's folder: the child of the profiles folder its last part names, when that is a
    // player folder's name ("7", "007", "7.removed"); none for any other.
    std::optional<std::string> folder_of(const UserEntry& entry) const;
    UserEntry* find(const std::string& name);
    std::shared_ptr<User> refuse(const std::string& name, CreateRefusal why, const std::string& reason);
    bool refuse_removal(RemoveRefusal why);

    std::string profiles_;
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
