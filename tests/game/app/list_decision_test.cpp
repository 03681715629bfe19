// The player list's decision over a table of folders built in memory: who owns which folder, what
// is renamed, made, listed again and finished, and what a removal takes. No disk.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/app/FolderTable.h"
#include "game/app/ListDecision.h"
#include "game/app/SavedFile.h"
#include "game/app/UserEntry.h"

namespace {

using namespace zelvo::kandrel;

// The table is rooted here while the entries InputOf makes name folders under /old, so a case
// passes only if the decision goes by the last part of an entry's folder and writes its answer
// below this one: "/old/0" is read and "/p/0" comes out.
constexpr const char* kProfiles = "/p";
// A row's landing: the folder is there.
constexpr int64_t kThere = -2;
// A link whose target is missing and out of the profiles folder.
constexpr int64_t kMissingOut = -1;

// A folder: its children's names ("2>" is a link named 2, "2>05" one leading to 05, "2>/" one leading out
// of the profiles folder), its profile's name ("" when it does not read), whether only links leading out
// reach it, and where a missing target would be.
constexpr const char* kLinkOut = "/";
// A rename done once the list is written.
constexpr const char* kAfterTheList = " after the list";

// One row stands for one real folder together with the names by which it is reached, so two
// entries naming different children can still claim the same row: with names 0 and "2>", an entry
// for 0 and one for 2 are rivals. A row's place in the case's list is the index that
// DecisionOwner::row refers to.
struct DecisionRow {
    // Spelling matters as well as number: 0, 00 and 000 are different children of one number. An
    // entry for 0 can reach a folder named only 00, and the player given it is then written under
    // 00, the name the folder has.
    std::vector<std::string> names;
    // A name that reads is not always usable. In the repaired list, folder 4 with a name of 300
    // bytes is not listed again, just like folder 3 whose profile does not read.
    std::string profile;
    // Decides how far an entry alone is believed. With "2>" leading out and a profile naming Zoe,
    // Eve keeps the folder when hers is the one entry for 2, but once Zoe's entry names 2 as well
    // the profile decides and Eve gets none, in whichever order the two are listed.
    bool outside = false;
    // Either kThere, or for a missing folder the number a link waits for: 5 says that the link
    // leads to child 5, which the decision may then ask to make. kMissingOut gives no number, so
    // nothing can be made for it.
    int64_t landing = kThere;
};

// An entry as read: the name and its folder's last part (the folder is that child of /old).
using ReadEntry = std::pair<std::string, std::string>;

// What one entry of the decision must look like. Folder and row vary apart: {"Eve", "3", -1} keeps
// the number 3 with no folder there yet, {"Eve", "", -1} stays listed with nothing, and {"Eve",
// "0", 0} answers an entry read as 3, rewritten to name the folder that is made at the end of a
// chain of links.
struct DecisionOwner {
    std::string name;
    std::string folder;  // the child of the profiles folder written for it, "" for none
    int row;             // the table's row, -1 for none
};

// Turns the short spelling of a case into a table name. "2>05" becomes child 2, a link leading to
// 05; "2>" becomes link 2 with no target given, and "007" a plain child.
FolderTable::Name NameOf(const std::string& spec) {
    const size_t arrow = spec.find('>');
    const bool link = arrow != std::string::npos;
    FolderTable::Name name;
    const std::string child = spec.substr(0, arrow);
    // A misspelled case is reported with its text, but the helper goes on. ASSERT_TRUE cannot
    // stand here, since it returns without a value and this function has to return a name.
    EXPECT_TRUE(FolderTable::parse(child, name)) << child;
    name.link = link;
    if (link) name.leads_to = spec.substr(arrow + 1);
    return name;
}

// The table as a start builds it: the profiles of the rows the decision asks for only.
FolderTable DecisionTable(const std::vector<DecisionRow>& rows, const std::vector<std::string>& files,
                          const ListInput& list) {
    // Builds the whole table anew, with the profiles of the given row indexes alone. It runs
    // twice: first with none, to learn from profiles_needed which ones matter for this list, then
    // with those. A decision that relied on a profile it had not asked for would go without it,
    // which lets a case show the gap.
    const auto build = [&](const std::set<int>& read) {
        FolderTable table(kProfiles);
        for (const std::string& file : files) table.add_file(NameOf(file));
        for (const DecisionRow& spec : rows) {
            FolderTable::Row row;
            for (const std::string& name : spec.names) {
                row.names.push_back(NameOf(name));
                // A link reaching a folder out of the profiles folder is that folder's name here.
                row.names.back().via_child = row.names.back().link && !spec.outside;
                // "2>/": a link out in a row another name of which is inside.
                if (row.names.back().leads_to == kLinkOut) {
                    // The slash is a mark for this helper and no child's name, so it must not
                    // reach the table as a target. via_child is taken back because it was just set
                    // for a link in a row that is not outside as a whole: in
                    // {"0>2147483647.removed", "2147483647.removed>/"} the first link passes
                    // through a child and the second does not.
                    row.names.back().leads_to.clear();
                    row.names.back().via_child = false;
                }
            }
            row.outside = spec.outside;
            // The marker -2 stays within the tests. A folder that is there goes in with landing
            // -1, and a missing one out of the profiles folder has -1 as well, so exists is what
            // tells the two apart.
            row.exists = spec.landing == kThere;
            row.landing = spec.landing == kThere ? -1 : spec.landing;
            // Taken before add_row, the row count is the index this row is about to get, the same
            // index profiles_needed answers with. Counted after the row was added, it would be one
            // too high and profiles would land on the wrong rows.
            if (read.count(static_cast<int>(table.rows().size())) != 0) row.profile = spec.profile;
            table.add_row(row);
        }
        return table;
    };
    const std::vector<int> needed = profiles_needed(build({}), list);
    return build(std::set<int>(needed.begin(), needed.end()));
}

// The list set aside's entries as (child, name), in its order.
using Hints = std::vector<std::pair<std::string, std::string>>;

// Makes the list as a start would hand it to the decision. The third field of an entry stays
// empty, so there is just the name and the folder to go by; how and next are passed on unchanged.
ListInput InputOf(const std::vector<ReadEntry>& entries, StoredRead how, int32_t next, const Hints& hints) {
    ListInput list;
    // The last part is appended unchecked, which lets cases hand over what is no player folder:
    // "letters" gives /old/letters, and an empty one gives /old/ with no child at all.
    for (const auto& [name, folder] : entries) list.entries.push_back(UserEntry{name, "/old/" + folder, ""});
    list.how = how;
    list.next = next;
    // Names for the same child gather in the order given: {"2", "Ann"} and {"2", "Lee"} leave Ann
    // before Lee under 2. The child is used as spelled, so a hint for 00 is not filed under 0.
    for (const auto& [child, name] : hints) list.hints[child].push_back(name);
    return list;
}

// Cuts "/p/7" down to 7 for comparing with a case. A folder elsewhere comes back whole, so an
// entry wrongly left at /old/7 shows up as that path in the failure instead of passing for 7. An
// empty folder stays empty.
std::string ChildOf(const std::string& folder) {
    const std::string prefix = std::string(kProfiles) + "/";
    return folder.rfind(prefix, 0) == 0 ? folder.substr(prefix.size()) : folder;
}

// The members are filled by position, so a new one belongs at the end with a default, or the
// values of the existing cases would shift. Everything from renames on is optional, and the
// defaults describe the quiet case: a list read whole that needs no rename, no new folder and no
// writing.
struct DecisionCase {
    const char* trace;
    std::vector<DecisionRow> rows;
    std::vector<ReadEntry> entries;
    // The players, then the rows listed again.
    std::vector<DecisionOwner> owners;
    // Compared in order, since one rename can free the way for the next. With 7.removed in a later
    // row than 007.removed and the link 02.removed leading to 007, the expected order is 7, then
    // 007, then 02. The mark for after the list matters too: Dan's entry reads 1.removed and the
    // list set aside names 1 for Ann, so 1.removed goes back to 1 once Dan's new entry for 1 has
    // been written.
    std::vector<std::string> renames = {};  // "from>to", kAfterTheList added for one after the list
    // Numbers of the folders to create, one for each folder and not for each link. Links 5 and 7
    // both waiting for 6 form one row with landing 6: Eve, listed first, keeps 5, Bob is left with
    // none, and the answer is a single 6.
    std::vector<int64_t> makes = {};
    // Set-aside children that can go because nobody keeps them. Just the set-aside name is given:
    // for 2.removed with a link 0 to it and a link 3 to 0, none of them named by an entry, the
    // answer is 2.removed and the two links are not mentioned.
    std::vector<std::string> finished = {};
    // Whether the list has to be written again. Undoing a cut removal can rename folders and still
    // leave this false, because Eve's entry for 1 is right again once 1.removed is back at 1. It
    // is true when an entry changes its folder, loses a player folder it named, or is dropped as a
    // second one of the same player. An entry for "letters" that comes out with no folder does not
    // set it on its own.
    bool write = false;
    // Decides what silence in the list means. With Zoe listed at 0 and 1.removed holding Eve's
    // profile, a list read whole is taken to say that Eve was removed, so 1.removed is finished.
    // After a damaged read her entry may just be lost, so Eve is listed again and 1.removed goes
    // back to 1.
    StoredRead how = StoredRead::kRead;
    // Used where a profile does not tell whose the folder is. Bob and Ann both have entries for 0,
    // the one folder is 00 with an unreadable profile, and {"00", "Ann"} settles it: Ann is
    // written at 00 and Bob gets none. A hint is weaker without an entry: with {"0", "Bob"} and
    // Bob's entry naming "letters", the folder 0 that is there is not given to him.
    Hints hints = {};
    // Plain files in the profiles folder. They take a number out of use: with a file 1 and no
    // folders, Bob's entry for 1 yields none, while Eve's entry for 3, which nothing holds, stays
    // hers although no folder is there.
    std::vector<std::string> files = {};
    int32_t next = 10;
};

// To read one case: in the third, row 0 is reached by 0 and by link 2, Eve's entry names 0 and
// Zoe's names 2, so both claim one folder. Its profile names Zoe, so she keeps it under 2, as her
// entry spells it, and Eve comes out with an empty folder and row -1. Nothing moves on disk, which
// leaves renames, makes and finished empty, but Eve's entry has changed, so write is true. Empty
// braces in the middle of a case hold a member's place for a later one.
const DecisionCase kDecisionCases[] = {
    {"a plain list",
     {{{"0"}, "Zoe"}, {{"1"}, "Bob"}},
     {{"Zoe", "0"}, {"Bob", "1"}},
     {{"Zoe", "0", 0}, {"Bob", "1", 1}}},
    {"a plain folder whose profile names another is its player's",
     {{{"0"}, "Bob"}},
     {{"Ann", "0"}},
     {{"Ann", "0", 0}}},
    {"claims count players by row: a link to 0 is 0 (Eve 0, Zoe 2 -> 0 whose profile names Zoe)",
     {{{"0", "2>"}, "Zoe"}},
     {{"Eve", "0"}, {"Zoe", "2"}},
     {{"Eve", "", -1}, {"Zoe", "2", 0}},
     {},
     {},
     {},
     true},
    {"a link out two entries name goes by its profile, Eve first",
     {{{"2>"}, "Zoe", true}, {{"1"}, "Bob"}},
     {{"Eve", "2"}, {"Zoe", "2"}, {"Bob", "1"}},
     {{"Eve", "", -1}, {"Zoe", "2", 0}, {"Bob", "1", 1}},
     {},
     {},
     {},
     true},
    {"a link out two entries name goes by its profile, Zoe first",
     {{{"2>"}, "Zoe", true}, {{"1"}, "Bob"}},
     {{"Zoe", "2"}, {"Eve", "2"}, {"Bob", "1"}},
     {{"Zoe", "2", 0}, {"Eve", "", -1}, {"Bob", "1", 1}},
     {},
     {},
     {},
     true},
    {"a link out one entry alone names is that player's folder kept elsewhere",
     {{{"2>"}, "Zoe", true}},
     {{"Eve", "2"}},
     {{"Eve", "2", 0}}},
    {"a link to a number not made yet: the folder it leads to is made",
     {{{"2>"}, "", false, 5}},
     {{"Eve", "2"}},
     {{"Eve", "2", 0}},
     {},
     {5}},
    {"links 5 -> 6 and 7 -> 6, 6 not made: one folder, Eve's; Bob does not share it",
     {{{"5>", "7>"}, "", false, 6}},
     {{"Eve", "5"}, {"Bob", "7"}},
     {{"Eve", "5", 0}, {"Bob", "", -1}},
     {},
     {6},
     {},
     true},
    {"a missing link out leads nowhere a folder is made",
     {{{"2>"}, "", true, kMissingOut}},
     {{"Eve", "2"}},
     {{"Eve", "", -1}},
     {},
     {},
     {},
     true},
    {"an entry naming a set-aside folder whose profile does not read follows it back",
     {{{"0"}, "Zoe"}, {{"3.removed"}, ""}},
     {{"Zoe", "0"}, {"Ann", "3.removed"}},
     {{"Zoe", "0", 0}, {"Ann", "3", 1}},
     {"3.removed>3"},
     {},
     {},
     true},
    {"007 whose profile is cut keeps its spelling: a rename would change who names it by its own name",
     {{{"007"}, ""}},
     {{"Ann", "007"}},
     {{"Ann", "007", 0}}},
    {"00 that two entries reach by its number is not respelled, now or at the next start",
     {{{"00"}, "Bob"}},
     {{"Ann", "0"}, {"Bob", "0"}},
     {{"Ann", "", -1}, {"Bob", "00", 0}},
     {},
     {},
     {},
     true},
    {"a folder whose profile is cut that one entry alone names by its name is that player's, before "
     "another whose profile names it; never the one reaching it by a number otherwise spelled",
     {{{"7"}, ""}, {{"0"}, "Bob"}},
     {{"Ann", "007"}, {"Bob", "7"}},
     {{"Ann", "", -1}, {"Bob", "7", 0}},
     {},
     {},
     {},
     true},
    {"a folder whose profile is cut reached by two players by its number is the one's the list set "
     "aside gives it",
     {{{"00"}, ""}},
     {{"Bob", "0"}, {"Ann", "0"}},
     {{"Bob", "", -1}, {"Ann", "00", 0}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"00", "Ann"}}},
    {"the top number spelled with leading zeros is a player folder too",
     {{{"002147483647"}, ""}},
     {{"Ann", "002147483647"}},
     {{"Ann", "002147483647", 0}}},
    {"a set-aside link is not put back where another link leads: it would close a loop",
     {{{"0"}, "Ann"}, {{"1>4", "4.removed>1"}, "", false, 4}},
     {{"Bob", "1"}, {"Eve", "4.removed"}, {"Zoe", "0"}},
     {{"Bob", "1", 1}, {"Eve", "", -1}, {"Zoe", "0", 0}},
     {},
     {4},
     {},
     true},
    {"a set-aside folder a link leads to by that name is not put back",
     {{{"2.removed", "0>2.removed"}, ""}},
     {{"Ann", "0"}},
     {{"Ann", "0", 0}}},
    {"007 whose profile is cut, renamed to 7 by an earlier start before the list was written",
     {{{"7"}, ""}},
     {{"Ann", "007"}},
     {{"Ann", "7", 0}},
     {},
     {},
     {},
     true},
    {"007 while Bob holds 7: Ann keeps it under the name her entry gives",
     {{{"007"}, "Ann"}, {{"7"}, "Bob"}},
     {{"Ann", "007"}, {"Bob", "7"}},
     {{"Ann", "007", 0}, {"Bob", "7", 1}}},
    {"007 and 07, whose profiles are cut: each keeps its own, neither respelled",
     {{{"007"}, ""}, {{"07"}, ""}},
     {{"Ann", "007"}, {"Dan", "07"}},
     {{"Ann", "007", 0}, {"Dan", "07", 1}}},
    {"007 while a plain file holds 7",
     {{{"007"}, ""}},
     {{"Ann", "007"}},
     {{"Ann", "007", 0}},
     {},
     {},
     {},
     false,
     StoredRead::kRead,
     {},
     {"7"}},
    {"07 whose number another entry names is not respelled: that entry would then name it itself",
     {{{"07"}, ""}},
     {{"Dan", "7"}, {"Ann", "07"}},
     {{"Dan", "", -1}, {"Ann", "07", 0}},
     {},
     {},
     {},
     true},
    {"04 beside a link 01 to a missing 4 stays Eve's",
     {{{"01>"}, "", false, 4}, {{"04"}, ""}},
     {{"Eve", "04"}},
     {{"Eve", "04", 1}}},
    {"a link 02 to 05: neither renamed, Eve keeps the name her entry gives",
     {{{"05", "02>"}, ""}},
     {{"Eve", "02"}},
     {{"Eve", "02", 0}}},
    {"a set-aside folder an entry names while its number is another's stays under its name",
     {{{"0"}, "Zoe"}, {{"1"}, "Bob"}, {{"1.removed"}, ""}},
     {{"Zoe", "0"}, {"Bob", "1"}, {"Eve", "1.removed"}},
     {{"Zoe", "0", 0}, {"Bob", "1", 1}, {"Eve", "1.removed", 2}}},
    {"an entry naming N.removed reaches N once it is put back",
     {{{"0"}, "Zoe"}, {{"3"}, ""}},
     {{"Zoe", "0"}, {"Ann", "3.removed"}},
     {{"Zoe", "0", 0}, {"Ann", "3", 1}},
     {},
     {},
     {},
     true},
    {"a folder whose profile is cut is the player's naming it, not one reaching it by a link",
     {{{"0"}, "Zoe"}, {{"1", "2>"}, ""}},
     {{"Eve", "2"}, {"Zoe", "0"}, {"Bob", "1"}},
     {{"Eve", "", -1}, {"Zoe", "0", 0}, {"Bob", "1", 1}},
     {},
     {},
     {},
     true},
    {"nor by a set-aside link",
     {{{"0"}, "Zoe"}, {{"1", "4.removed>"}, ""}},
     {{"Eve", "4.removed"}, {"Zoe", "0"}, {"Bob", "1"}},
     {{"Eve", "", -1}, {"Zoe", "0", 0}, {"Bob", "1", 1}},
     {"4.removed>4"},
     {},
     {},
     true},
    {"a removal cut before the list: a folder the list set aside gives the player comes back too",
     {{{"0"}, "Zoe"}, {{"1.removed"}, "Eve"}, {{"2.removed"}, ""}},
     {{"Zoe", "0"}, {"Eve", "1"}},
     {{"Zoe", "0", 0}, {"Eve", "1", 1}},
     {"1.removed>1", "2.removed>2"},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"1", "Eve"}, {"2", "Eve"}}},
    {"a removal killed before the list was written: the player's folders come back",
     {{{"1.removed"}, "Eve"}, {{"2.removed"}, "Eve"}, {{"0"}, "Zoe"}},
     {{"Zoe", "0"}, {"Eve", "1"}},
     {{"Zoe", "0", 2}, {"Eve", "1", 0}},
     {"1.removed>1", "2.removed>2"}},
    {"a removal no one claims is finished when the list read whole",
     {{{"0"}, "Zoe"}, {{"1.removed"}, "Eve"}},
     {{"Zoe", "0"}},
     {{"Zoe", "0", 0}},
     {},
     {},
     {"1.removed"}},
    {"a damaged list may have lost its entry: one whose profile tells whose it is is listed again",
     {{{"0"}, "Zoe"}, {{"1.removed"}, "Eve"}, {{"2.removed"}, ""}},
     {{"Zoe", "0"}},
     {{"Zoe", "0", 0}, {"Eve", "1", 1}},
     {"1.removed>1"},
     {},
     {"2.removed"},
     true,
     StoredRead::kDamaged},
    {"a lost list: a set-aside folder whose number is another's is listed under its set-aside name",
     {{{"1.removed"}, "Eve"}, {{"1"}, "Zoe"}},
     {},
     {{"Eve", "1.removed", 0}, {"Zoe", "1", 1}},
     {},
     {},
     {},
     true,
     StoredRead::kMissing},
    {"a lost list: a folder listed again is put back as an owned one is, so the next start keeps it",
     {{{"5.removed", "0>5"}, "Zoe"}},
     {},
     {{"Zoe", "0", 0}},
     {"5.removed>5"},
     {},
     {},
     true,
     StoredRead::kMissing},
    {"an entry naming a set-aside name of a folder whose profile names another is not given it",
     {{{"1"}, "Eve"}},
     {{"Zoe", "1.removed"}},
     {{"Zoe", "", -1}, {"Eve", "1", 0}},
     {},
     {},
     {},
     true},
    {"a folder named twice goes to the player its profile names; the other finds its own",
     {{{"0"}, "Zoe"}, {{"1"}, ""}, {{"2"}, "Eve"}},
     {{"Zoe", "0"}, {"Eve", "1"}, {"Bob", "1"}},
     {{"Zoe", "0", 0}, {"Eve", "2", 2}, {"Bob", "1", 1}},
     {},
     {},
     {},
     true},
    {"a number nothing holds stays the player's; one a file holds is none",
     {},
     {{"Eve", "3"}, {"Bob", "1"}},
     {{"Eve", "3", -1}, {"Bob", "", -1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {},
     {"1"}},
    {"a repaired list takes the free folders whose profiles name no listed player",
     {{{"0"}, "Zoe"}, {{"1"}, "Kim"}, {{"2"}, "Zoe"}, {{"3"}, ""}, {{"4"}, std::string(300, 'n')}},
     {{"Zoe", "0"}},
     {{"Zoe", "0", 0}, {"Kim", "1", 1}},
     {},
     {},
     {},
     true,
     StoredRead::kDamaged},
    {"a lost list: the list set aside names the folders whose profile does not read",
     {{{"0"}, "Zoe"}, {{"2"}, ""}, {{"3"}, ""}},
     {},
     {{"Zoe", "0", 0}, {"Cat", "2", 1}},
     {},
     {},
     {},
     true,
     StoredRead::kMissing,
     {{"2", "Cat"}, {"0", "Ann"}}},
    {"a player's first entry naming alone a folder whose profile does not read keeps it beside one naming it",
     {{{"1.removed"}, ""}, {{"4"}, "Bob"}, {{"0"}, "Ann"}},
     {{"Ann", "1.removed"}, {"Ann", "0"}},
     {{"Ann", "1", 0}, {"Bob", "4", 1}},
     {"1.removed>1"},
     {},
     {},
     true},
    {"an entry naming a folder's set-aside spelling yields to one naming it as it is, listed after it",
     {{{"0"}, ""}},
     {{"Eve", "0.removed"}, {"Ann", "0"}},
     {{"Eve", "", -1}, {"Ann", "0", 0}},
     {},
     {},
     {},
     true},
    {"and so does one naming a link's set-aside spelling, where the folder's profile does not read",
     {{{"1", "0>1"}, ""}},
     {{"Bob", "0.removed"}, {"Dan", "0"}},
     {{"Bob", "", -1}, {"Dan", "0", 0}},
     {},
     {},
     {},
     true},
    {"and so does one the list set aside names the link as it is for",
     {{{"1", "2>1"}, ""}},
     {{"Ann", "2.removed"}},
     {{"Ann", "", -1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"2", "Bob"}}},
    {"a set-aside folder the list set aside names by its set-aside name is given to its player, who "
     "holds only a number still to be made",
     {{{"1"}, "Bob"}, {{"1.removed"}, ""}},
     {{"Ann", "0"}, {"Bob", "1"}},
     {{"Ann", "1.removed", 1}, {"Bob", "1", 0}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"1.removed", "Ann"}}},
    {"and put back only once the list naming it for its player is written: no entry read follows "
     "the rename",
     {{{"2.removed"}, ""}},
     {{"Eve", "5"}, {"Zoe", "002"}},
     {{"Eve", "2", 0}, {"Zoe", "", -1}},
     {std::string("2.removed>2") + kAfterTheList},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"2.removed", "Eve"}}},
    {"a set-aside folder stays with the player listed at its link, where the list set aside names "
     "it for that player as well as for one no longer reaching it",
     {{{"0.removed", "1>0.removed"}, ""}},
     {{"Dan", "1"}, {"Ann", ""}},
     {{"Dan", "1", 0}, {"Ann", "", -1}},
     {},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"00", "Dan"}, {"0.removed", "Dan"}, {"0", "Ann"}}},
    {"and so it does once that one is no longer listed",
     {{{"0.removed", "1>0.removed"}, ""}},
     {{"Dan", "1"}},
     {{"Dan", "1", 0}},
     {},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"00", "Dan"}, {"0.removed", "Dan"}, {"0", "Ann"}}},
    {"a set-aside folder a player's own later entry names is given to it over a number still to be "
     "made that its first entry names",
     {{{"1"}, "Bob"}, {{"1.removed"}, ""}},
     {{"Ann", "0"}, {"Ann", "1.removed"}, {"Bob", "1"}},
     {{"Ann", "1.removed", 1}, {"Bob", "1", 0}},
     {},
     {},
     {},
     true},
    {"a removal cut after setting aside a link to the folder's set-aside name is undone: that link, "
     "set aside too, does not keep the folder from going back",
     {{{"7.removed", "02.removed>7.removed", "3.removed>02", "0.removed>7"}, ""}, {{"007.removed"}, ""}},
     {{"Ann", "0"}},
     {{"Ann", "0", 0}},
     {"7.removed>7", "0.removed>0", "007.removed>007"},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"007", "Ann"}}},
    {"a folder made for a link stays with the player reaching it through the link where the list set "
     "aside names that link for two players, the folder itself for the other",
     {{{"0", "2>0"}, ""}, {{"5"}, "Ann"}},
     {{"Lee", "2"}, {"Ann", "5"}},
     {{"Lee", "2", 0}, {"Ann", "5", 1}},
     {},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"2", "Ann"}, {"2", "Lee"}, {"0", "Ann"}}},
    {"a folder set aside stays set aside under a set-aside link to its set-aside name that an entry "
     "goes through, and the link goes back",
     {{{"7.removed", "0.removed>7.removed"}, ""}},
     {{"Bob", "0"}, {"Bob", "1"}},
     {{"Bob", "0", 0}},
     {"0.removed>0"},
     {},
     {},
     true},
    {"a player naming its folder by the set-aside name it keeps is listed there, not at a link to "
     "that name",
     {{{"1.removed", "5>1.removed"}, ""}},
     {{"Kit", "1.removed"}},
     {{"Kit", "1.removed", 0}},
     {},
     {},
     {},
     false,
     StoredRead::kRead,
     {},
     {"1"}},
    {"a set-aside link is put back over a number spelled with zeros that only an entry of a player "
     "given another folder reaches",
     {{{"002147483647"}, "Dan"}, {{"0", "2147483647.removed>0"}, "Ann"}},
     {{"Ann", "0"}, {"Ann", "02147483647"}},
     {{"Ann", "0", 1}},
     {"2147483647.removed>2147483647"},
     {},
     {},
     true,
     StoredRead::kDamaged},
    {"a set-aside folder whose profile does not read is finished where an entry reaches it only by its "
     "number otherwise spelled, and its player is given another folder",
     {{{"3"}, "Bob"}, {{"2.removed"}, ""}},
     {{"Bob", "002"}},
     {{"Bob", "3", 0}},
     {},
     {},
     {"2.removed"},
     true},
    {"a link out set aside stays set aside under a chain of links to its set-aside name that an entry "
     "goes through",
     {{{"3>2147483647.removed", "005>3", "2.removed>/", "2147483647.removed>2.removed"}, ""}},
     {{"Dan", "3"}},
     {{"Dan", "3", 0}}},
    {"but not where it is a link and another entry of the player names the folder",
     {{{"0", "4.removed>0"}, ""}, {{"4"}, "Eve"}},
     {{"Eve", "4"}, {"Ann", "4.removed"}, {"Ann", "0"}},
     {{"Eve", "4", 1}, {"Ann", "0", 0}},
     {},
     {},
     {},
     true},
    {"a link out set aside stays set aside under a link to its set-aside name that an entry goes "
     "through: put back, a kill before the list is written would leave that entry reaching nothing",
     {{{"0>2147483647.removed", "2147483647.removed>/"}, "Ann"}, {{"007"}, "Ann"}},
     {{"Ann", "0"}},
     {{"Ann", "0", 0}}},
    {"a set-aside folder the list set aside names under the name before the removal is not given to "
     "that player, who holds only a number still to be made: the removal took it from another",
     {{{"0.removed"}, ""}},
     {{"Eve", "1"}},
     {{"Eve", "1", -1}},
     {"0.removed>0"},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"0", "Eve"}}},
    {"but given to that player where its number is held otherwise: kept set aside for no one, it would be "
     "finished once the list is rewritten",
     {{{"3.removed"}, ""}, {{"03"}, "Bob"}},
     {{"Ann", "5"}, {"Bob", "003"}},
     {{"Ann", "3.removed", 0}, {"Bob", "03", 1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"3", "Ann"}}},
    {"a set-aside folder goes back under its number where a link spelling it with zeros holds it: no "
     "entry reaches a link by its number",
     {{{"0.removed"}, ""}, {{"5", "000>5"}, "Bob"}},
     {{"Ann", "0"}, {"Bob", "5"}},
     {{"Ann", "0", 0}, {"Bob", "5", 1}},
     {"0.removed>0"}},
    {"an entry naming a link there that leads to a missing set-aside name reaches nothing, not the "
     "link's set-aside spelling, which leads to another player's folder",
     {{{"0>2147483647.removed"}, "", false, kMissingOut}, {{"0.removed>"}, "Kit", true}, {{"000"}, "Kit"}},
     {{"Kit", "000"}, {"Ann", "0"}},
     {{"Kit", "000", 2}, {"Ann", "", -1}},
     {},
     {},
     {},
     true},
    {"a set-aside folder whose link the list set aside names for a player holding none is that "
     "player's, not finished with its files",
     {{{"2.removed", "3>2.removed"}, ""}},
     {{"Bob", "03"}},
     {{"Bob", "3", 0}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"3", "Bob"}}},
    {"an entry naming a folder's set-aside name while the folder is there does not take it from a "
     "player no longer listed that the list set aside names the folder itself for",
     {{{"2"}, ""}},
     {{"Zoe", "2.removed"}},
     {{"Zoe", "", -1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"2", "Ann"}}},
    {"a folder the list set aside names for a player no longer listed is no one's through a link",
     {{{"0", "1>0"}, ""}},
     {{"Lee", "1"}},
     {{"Lee", "", -1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"1", "Lee"}, {"0", "Bob"}}},
    {"a folder the list set aside names for a player listed elsewhere goes to the one whose link leads there",
     {{{"3", "1>3"}, ""}},
     {{"Ann", "1"}, {"Bob", ""}},
     {{"Ann", "1", 0}, {"Bob", "", -1}},
     {},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"1", "Ann"}, {"3", "Bob"}}},
    {"a lost list: the list set aside naming a set-aside folder as it is tells whose it is, not one naming a "
     "link to it",
     {{{"0.removed", "0>0.removed"}, ""}},
     {},
     {{"Dan", "0", 0}},
     {},
     {},
     {},
     true,
     StoredRead::kMissing,
     {{"0.removed", "Dan"}, {"0", "Ann"}}},
    {"a set-aside link another link leads to is not put back from under it",
     {{{"2>4.removed", "4.removed>0"}, "", false, 0}},
     {{"Eve", "2"}, {"Zoe", "0"}, {"Bob", "1"}},
     {{"Eve", "2", 0}, {"Zoe", "", -1}, {"Bob", "1", -1}},
     {},
     {0},
     {},
     true},
    {"a folder not telling whose it is that one player alone reaches through a link is that player's",
     {{{"7", "0>7"}, ""}, {{"007", "3>007"}, "Ann"}},
     {{"Ann", "0"}},
     {{"Ann", "0", 0}}},
    {"a missing link target is not made where the list set aside gives its folder another",
     {{{"1>0"}, "", false, 0}},
     {{"Ann", "1"}},
     {{"Ann", "", -1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"0", "Lee"}}},
    {"a plain file under the name an entry gives keeps it from the name set aside",
     {{{"0.removed>"}, "Lee", true}},
     {{"Ann", "0"}},
     {{"Ann", "", -1}},
     {},
     {},
     {"0.removed"},
     true,
     StoredRead::kRead,
     {},
     {"0"}},
    {"a set-aside folder is told by the list set aside under the name it had before",
     {{{"0.removed"}, ""}},
     {{"Dan", "letters"}},
     {{"Dan", "", -1}},
     {},
     {},
     {"0.removed"},
     false,
     StoredRead::kRead,
     {{"0", "Ann"}, {"0.removed", "Dan"}}},
    {"a removal's first step leaves the folder its player's beside a link to its set-aside name",
     {{{"2.removed", "03>2.removed"}, "Ann"}},
     {{"Bob", "2"}},
     {{"Bob", "2.removed", 0}},
     {},
     {},
     {},
     true},
    {"a set-aside folder finished is not listed again through a link",
     {{{"0"}, "Zoe"}, {{"1.removed", "5>1.removed"}, "Ann"}},
     {{"Zoe", "0"}, {"Zoe", "0"}},
     {{"Zoe", "0", 0}},
     {},
     {},
     {"1.removed"},
     true},
    {"a folder reached only by its number otherwise spelled is kept from another the list set aside gives it",
     {{{"3.removed"}, ""}, {{"4"}, "Eve"}},
     {{"Eve", "7.removed"}, {"Bob", "03"}},
     {{"Eve", "4", 1}, {"Bob", "", -1}},
     {"3.removed>3"},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"3", "Eve"}}},
    {"a folder set aside is put back where the only other holder of its number is finished",
     {{{"0.removed"}, "Zoe"}, {{"00.removed"}, "Ann"}},
     {{"Zoe", "letters"}},
     {{"Zoe", "0", 0}},
     {"0.removed>0"},
     {},
     {"00.removed"},
     true},
    {"an entry spelling a link's number otherwise reaches no folder through it",
     {{{"1", "2>1"}, ""}},
     {{"Ann", "02"}, {"Kit", "2"}},
     {{"Ann", "", -1}, {"Kit", "2", 0}},
     {},
     {},
     {},
     true},
    {"a set-aside folder an entry names but is not given, whose profile names no listed player, is finished "
     "at once",
     {{{"1.removed"}, "Kit"}, {{"1"}, "Ann"}},
     {{"Ann", "1.removed"}, {"Ann", "03"}},
     {{"Ann", "1", 1}},
     {},
     {},
     {"1.removed"},
     true},
    {"a set-aside folder reached only through a chain of links to its set-aside name is finished",
     {{{"2.removed", "0>2.removed", "3>0"}, "Ann"}, {{"1"}, "Zoe"}},
     {{"Zoe", "1"}},
     {{"Zoe", "1", 1}},
     {},
     {},
     {"2.removed"}},
    {"a link set aside is not put back where the link it leads to reaches the folder only set aside",
     {{{"0.removed", "4.removed>0", "1.removed>4.removed"}, "Ann"}, {{"00"}, "Bob"}},
     {{"Ann", "0"}, {"Bob", "000"}},
     {{"Ann", "0.removed", 0}, {"Bob", "00", 1}},
     {},
     {},
     {},
     true},
    {"a folder set aside from 0 and a link out set aside from 00 are put back together, 0 first",
     {{{"0.removed"}, ""}, {{"00.removed>"}, "Ann", true}},
     {{"Ann", "00"}},
     {{"Ann", "00", 1}},
     {"0.removed>0", "00.removed>00"},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"0", "Ann"}}},
    {"folders set aside from 0 and 00 are put back together, 0 first",
     {{{"0.removed"}, ""}, {{"00.removed"}, "Ann"}},
     {{"Zoe", "letters"}, {"Ann", "00"}},
     {{"Zoe", "", -1}, {"Ann", "00", 1}},
     {"0.removed>0", "00.removed>00"},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"0", "Ann"}}},
    {"a folder the list set aside names for a player listed elsewhere is kept from a link it did not name",
     {{{"0"}, "Zoe"}, {{"1", "2>1"}, ""}},
     {{"Eve", "2"}, {"Zoe", "0"}},
     {{"Eve", "", -1}, {"Zoe", "0", 0}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"1", "Zoe"}}},
    {"a put-back waits for the one that frees its way, whatever the rows' order",
     {{{"0"}, "Ann"}, {{"007.removed", "02.removed>007"}, "Ann"}, {{"7.removed"}, "Ann"}},
     {{"Ann", "0"}},
     {{"Ann", "0", 0}},
     {"7.removed>7", "007.removed>007", "02.removed>02"}},
    {"a folder reached through a link to its set-aside name is no plain folder of the link's player",
     {{{"0>7.removed", "7.removed>"}, "Zoe"}},
     {{"Ann", "0"}},
     {{"Ann", "", -1}},
     {},
     {},
     {"7.removed"},
     true},
    {"a set-aside link to a set-aside name that is not there reaches nothing its chain would make",
     {{{"2>4.removed", "4.removed>0", "9.removed>2.removed"}, "", false, 0}},
     {{"Eve", "9.removed"}},
     {{"Eve", "", -1}},
     {},
     {},
     {"4.removed", "9.removed"},
     true},
    {"a link whose chain reaches a made folder only under a name it does not lead to is listed where the "
     "folder is made",
     {{{"3>5", "5.removed>0"}, "", false, 0}},
     {{"Eve", "3"}},
     {{"Eve", "0", 0}},
     {},
     {0},
     {},
     true},
    {"a listed player left with no folder is given the set-aside folder the list set aside gives it",
     {{{"2.removed"}, ""}, {{"2"}, "Ann"}},
     {{"Eve", "03"}, {"Ann", "2"}},
     {{"Eve", "2.removed", 0}, {"Ann", "2", 1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"2.removed", "Eve"}},
     {"3.removed"}},
    {"an entry naming a folder only set aside is not given it where the list set aside names it for another",
     {{{"2"}, ""}, {{"0"}, "Ann"}},
     {{"Zoe", "2.removed"}, {"Ann", "0"}},
     {{"Zoe", "", -1}, {"Ann", "0", 1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"2", "Ann"}}},
    {"a folder there that the list set aside alone names is not given to a player left with none",
     {{{"0"}, ""}},
     {{"Bob", "letters"}, {"Ann", "7"}},
     {{"Bob", "", -1}, {"Ann", "7", -1}},
     {},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"0", "Bob"}}},
    {"a link to a set-aside name that is not there is no way to a plain folder",
     {{{"0", "1>0.removed"}, "Dan"}},
     {{"Ann", "0"}},
     {{"Ann", "0", 0}}},
    {"a set-aside link leading nowhere is finished though the list set aside names it for a listed player",
     {{{"7"}, "Kit"}, {{"7.removed>"}, "", true, kMissingOut}},
     {{"Kit", "7"}},
     {{"Kit", "7", 0}},
     {},
     {},
     {"7.removed"},
     false,
     StoredRead::kRead,
     {{"7.removed", "Kit"}}},
    {"a removal cut is undone beside a folder spelled with leading zeros that no entry reaches by number",
     {{{"7.removed"}, ""}, {{"07"}, "Bob"}, {{"007.removed"}, ""}},
     {{"Lee", "7"}},
     {{"Lee", "7", 0}},
     {"7.removed>7", "007.removed>007"},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"7", "Lee"}, {"007", "Lee"}}},
    {"a removal cut is not undone under a number an entry reaches a folder spelled with leading zeros by",
     {{{"7.removed"}, ""}, {{"07"}, "Bob"}},
     {{"Lee", "7"}, {"Bob", "0007"}},
     {{"Lee", "7.removed", 0}, {"Bob", "07", 1}},
     {},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"7", "Lee"}}},
    {"a removal cut is undone beside a plain file named with leading zeros",
     {{{"0.removed"}, ""}},
     {{"Ann", "0"}},
     {{"Ann", "0", 0}},
     {"0.removed>0"},
     {},
     {},
     false,
     StoredRead::kRead,
     {},
     {"000"}},
    {"a folder its player's entry names set aside is put back once the list is written, where the list "
     "set aside names the number put back for another",
     {{{"1.removed"}, ""}, {{"4"}, "Bob"}},
     {{"Ann", "3"}, {"Dan", "1.removed"}},
     {{"Ann", "3", -1}, {"Dan", "1", 0}, {"Bob", "4", 1}},
     {std::string("1.removed>1") + kAfterTheList},
     {},
     {},
     true,
     StoredRead::kRead,
     {{"1", "Ann"}, {"1.removed", "Dan"}}},
    {"an entry naming the folder a cut removal set aside keeps it where the list set aside names it for "
     "another",
     {{{"1.removed"}, ""}, {{"0"}, "Bob"}},
     {{"Eve", "1"}, {"Bob", "0"}},
     {{"Eve", "1", 0}, {"Bob", "0", 1}},
     {"1.removed>1"},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"1", "Bob"}}},
    {"a link to a set-aside name that is not there gives no folder put back under the other name",
     {{{"2", "0>2.removed", "7>0"}, ""}},
     {{"Ann", "0"}, {"Kit", "7"}},
     {{"Ann", "", -1}, {"Kit", "", -1}},
     {},
     {},
     {},
     true},
    {"a folder made for a link stays its player's where the list set aside named another link of it for them",
     {{{"0", "2>4.removed", "4.removed>0"}, ""}},
     {{"Eve", "2"}, {"Bob", "letters"}},
     {{"Eve", "2", 0}, {"Bob", "", -1}},
     {},
     {},
     {},
     false,
     StoredRead::kRead,
     {{"0", "Bob"}, {"4", "Eve"}}},
    {"a set-aside link leading nowhere an entry reaches is finished at once",
     {{{"0.removed>3.removed"}, "", false, kMissingOut}},
     {{"Ann", "0"}},
     {{"Ann", "", -1}},
     {},
     {},
     {"0.removed"},
     true,
     StoredRead::kRead,
     {},
     {"0"}},
};

