#pragma once
#include <cstdint>
#include <map>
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
    // The names the list set aside (users.id.bad) gives, by folder number.
    std::map<int64_t, std::string> hints;
};

// A child of the profiles folder renamed: a set-aside folder put back, or a number respelled as
// the game writes it.
struct FolderRename {
    int row = -1;
    std::string from;
    std::string to;
    bool put_back = false;
};

// A row whose profile the list would take again, left out: without a name, or with one too long,
// taken or past the list's bounds.
struct UnlistedRow {
    int row = -1;
    std::string folder;
    bool nameless = false;
};

struct ListDecision {
    // One entry a player, in the order names first appear, each with the folder written for it
    // ("" for none: a fresh one when it is loaded); then the rows listed again.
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
// - Players are the entries grouped by name; an entry reaches the row its folder's last part names,
//   else the row the same number reaches in any spelling: a state before and after a rename
//   decides alike.
// - A plain row is its player's; otherwise a player owns the first free row it names whose profile
//   holds its name, else the lowest free row inside whose profile does, else the first free row it
//   names whose profile does not read (one a missing link inside leads to is made).
// - A row reached only by leading zeros or a removal mark is usable where its number is free, and
//   renamed to it; one set aside that a player owns is otherwise put back under a fresh number.
// - A set-aside row an entry names or whose profile names a player is put back where its number is
//   free and never deleted; the others are finished when the list read whole.
// - A repaired list takes again the free rows whose profile names no listed player.
ListDecision decide_list(const FolderTable& table, const ListInput& list);

struct RemovalDecision {
    bool listed = false;
    // Children renamed to their removal mark, in order, then deleted once the list is written.
    std::vector<std::string> set_aside;
    // Set-aside children in the way that no one claims: deleted first.
    std::vector<std::string> cleared;
    // A set-aside child in the way that a player claims: the removal is refused.
    bool blocked = false;
};

// The folders a removal of the player takes, decided over the list as it stands: its own row,
// and every free row whose profile names it or, not reading, that the list set aside gives it.
// Never a row another player owns or names.
RemovalDecision decide_removal(const FolderTable& table, const ListInput& list, const std::string& name);

}  // namespace zelvo::kandrel
