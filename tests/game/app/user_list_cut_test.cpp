// Every step of a start's and a removal's commit on the disk can be the last, as a kill there would
// make it. After a start cut after any step, the next whole start gives every player the very
// folders (by identity) the whole start gives; a removal cut after any step ends whole (the player
// listed with every folder and file) or not done (unlisted, every folder of its gone). A start
// after a whole one changes nothing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/app/CommitCut.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "platform/system/file.h"
#include "player_folders.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

using CutEntries = std::vector<std::pair<std::string, std::string>>;

// users.id naming each entry's folder, a child of dir.
std::string CutListBytes(const std::string& dir, const CutEntries& entries) {
    // Joining dir here lets one state be built again in a fresh folder: with dir "/t", the entry
    // {"Eve", "02"} is listed at "/t/02". The order of entries is kept and a name may come twice,
    // which several states rely on.
    CutEntries paths;
    for (const auto& [name, child] : entries) paths.emplace_back(name, dir + "/" + child);
    return kandrel::test::PlayerListBytes(paths);
}

// A profile naming the player, and its saved game: the mark of whose the folder is.
void CutPlayerIn(const std::string& dir, const std::string& child, const std::string& name,
                 bool profile_reads = true) {
    kandrel::test::PlayerFolderIn(dir + "/" + child, name);
    // The profile can only be cut once the folder is filled. The saved game stays as it was, so
    // GamesOf still counts the folder as the player's when its profile no longer reads.
    if (!profile_reads) kandrel::test::CutProfileIn(dir + "/" + child);
}

// The target is stored as given. A bare "05" is resolved from the folder holding the link, so it
// means dir/05, while a full path can lead outside dir. The target need not exist, which is how
// the states make links that lead nowhere.
void CutLink(const std::string& dir, const std::string& target, const std::string& child) {
    // ASSERT_EQ needs a function returning void, and a failure leaves only this helper: the rest
    // of the state is still built.
    ASSERT_EQ(::symlink(target.c_str(), (dir + "/" + child).c_str()), 0) << child;
}

// The limit is static and outlives a test. Lifting it in a destructor also covers the way out
// through a failed ASSERT, so a later test does not start with a cut still set.
struct CutRestored {
    ~CutRestored() { CommitCut::limit(std::nullopt); }
};

// The folders of the profiles folder as made, by identity: the child each was made as; a folder
// only links reach, by the first such link.
using Labels = std::map<platform::FileIdentity, std::string>;

// Take the labels after the state is made and before the first start in that folder. Identity
// survives a rename, so a folder made as 007 and respelled 7 is still "007". Labels also make two
// temporary folders comparable, since their identities differ.
Labels LabelsOf(const std::string& dir) {
    Labels labels;
    std::vector<platform::DirEntry> children;
    platform::ListDirectory(dir, children);
    // Real children go first and links second, and emplace keeps the first label for an identity.
    // With 05 and the links 02 and 2.removed to it, the one label is "05"; a folder outside that
    // link 7 reaches becomes "through 7".
    for (const bool links : {false, true}) {
        for (const platform::DirEntry& child : children) {
            platform::FileIdentity identity;
            // Plain files such as users.id and links that lead nowhere get no label.
            if (child.isSymlink == links && platform::IsDirectory(dir + "/" + child.name) &&
                platform::GetFileIdentity(dir + "/" + child.name, identity))
                labels.emplace(identity, links ? "through " + child.name : child.name);
        }
    }
    return labels;
}

// Each folder under the profiles folder (links not followed) holding the player's saved game.
int GamesOf(const std::string& dir, const std::string& name) {
    std::vector<platform::DirEntry> children;
    platform::ListDirectory(dir, children);
    int games = 0;
    for (const platform::DirEntry& child : children) {
        const std::string game = dir + "/" + child.name + "/adventure.game";
        // Leaving links out counts a folder once however many links lead to it, and leaves out
        // folders kept outside dir. The name of the child is not looked at, so a game left in
        // 1.removed counts too.
        if (child.isDirectory && !child.isSymlink && platform::FileExists(game) &&
            ReadFileBytes(game) == name + "'s game")
            ++games;
    }
    return games;
}

