#pragma once
#include <string>
#include <vector>

#include "game/app/ProfileFolders.h"
#include "game/app/UserEntry.h"

namespace zelvo::kandrel {

struct ReconciledEntries {
    // One entry a name, in the order the names were first read; an entry left without a folder
    // has an empty one and gets a fresh folder when it is loaded.
    std::vector<UserEntry> entries;
    // A name or a folder was decided otherwise than the entries read said.
    bool changed = false;
};

// Decides which folder each player of the entries read owns, by one rule:
// - entries of one name are one player, its candidates the folders they name, in order;
// - a folder that one player alone names and that is there is that player's: the list is
//   trusted where it is plain;
// - otherwise a player owns the first of its candidates whose profile holds its name, else the
//   lowest folder no one owns whose profile holds its name, else the first of its candidates no
//   one owns, not held by a plain file, whose profile names no one else (one that does not read
//   cannot tell, and goes to the first player naming it);
// - a player left without a folder stays listed: no player a list names is dropped;
// - numbers that are one folder on the disk (a link to a numbered folder) are one folder: named by
//   either, owned by one player, its profile the numbered folder's.
// Owned folders are written as children of the profiles folder.
ReconciledEntries reconcile_entries(const std::vector<UserEntry>& read, ProfileFolders& folders);

}  // namespace zelvo::kandrel