// Takes each case through the steps of a start: list input, table with the needed profiles,
// decision. The outcome is flattened to short strings so that a failure prints whole owner lists
// side by side, and EXPECT is used so that one wrong part does not hide the others.
TEST(ListDecision, DecidesEachTableOfFolders) {
    for (const DecisionCase& c : kDecisionCases) {
        SCOPED_TRACE(c.trace);
        const ListInput list = InputOf(c.entries, c.how, c.next, c.hints);
        const ListDecision decided = decide_list(DecisionTable(c.rows, c.files, list), list);
        std::vector<std::string> owners, expected;
        // entries and rows run side by side under one index. An entry without a folder prints with
        // two spaces, as in "Eve  row -1", and the expected text is built in the same shape.
        for (size_t i = 0; i < decided.entries.size(); ++i)
            owners.push_back(decided.entries[i].name + " " + ChildOf(decided.entries[i].folder) + " row " +
                             std::to_string(decided.rows[i]));
        for (const DecisionOwner& owner : c.owners)
            expected.push_back(owner.name + " " + owner.folder + " row " + std::to_string(owner.row));
        EXPECT_EQ(owners, expected);
        std::vector<std::string> renames;
        // The suffix keeps a rename due after the list apart from the same rename before it:
        // "2.removed>2" does not match "2.removed>2 after the list".
        for (const FolderRename& rename : decided.renames)
            renames.push_back(rename.from + ">" + rename.to + (rename.after_list ? kAfterTheList : ""));
        EXPECT_EQ(renames, c.renames);
        // Cases that leave makes empty still check it: a missing target out of the profiles folder
        // must not turn up here as a folder to create.
        EXPECT_EQ(decided.makes, c.makes);
        // What is listed here is given up, so an empty expectation matters as much as a filled
        // one: for 1.removed named by Eve's entry while Bob holds 1, nothing may appear.
        EXPECT_EQ(decided.finished, c.finished);
        EXPECT_EQ(decided.write, c.write);
    }
}