// What a whole start gives each player: the folder it was made as, "(made)" for one made since,
// "(none)" for none yet; and the steps it ran.
struct Settled {
    // Keyed by name, so a player listed twice has one line here, that of the last entry, and the
    // order of the list plays no part in a comparison.
    std::map<std::string, std::string> folders;
    int steps = 0;
};

// The labels must be those of this same dir: a folder whose identity they lack is reported as
// "(made)".
Settled WholeStart(const std::string& dir, const Labels& labels) {
    // Setting the limit also starts the count of steps again. Without this a cut from the caller
    // would still hold, and the checks for 0 steps in a second start would see the first one's.
    CommitCut::limit(std::nullopt);
    const UserList list(dir);
    Settled settled;
    settled.steps = CommitCut::steps_run();
    for (const UserEntry& entry : list.entries()) {
        platform::FileIdentity identity;
        std::string& folder = settled.folders[entry.name];
        if (entry.folder.empty()) {
            folder = "(none)";
        } else if (!platform::GetFileIdentity(entry.folder, identity)) {
            // A listed path that reaches nothing is told apart from an entry with no folder yet,
            // so a lost folder shows up in the comparison.
            folder = "(not there)";
        } else {
            const auto label = labels.find(identity);
            // "(made)" carries no number, so a cut start and a whole one may number a new folder
            // differently and still compare equal.
            folder = label == labels.end() ? "(made)" : label->second;
        }
    }
    return settled;
}

// One string for all players, in order of name, such as "Bob 1; Zoe 0; ", so a failed comparison
// prints the whole outcome and not just the first difference.
std::string Described(const std::map<std::string, std::string>& folders) {
    std::string text;
    for (const auto& [name, folder] : folders) text += name + " " + folder + "; ";
    return text;
}

struct CutState {
    const char* trace;
    // A plain function pointer, so the lambdas can capture nothing. It runs once for the whole run
    // and once more for each cut, and has to leave the same layout each time, or the step counts
    // would not match.
    void (*make)(const std::string& dir);
    // Players whose removal is cut too.
    std::vector<std::string> removed;
};

