#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/app/FolderTable.h"
#include "game/app/SavedFile.h"
#include "game/app/UserEntry.h"

namespace zelvo::kandrel {

// The player list as a start read it, and what lies beside it.
struct ListInput {
    // Nameless entries already dropped.
    std::vector<UserEntry> entries;
    StoredRead how = StoredRead::kRead;
    // The next number the list stores.
    int32_t next = 0;
    // Entries the reader dropped: the list is written again without them.
    int dropped = 0;
    // The names the list set aside (users.id.bad) gives, by the child of the profiles folder its
    // entries name, in the list's order: the first tells whose the folder is.
    std::map<std::string, std::vector<std::string>> hints;
};

// A child of the profiles folder renamed: a set-aside folder put back under the child it was set
// aside from.
struct FolderRename {
    int row = -1;
    std::string from;
    std::string to;
    bool put_back = false;
    // No entry read follows the rename, only the list this start writes: it comes after the list.
    bool after_list = false;
};

// A row whose profile the list would take again, left out: without a name, or with one too long,
// taken or past the list's bounds.
struct UnlistedRow {
    int row = -1;
    std::string folder;
    bool nameless = false;
};

struct ListDecision {
    // One entry a player, in the order names first appear, each with the folder written for it: a
    // child of the profiles folder ("" for none: a fresh one when it is loaded); then the rows
    // listed again.
    std::vector<UserEntry> entries;
    // Each entry's row; -1 for none, or for a number nothing holds yet (made at the first save).
    std::vector<int> rows;
    // How many of the entries are the list's players, before those listed again.
    size_t players = 0;
    // Done before the list is written, in order.
    std::vector<FolderRename> renames;
    // Folders made before the list is written: where a player's link leads.
    std::vector<int64_t> makes;
    // Children deleted once the list is written: removals no one claims.
    std::vector<std::string> finished;
    std::vector<UnlistedRow> unlisted;
    bool write = false;
    int32_t next = 0;
};

// The rows whose profiles the decision reads: every row there that is not plainly a player's (one
// name reaching it, one player naming it, as its only folder). A plain list needs none.
std::vector<int> profiles_needed(const FolderTable& table, const ListInput& list);

// Who owns which folder, by row, never by number, and what the start does on the disk. Pure: the
// table holds all it knows of the disk.
// - Players are the entries grouped by name; an entry reaches the child its folder's last part
//   names (a plain file there reaches nothing, nor does a link there whose chain leads to a
//   set-aside name that is not there), or that child set aside or put back, else the row a
//   folder's name holding the same number reaches in any spelling (never through a link's own
//   number): a state before and after any rename of a start or a removal decides alike.
// - A plain row is its player's: one player alone names it as its only folder, by its own name or
//   that name set aside, and no other name but links to its set-aside name reaches it.
// - Otherwise a player owns the first free row it names whose profile holds its name or, the
//   first it names whose profile does not read, that it alone names by the folder's own name (the
//   child itself before its set-aside spelling) or alone reaches through a link while no entry
//   names it so and the list set aside gives it no one else; else the lowest free row inside whose
//   profile holds its name, else the first free row it names whose profile does not read, named by
//   the folder's own name before through a link or another spelling (one a missing link inside
//   leads to is made; a folder there before a number nothing holds). Where no entry names such a
//   row by its own name, the list set aside naming it (or the folder a missing link would make)
//   for a player no longer listed keeps it from one reaching it through a link; for a listed
//   player, from one reaching it by its number otherwise spelled, or through a link, where the list
//   set aside named no link of it for the one reaching it. A set-aside row is told by the list
//   set aside under the name it had before while nothing else holds that name.
// - A listed player left holding no folder, or only one still to be made, is given the free
//   set-aside row whose profile does not read that its own entry names by the row's own name or,
//   where no entry does, that the list set aside gives it under the set-aside name (not the name
//   before, which names whom the removal took it from) or, naming the row itself under no name,
//   through a link of it: kept unowned, the row would be finished once a rewrite of the list
//   forgets why it was kept.
// - Every row is usable under the name its player's entry gives, leading zeros and all. Only a
//   set-aside name is renamed, put back where a kill after the rename decides alike: its number
//   free but for rows this start finishes (or, put back as written, held only by folders set aside
//   from spellings with leading zeros, put back after it), and no link but one set aside
//   itself leading to the set-aside name. A player's row, or one kept for a player, kept from
//   going back only by an entry reaching a row by its number otherwise spelled, or through a link
//   the list written does not name, goes back once that list, which names every row by a name it
//   has, is written.
// - A set-aside row an entry names whose profile does not read, whose profile names a listed
//   player or that the list set aside gives one is put back where that is safe and never deleted
//   (the list set aside names it once the list is written); the others (every name set
//   aside, or a link leading to a set-aside name, itself or through links) are finished when the
//   list read whole, and are not listed again.
// - A repaired list takes again the free rows whose profile names no listed player; a damaged or
//   lost one also those whose profile does not read, for the player the list set aside names
//   there: the damage may have taken that player's entry.
ListDecision decide_list(const FolderTable& table, const ListInput& list);

struct RemovalDecision {
    bool listed = false;
    // Children renamed to their removal mark, in order (links first).
    std::vector<std::string> set_aside;
    // Children deleted once the list is written: those set aside, and the player's folders that
    // were set aside already.
    std::vector<std::string> deleted;
    // Set-aside children in the way that no one claims: deleted first.
    std::vector<std::string> cleared;
    // A set-aside child in the way that a player claims or that is kept for one: the removal is
    // refused.
    bool blocked = false;
};

// The folders a removal of the player takes, decided over the list as it stands: its own row,
// and every free row whose profile names it or, not reading, that the list set aside gives it.
// Never a row another player owns or names.
RemovalDecision decide_removal(const FolderTable& table, const ListInput& list, const std::string& name);

// The functions above in two steps over one table, for a caller that reads the profiles between
// them: what is plain is decided once. The table outlives it and keeps its rows; reading profiles
// into them is all that may change it meanwhile.
class ListDecider {
public:
    ListDecider(const FolderTable& table, const ListInput& list);
    ~ListDecider();
    ListDecider(const ListDecider&) = delete;
    ListDecider& operator=(const ListDecider&) = delete;

    std::vector<int> profiles_needed() const;
    // Each once.
    ListDecision decide();
    RemovalDecision decide_removal(const std::string& name);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zelvo::kandrel