// A start over a plain list looks at no profile; a folder reached twice, named by two players or
// by none is looked at.
TEST(ListDecision, APlainListNeedsNoProfile) {
    // Five rows: 0 to 3 with one name each, and a fifth, index 4, reached by both 4 and the link
    // 5. No profile is filled in, since the question is which ones would have to be read.
    FolderTable table(kProfiles);
    const auto row = [](const std::vector<std::string>& names) {
        FolderTable::Row made;
        for (const std::string& name : names) made.names.push_back(NameOf(name));
        return made;
    };
    for (const char* spec : {"0", "1", "2", "3"}) table.add_row(row({spec}));
    table.add_row(row({"4", "5>"}));
    const ListInput plain =
        InputOf({{"A", "0"}, {"B", "1"}, {"C", "2"}, {"D", "3"}}, StoredRead::kRead, 4, {});
    // Rows 0 to 3 each have one name and one player, so the entries settle them. Row 4 has two
    // names and no player, and either is reason enough to look.
    EXPECT_EQ(profiles_needed(table, plain), std::vector<int>{4});
    const ListInput shared = InputOf({{"A", "0"}, {"B", "1"}, {"C", "1"}}, StoredRead::kRead, 4, {});
    // Row 0 alone is still settled. Row 1 has two players, B and C, and with C moved to 1 and D
    // gone, rows 2 and 3 are named by none and join row 4.
    EXPECT_EQ(profiles_needed(table, shared), (std::vector<int>{1, 2, 3, 4}));
    // The list says 4, but children 4 and 5 exist, so the answer moves up to 6. The link counts
    // like a folder, as a new folder could not take its name.
    EXPECT_EQ(decide_list(table, plain).next, 6) << "past every number a child holds";
}