// Both tests go through each row. A name to be removed must be listed after a whole start, though
// no list need name it: in "a list lost", Ann is known only by the profile in folder 4.
const CutState kCutStates[] = {
    {"a folder set aside whose number another player took",
     [](const std::string& dir) {
         // Bob holds number 1, so Eve's folder cannot go back to it. Her profile is cut, which
         // leaves her entry as the only thing tying 1.removed to her.
         CutPlayerIn(dir, "0", "Zoe");
         CutPlayerIn(dir, "1", "Bob");
         CutPlayerIn(dir, "1.removed", "Eve", false);
         WriteFileBytes(dir + "/users.id",
                        CutListBytes(dir, {{"Zoe", "0"}, {"Bob", "1"}, {"Eve", "1.removed"}}));
     },
     {"Eve", "Bob"}},
    {"a link 02 to 05, and 2.removed to 05 unlisted",
     [](const std::string& dir) {
         CutPlayerIn(dir, "0", "Zoe");
         CutPlayerIn(dir, "05", "Eve", false);
         CutLink(dir, "05", "02");
         CutLink(dir, "05", "2.removed");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Zoe", "0"}, {"Eve", "02"}}));
     },
     {"Eve"}},
    {"leading zeros: 007 and 07 beside 7, and 003 alone",
     [](const std::string& dir) {
         // 007, 07 and 7 all spell the number 7, and only one folder can have that name; 003 has
         // its number to itself. Dan's and Cat's profiles do not read, so their entries alone
         // speak for them.
         CutPlayerIn(dir, "007", "Ann");
         CutPlayerIn(dir, "07", "Dan", false);
         CutPlayerIn(dir, "7", "Bob");
         CutPlayerIn(dir, "003", "Cat", false);
         WriteFileBytes(dir + "/users.id",
                        CutListBytes(dir, {{"Ann", "007"}, {"Dan", "07"}, {"Bob", "7"}, {"Cat", "003"}}));
     },
     {"Ann", "Cat", "Dan"}},
    {"a player at a link, and a folder the list set aside gives it",
     [](const std::string& dir) {
         // Eve has two folders, 1 through the link 3 and 2 through the older list only. Both hold
         // her game, so a finished removal must leave neither.
         CutPlayerIn(dir, "0", "Zoe");
         CutPlayerIn(dir, "1", "Eve", false);
         CutLink(dir, "1", "3");
         CutPlayerIn(dir, "2", "Eve", false);
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Zoe", "0"}, {"Eve", "3"}}));
         WriteFileBytes(dir + "/users.id.bad", CutListBytes(dir, {{"Zoe", "0"}, {"Eve", "2"}}));
     },
     {"Eve"}},
    {"a folder whose profile is cut reached by its player and by a link another names first",
     [](const std::string& dir) {
         // Eve's entry comes first and reaches folder 1 through the link, while Bob's names it
         // directly. The cut profile cannot settle which of them owns it.
         CutPlayerIn(dir, "0", "Zoe");
         CutPlayerIn(dir, "1", "Bob", false);
         CutLink(dir, "1", "2");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Eve", "2"}, {"Zoe", "0"}, {"Bob", "1"}}));
     },
     {"Bob", "Eve"}},
    {"a removal cut short, and one finished but for its deletion",
     [](const std::string& dir) {
         // Eve's entry says 1, but on the disk there is only 1.removed; 2.removed is hers by the
         // older list alone. No list names Kim, whose 5.removed is the removal that lacks only its
         // deletion.
         CutPlayerIn(dir, "0", "Zoe");
         CutPlayerIn(dir, "1.removed", "Eve");
         CutPlayerIn(dir, "2.removed", "Eve", false);
         CutPlayerIn(dir, "5.removed", "Kim");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Zoe", "0"}, {"Eve", "1"}}));
         WriteFileBytes(dir + "/users.id.bad", CutListBytes(dir, {{"Zoe", "0"}, {"Eve", "1"}, {"Eve", "2"}}));
     },
     {"Eve", "Zoe"}},
    {"an entry naming a folder set aside whose number is free",
     [](const std::string& dir) {
         // There is no folder 3, so this one can take its number back. It keeps the label
         // "3.removed" after the rename.
         CutPlayerIn(dir, "0", "Zoe");
         CutPlayerIn(dir, "3.removed", "Ann", false);
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Zoe", "0"}, {"Ann", "3.removed"}}));
     },
     {"Ann"}},
    {"a list lost",
     [](const std::string& dir) {
         CutPlayerIn(dir, "0", "Zoe");
         CutPlayerIn(dir, "2", "Cat", false);
         CutPlayerIn(dir, "4", "Ann");
         WriteFileBytes(dir + "/users.id.bad", CutListBytes(dir, {{"Zoe", "0"}, {"Cat", "2"}}));
     },
     {"Cat", "Ann"}},
    {"a damaged list, a link to a number not made yet, and 007 to respell",
     [](const std::string& dir) {
         CutPlayerIn(dir, "0", "Zoe");
         CutLink(dir, "5", "2");
         CutPlayerIn(dir, "007", "Ann");
         CutPlayerIn(dir, "4", "Kim");
         const std::string ids = CutListBytes(dir, {{"Zoe", "0"}, {"Eve", "2"}, {"Ann", "007"}});
         // The entries are well formed; the extra byte after them is the damage.
         WriteFileBytes(dir + "/users.id", ids + "\x01");
     },
     {"Eve", "Ann"}},
    {"a folder two links lead to, one beside a stray spelling its number with zeros",
     [](const std::string& dir) {
         platform::CreateDirectories(dir + "/00");
         CutPlayerIn(dir, "0", "Ann");
         CutLink(dir, "0", "2");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "0"}}));
     },
     {"Ann"}},
    {"a player listed again at a link to its folder, beside its other folder and 007",
     [](const std::string& dir) {
         // The only entry is Ann's, and its link 0 leads into 7, whose profile names Dan. Dan is
         // in no list, yet must be listed after a start, and his removal has to clear both 7 and
         // 2.
         CutPlayerIn(dir, "7", "Dan");
         platform::CreateDirectories(dir + "/00");
         CutLink(dir, "7", "0");
         CutPlayerIn(dir, "2", "Dan");
         CutPlayerIn(dir, "007", "Kim", false);
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "0"}}));
     },
     {"Dan"}},
    {"a player's folder beside a link out to a folder whose profile names it, and a link to that link",
     [](const std::string& dir) {
         // Each make gets its own outside folder, so the link's target differs from run to run
         // while its label does not.
         const std::string outside = MakeTempDir();
         CutPlayerIn(outside, "0", "Ann");
         CutLink(dir, outside + "/0", "4");
         CutLink(dir, "4", "7");
         CutPlayerIn(dir, "0", "Ann");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "0"}, {"Ann", "0"}}));
     },
     {"Ann"}},
    {"a link to a plain file under a removal's name the player's folder takes",
     [](const std::string& dir) {
         CutPlayerIn(dir, "2", "Ann");
         WriteFileBytes(dir + "/2.removed", "2.removed");
         CutPlayerIn(dir, "00", "Kim", false);
         CutPlayerIn(dir, "7", "Eve", false);
         // This link exists but ends at a plain file, so number 1 is taken by something that is no
         // folder.
         CutLink(dir, "2.removed", "1");
         CutPlayerIn(dir, "007", "Ann");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "0"}, {"Ann", "0"}}));
     },
     {"Ann"}},
    {"a player at a link to a link out, beside another folder whose profile names it",
     [](const std::string& dir) {
         const std::string outside = MakeTempDir();
         CutPlayerIn(outside, "0", "Ann");
         CutLink(dir, outside + "/0", "4");
         CutLink(dir, "4", "7");
         CutPlayerIn(dir, "2", "Ann");
         CutPlayerIn(dir, "0", "Bob");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "7"}, {"Bob", "0"}}));
     },
     {"Ann"}},
    {"a player's folder holding another's profile, its number held by 00",
     [](const std::string& dir) {
         CutPlayerIn(dir, "0", "Bob");
         CutPlayerIn(dir, "00", "Kim", false);
         CutPlayerIn(dir, "7", "Dan");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "0"}, {"Dan", "7"}}));
     },
     {"Ann"}},
    {"a list lost beside a link out set aside whose number 05 holds",
     [](const std::string& dir) {
         const std::string outside = MakeTempDir();
         CutPlayerIn(outside, "7", "Kit");
         CutLink(dir, outside + "/7", "5.removed");
         CutPlayerIn(dir, "05", "Kim", false);
         CutPlayerIn(dir, "0", "Ann");
     },
     {"Ann"}},
    {"a player at 00 beside an empty folder 0 the list set aside gives her",
     [](const std::string& dir) {
         CutPlayerIn(dir, "1", "Zoe");
         CutPlayerIn(dir, "00", "Ann");
         platform::CreateDirectories(dir + "/0");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Zoe", "1"}, {"Ann", "00"}}));
         WriteFileBytes(dir + "/users.id.bad", CutListBytes(dir, {{"Ann", "0"}}));
     },
     {"Ann"}},
    {"a set-aside folder only the list set aside gives its player, whose entry reaches nothing, and "
     "another player's entry spelling its number with zeros",
     [](const std::string& dir) {
         // Eve's entry 03 finds only the plain file 3.removed. Zoe's 002 spells number 2, whose
         // one folder is the set-aside one that the older list gives to Eve.
         CutPlayerIn(dir, "2.removed", "Eve", false);
         WriteFileBytes(dir + "/3.removed", "3.removed");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Eve", "03"}, {"Zoe", "002"}}));
         WriteFileBytes(dir + "/users.id.bad", CutListBytes(dir, {{"Eve", "2.removed"}}));
     },
     {"Eve"}},
    {"a folder its player's entry names set aside, whose number the list set aside names for another",
     [](const std::string& dir) {
         // The folder was filled as Eve's but Dan's entry names it, so GamesOf finds no game of
         // Dan's in it and the comparison of folders has to carry this row.
         CutPlayerIn(dir, "1.removed", "Eve", false);
         CutPlayerIn(dir, "4", "Bob");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "3"}, {"Dan", "1.removed"}}));
         WriteFileBytes(dir + "/users.id.bad", CutListBytes(dir, {{"Ann", "1"}, {"Dan", "1.removed"}}));
     },
     {"Dan"}},
    {"a list lost beside a link out, a set-aside link out under its number leading nowhere, and a link "
     "to that",
     [](const std::string& dir) {
         // Outside holds only 2, so 7.removed leads nowhere, and so does the link 2 to it. Ann's
         // folder is reached through 7 alone.
         const std::string outside = MakeTempDir();
         CutPlayerIn(outside, "2", "Ann");
         CutLink(dir, outside + "/2", "7");
         CutLink(dir, outside + "/7", "7.removed");
         CutLink(dir, "7.removed", "2");
     },
     {}},
    {"a list lost beside a link to a missing number whose set-aside spelling leads to a folder, itself "
     "set aside as a link leading nowhere",
     [](const std::string& dir) {
         // Link 000 leads to 1, which is missing, but 1.removed leads on to Ann's folder 0. That
         // folder's own set-aside name, 0.removed, leads to a missing 005.
         CutLink(dir, dir + "/005", "0.removed");
         CutLink(dir, dir + "/0", "1.removed");
         CutPlayerIn(dir, "0", "Ann");
         CutLink(dir, dir + "/1", "000");
     },
     {"Ann"}},
    {"a set-aside folder whose profile names a listed player beside 001, which her entry reaches by the "
     "number",
     [](const std::string& dir) {
         CutPlayerIn(dir, "001", "Zoe");
         CutPlayerIn(dir, "1.removed", "Zoe");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Zoe", "01"}, {"Ann", "0"}}));
     },
     {"Ann"}},
    {"a player at a link to its folder and at the folder, which the list set aside gives another",
     [](const std::string& dir) {
         CutPlayerIn(dir, "0", "Ann", false);
         CutLink(dir, "0", "9");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "9"}, {"Ann", "0"}}));
         WriteFileBytes(dir + "/users.id.bad", CutListBytes(dir, {{"Bob", "0"}}));
     },
     {"Ann"}},
    {"a removal cut beside 000, which another player's entry reaches by the number alone",
     [](const std::string& dir) {
         // No child is named 00: Dan's entry reaches 000 only because both spell number 0. That is
         // also the number Ann's 0.removed would go back to.
         CutPlayerIn(dir, "000", "Dan");
         CutPlayerIn(dir, "0.removed", "Ann", false);
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Dan", "00"}, {"Ann", "0"}}));
     },
     {"Ann", "Dan"}},
    {"a set-aside folder the list set aside names for a listed player, and a list to write again",
     [](const std::string& dir) {
         CutPlayerIn(dir, "3", "Zoe");
         CutPlayerIn(dir, "2", "Ann");
         CutPlayerIn(dir, "2.removed", "Zoe", false);
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Zoe", "3"}, {"Ann", "2"}, {"Ann", "2"}}));
         WriteFileBytes(dir + "/users.id.bad", CutListBytes(dir, {{"Zoe", "2.removed"}}));
     },
     {"Zoe"}},
    {"two links to a number not made, one through the other",
     [](const std::string& dir) {
         // Both entries end at the missing number 1, Bob's through link 0. No folder exists yet,
         // so the labels are empty and no player can be reported at a labelled folder.
         CutLink(dir, "1", "0");
         CutLink(dir, "0", "01");
         WriteFileBytes(dir + "/users.id", CutListBytes(dir, {{"Ann", "1"}, {"Bob", "0"}}));
     },
     {"Ann"}},
};