// One removal over its own folders. Rows, entries and hints are given as in DecisionCase, but the
// question is which folders go with a player and which must stay because someone else names them.
struct RemovalCase {
    const char* trace;
    std::vector<DecisionRow> rows;
    std::vector<ReadEntry> entries;
    // They can add a folder whose profile does not read: {"2", "Eve"} makes an unreadable 2 go
    // with Eve, while {"3", "Kim"} keeps an unreadable 3 out of her removal.
    Hints hints;
    std::string removed;
    // False for a name with no entry; nothing is then set aside, cleared or deleted.
    bool listed;
    // Children to rename to their name with .removed added, in this order. For a folder 0 with a
    // link 2 to it, 2 comes before 0; turned round, the link would for a time lead to a name that
    // is gone.
    std::vector<std::string> set_aside;
    // Leftovers that hold the name a folder is about to be renamed to. Taking 1 away needs the
    // name 1.removed, so an older 1.removed with Kim's profile, which no entry names, has to go
    // first.
    std::vector<std::string> cleared = {};
    // Set when such a leftover is one that another player's entry names. set_aside and cleared are
    // still filled in then, {"1"} and {"1.removed"} in both blocked cases, so whoever acts on a
    // decision must look at blocked before touching them.
    bool blocked = false;
    // Deleted once the list is written, before those set aside.
    std::vector<std::string> already_aside = {};
};