TEST(UserListCut, AStartCutAfterAnyStepEndsAsTheWholeStart) {
    const CutRestored restored;
    for (const CutState& state : kCutStates) {
        SCOPED_TRACE(state.trace);
        const std::string whole_dir = MakeTempDir();
        state.make(whole_dir);
        const Labels whole_labels = LabelsOf(whole_dir);
        const Settled whole = WholeStart(whole_dir, whole_labels);
        EXPECT_EQ(WholeStart(whole_dir, whole_labels).steps, 0) << "a second start changes something";
        // The limit stays below the full count, so each run is really cut: with 3 steps the cuts
        // come after 0, 1 and 2.
        for (int k = 0; k < whole.steps; ++k) {
            SCOPED_TRACE("cut after " + std::to_string(k) + " of " + std::to_string(whole.steps) + " steps");
            // A fresh folder for each cut, since the run before has already changed its own. The
            // labels are taken again because the identities are new.
            const std::string dir = MakeTempDir();
            state.make(dir);
            const Labels labels = LabelsOf(dir);
            CommitCut::limit(k);
            { const UserList cut(dir); }
            // Ask this before WholeStart, which lifts the limit.
            EXPECT_TRUE(CommitCut::cut());
            const Settled after = WholeStart(dir, labels);
            EXPECT_EQ(Described(after.folders), Described(whole.folders));
            EXPECT_EQ(WholeStart(dir, labels).steps, 0) << "a second start changes something";
        }
    }
}

TEST(UserListCut, ARemovalCutAfterAnyStepIsWholeOrNotDone) {
    const CutRestored restored;
    for (const CutState& state : kCutStates) {
        for (const std::string& name : state.removed) {
            SCOPED_TRACE(std::string(state.trace) + ": " + name + " removed");
            const std::string whole_dir = MakeTempDir();
            state.make(whole_dir);
            const Labels whole_labels = LabelsOf(whole_dir);
            // Settling the folder first means the steps counted below are the removal's alone and
            // not repairs made by a start.
            const Settled before = WholeStart(whole_dir, whole_labels);
            ASSERT_EQ(before.folders.count(name), 1u);
            const int games = GamesOf(whole_dir, name);
            bool removed = false;
            {
                UserList list(whole_dir);
                // Set after the list is built, so the count starts at the removal.
                CommitCut::limit(std::nullopt);
                removed = list.remove_user(name);
            }
            const int steps = CommitCut::steps_run();
            const Settled after = WholeStart(whole_dir, whole_labels);
            // A refusal is accepted too, as when Bob's folder 1 would be set aside under the
            // 1.removed that is Eve's. The player must then still be listed with as many games as
            // before.
            EXPECT_EQ(after.folders.count(name), removed ? 0u : 1u);
            EXPECT_EQ(GamesOf(whole_dir, name), removed ? 0 : games);
            for (int k = 0; k < steps; ++k) {
                SCOPED_TRACE("cut after " + std::to_string(k) + " of " + std::to_string(steps) + " steps");
                const std::string dir = MakeTempDir();
                state.make(dir);
                const Labels labels = LabelsOf(dir);
                // Brings this copy to the same settled state as the whole run, so that the step
                // numbers line up.
                WholeStart(dir, labels);
                {
                    UserList list(dir);
                    // Set only once the list is built: the start runs whole and the cut falls
                    // inside the removal.
                    CommitCut::limit(k);
                    // A cut removal reports false even at a step after which the next start finds
                    // the player gone.
                    EXPECT_FALSE(list.remove_user(name));
                    EXPECT_TRUE(CommitCut::cut());
                }
                const Settled cut = WholeStart(dir, labels);
                // Either outcome is accepted at each cut, but nothing between them: all folders
                // and games as before, or the name unlisted, no game of its left, and the other
                // players just as after the whole removal.
                if (cut.folders.count(name) != 0) {
                    EXPECT_EQ(Described(cut.folders), Described(before.folders)) << "not whole";
                    EXPECT_EQ(GamesOf(dir, name), games) << name << " is listed without every game";
                } else {
                    EXPECT_EQ(Described(cut.folders), Described(after.folders));
                    EXPECT_EQ(GamesOf(dir, name), 0) << name << " is gone but a folder of its stays";
                }
                EXPECT_EQ(WholeStart(dir, labels).steps, 0) << "a second start changes something";
            }
        }
    }
}

}  // namespace