// Another player's entry outweighs a profile: 0 and 1 both carry Eve's profile, Zoe's entry names
// 0, and removing Eve takes 1 alone. It holds even where Zoe has a better folder: with entries for
// 0 and 2 and her own profile in 2, folder 0 is still spared.
const RemovalCase kRemovalCases[] = {
    {"a name not listed takes nothing", {{{"0"}, "Zoe"}}, {{"Zoe", "0"}}, {}, "Kim", false, {}},
    {"its own folder, and a free one whose profile names it",
     {{{"0"}, "Zoe"}, {{"1"}, "Eve"}, {{"2"}, "Eve"}, {{"3"}, "Kim"}},
     {{"Zoe", "0"}, {"Eve", "1"}},
     {},
     "Eve",
     true,
     {"1", "2"}},
    {"a folder whose profile does not read that the list set aside gives it",
     {{{"0"}, "Zoe"}, {{"1"}, "Eve"}, {{"2"}, ""}, {{"3"}, ""}},
     {{"Zoe", "0"}, {"Eve", "1"}},
     {{"0", "Zoe"}, {"1", "Eve"}, {"2", "Eve"}, {"3", "Kim"}},
     "Eve",
     true,
     {"1", "2"}},
    {"never a folder another player names, whatever its profile",
     {{{"0"}, "Eve"}, {{"1"}, "Eve"}},
     {{"Zoe", "0"}, {"Eve", "1"}},
     {},
     "Eve",
     true,
     {"1"}},
    {"a link and the folder it reaches go together, the link set aside first",
     {{{"0", "2>"}, "Zoe"}},
     {{"Zoe", "2"}},
     {},
     "Zoe",
     true,
     {"2", "0"}},
    {"never a folder another player names but does not own",
     {{{"0"}, "Eve"}, {{"1"}, "Eve"}, {{"2"}, "Zoe"}},
     {{"Zoe", "0"}, {"Zoe", "2"}, {"Eve", "1"}},
     {},
     "Eve",
     true,
     {"1"}},
    {"a set-aside folder an entry names blocks the removal whose set-aside name it holds",
     {{{"0"}, "Zoe"}, {{"1"}, "Bob"}, {{"1.removed"}, ""}},
     {{"Zoe", "0"}, {"Bob", "1"}, {"Eve", "1.removed"}},
     {},
     "Bob",
     true,
     {"1"},
     {"1.removed"},
     true},
    {"a player kept under 007 is set aside under that spelling",
     {{{"0"}, "Zoe"}, {{"007"}, ""}, {{"7"}, "Bob"}},
     {{"Zoe", "0"}, {"Eve", "007"}, {"Bob", "7"}},
     {},
     "Eve",
     true,
     {"007"}},
    {"a player kept under N.removed: its folder is set aside already, and goes once the list is written",
     {{{"0"}, "Zoe"}, {{"1"}, "Bob"}, {{"1.removed"}, ""}},
     {{"Zoe", "0"}, {"Bob", "1"}, {"Eve", "1.removed"}},
     {},
     "Eve",
     true,
     {},
     {},
     false,
     {"1.removed"}},
    {"a set-aside folder in the way that another entry names refuses the removal",
     {{{"0"}, "Zoe"}, {{"1"}, "Bob"}, {{"1.removed"}, "Eve"}},
     {{"Zoe", "0"}, {"Bob", "1"}, {"Eve", "1.removed"}},
     {},
     "Bob",
     true,
     {"1"},
     {"1.removed"},
     true},
    {"one no one claims is cleared",
     {{{"0"}, "Zoe"}, {{"1"}, "Bob"}, {{"1.removed"}, "Kim"}},
     {{"Zoe", "0"}, {"Bob", "1"}},
     {},
     "Bob",
     true,
     {"1"},
     {"1.removed"}},
};

// The table is built as for a start, so a removal too sees just the profiles that profiles_needed
// asks for. Each part of the decision is compared, also for a refused removal.
TEST(ListDecision, ARemovalTakesThePlayersFoldersAndNoOneElses) {
    for (const RemovalCase& c : kRemovalCases) {
        SCOPED_TRACE(c.trace);
        const ListInput list = InputOf(c.entries, StoredRead::kRead, 10, c.hints);
        const RemovalDecision decided = decide_removal(DecisionTable(c.rows, {}, list), list, c.removed);
        EXPECT_EQ(decided.listed, c.listed);
        EXPECT_EQ(decided.set_aside, c.set_aside);
        EXPECT_EQ(decided.cleared, c.cleared);
        EXPECT_EQ(decided.blocked, c.blocked);
        // deleted is worked out and not written into each case. A player kept under 1.removed has
        // nothing to set aside, so already_aside alone gives {"1.removed"}; for a link 2 and its
        // folder 0 the names set aside give {"2.removed", "0.removed"}.
        std::vector<std::string> deleted = c.already_aside;
        for (const std::string& child : c.set_aside) deleted.push_back(child + ".removed");
        EXPECT_EQ(decided.deleted, deleted);
    }
}

}  // namespace
