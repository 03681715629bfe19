#include "game/app/ListDecision.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "game/app/ProfileFolders.h"
#include "game/app/User.h"

namespace zelvo::kandrel {
namespace {

constexpr int kNone = -1;
// A number two things hold, or a plain file: no row may take it.
constexpr int kShared = -2;
// The owner of a set-aside row this start finishes.
constexpr int kFinished = -3;
// An entry reaches the row a number names in this order of its spellings.
constexpr int kByWritten = 0;
constexpr int kByLanding = 1;
constexpr int kByZeros = 2;
constexpr int kByRemoved = 3;
// A link's own number: it takes the number, but an entry spelling that number otherwise reaches
// no folder through it.
constexpr int kByLink = 4;
constexpr int kByFile = 5;

using Spelling = FolderTable::Spelling;

int rank_of(Spelling spelling) {
    switch (spelling) {
        case Spelling::kWritten: return kByWritten;
        case Spelling::kZeros: return kByZeros;
        case Spelling::kRemoved: return kByRemoved;
    }
    return kByRemoved;
}

// A place a player may own: a row of the table, or a number an entry names that nothing holds yet
// (its folder is made at the first save). The rows come first, then those numbers.
struct Candidate {
    int place = kNone;
    // The number the first entry naming it spells.
    int64_t named = -1;
    // The row's child the entry reaches by name (itself, set aside or put back); empty when it
    // reaches the row by its number otherwise spelled.
    std::string child;
    // An entry names the folder itself: not a link to it, nor its number otherwise spelled.
    bool own = false;
    // An entry names the child itself, not set aside or put back since.
    bool exact = false;
};

// A child of the profiles folder: its row, and whether it is a link to another child.
struct ChildOf {
    int row = kNone;
    bool via_child = false;
    // A link reaching the row only through a set-aside name that is not there: no entry reaches
    // the folder through it.
    bool to_missing_set_aside = false;
};

// Who holds a number: a row, or kShared for more than one thing or a plain file; and the row the
// number reaches, by the rank of the spelling that reaches it.
struct Holding {
    int rank = kByFile;
    int reached = kNone;
    int holder = kNone;
};

struct Player {
    std::string name;
    // More than one entry names it.
    bool named_again = false;
    std::vector<Candidate> candidates;
    // The child its first entry names; empty for none.
    std::string first_child;
    int owned = kNone;
};

class Decider {
public:
    Decider(const FolderTable& table, const ListInput& list)
        : table_(table), rows_(table.rows()), list_(list), next_(std::max<int64_t>(list.next, 0)) {
        index_rows();
        index_hinted_numbers();
        gather_players();
        note_side_namers();
        order_rows();
        own_plain();
    }

    std::vector<int> needed() const {
        std::vector<int> rows;
        for (size_t r = 0; r < rows_.size(); ++r)
            if (rows_[r].exists && owner_[r] == kNone) rows.push_back(static_cast<int>(r));
        return rows;
    }

    ListDecision list_decision();
    RemovalDecision removal(const std::string& name);

private:
    // A row one player alone names as its only folder, by the one name reaching it, is that
    // player's.
    void own_plain() {
        for (size_t p = 0; p < players_.size(); ++p) {
            const Player& player = players_[p];
            if (player.candidates.size() != 1) continue;
            const int only = player.candidates.front().place;
            if (is_row(only) && claims_[only] == 1 && rows_[only].exists &&
                only_way(only, player.candidates.front().child) &&
                named_or_set_aside(player.candidates.front()) && usable(only))
                own(p, only);
        }
    }

    // The child is the one name reaching the row but links to a set-aside name of it, there or
    // not: a removal that set the folder aside made the first reach it, and the others lead nowhere
    // on the disk.
    bool only_way(int row, const std::string& child) const {
        const auto& names = rows_[row].names;
        // Most rows have one name: no links to weigh.
        if (names.size() == 1) return names.front().child == child;
        const std::vector<bool> through = through_set_aside(rows_[row]);
        const std::vector<bool> nowhere = to_missing_set_aside(rows_[row]);
        size_t ways = 0;
        bool named = false;
        for (size_t i = 0; i < names.size(); ++i) {
            if (through[i] || nowhere[i]) continue;
            ++ways;
            named = named || names[i].child == child;
        }
        return ways == 1 && named;
    }

    // The entry names the folder itself, or it set aside by a removal cut before the list was
    // written: a removal's first step leaves the folder its player's as it was.
    static bool named_or_set_aside(const Candidate& candidate) {
        return candidate.exact || (candidate.own && ProfileFolders::number_set_aside(candidate.child) >= 0);
    }

    void own_rest() {
        own_candidates_naming_them();
        own_folders_hinted();
        own_rows_naming_them();
        own_candidates_not_telling();
        own_folders_hinted_to_the_unplaced();
    }

    bool is_row(int place) const { return place >= 0 && static_cast<size_t>(place) < rows_.size(); }
    bool exists(int place) const { return is_row(place) && rows_[place].exists; }
    // A number nothing holds, or a missing link target inside: the folder is made for its owner.
    bool made_when_owned(int place) const {
        return !is_row(place) || (!exists(place) && rows_[place].landing >= 0);
    }
    const std::string& profile(int place) const {
        static const std::string kNoProfile;
        return is_row(place) ? rows_[place].profile : kNoProfile;
    }
    bool free(int place) const { return owner_[place] == kNone; }
    // The player naming the folder by its own name: an entry naming the child itself goes before
    // one naming it set aside or put back, which only reaches it while the other name is gone.
    int own_namer(int place) const {
        return exact_namer_[place] != kNone ? exact_namer_[place] : side_namer_[place];
    }
    bool names_as_its_own(const Candidate& candidate) const {
        return candidate.own && (candidate.exact || exact_namer_[candidate.place] == kNone);
    }
    // The one player noted, or kShared.
    static void note(int& who, int player) { who = who == kNone || who == player ? player : kShared; }
    // Per name of the row: a link leading to a set-aside name of it, itself or through other links
    // of the row. A removal that set the folder aside made such a link reach it, and the link is no
    // way of its own.
    static std::vector<bool> through_set_aside(const FolderTable::Row& row) {
        return along_links(
            row, [](const FolderTable::Name& led) { return led.spelling == Spelling::kRemoved; },
            [](const FolderTable::Name&) { return false; });
    }
    // Per name of the row: a link whose chain leads through a set-aside name the row does not
    // hold. The table joins it to the folder put back under the other name, so that no rename
    // breaks it; but the game writes no link to a removal's name, and on the disk it leads nowhere.
    static std::vector<bool> to_missing_set_aside(const FolderTable::Row& row) {
        return along_links(
            row, [](const FolderTable::Name&) { return false; },
            [](const FolderTable::Name& link) {
                return ProfileFolders::number_set_aside(link.leads_to) >= 0;
            });
    }
    // Per name of the row: a link whose chain of links of the row meets a name `meets` holds for,
    // or ends at a link leading to no name of the row that `ends` holds for.
    template <class Meets, class Ends>
    static std::vector<bool> along_links(const FolderTable::Row& row, Meets meets, Ends ends) {
        const auto& names = row.names;
        std::vector<bool> flagged(names.size(), false);
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t i = 0; i < names.size(); ++i) {
                if (flagged[i] || !names[i].via_child) continue;
                const auto led = std::find_if(names.begin(), names.end(), [&](const FolderTable::Name& n) {
                    return n.child == names[i].leads_to;
                });
                flagged[i] = led == names.end()
                                 ? ends(names[i])
                                 : meets(*led) || flagged[static_cast<size_t>(led - names.begin())];
                grew = grew || flagged[i];
            }
        }
        return flagged;
    }
    // Every name of the row is set aside, a link to a set-aside name of it, or a link through a
    // set-aside name that is not there or to the name one of its set-aside names was set aside from,
    // which lead nowhere on the disk.
    static bool only_removed(const FolderTable::Row& row) {
        const std::vector<bool> through = through_set_aside(row);
        const std::vector<bool> nowhere = to_missing_set_aside(row);
        const std::vector<bool> unput = to_missing_put_back(row);
        for (size_t i = 0; i < row.names.size(); ++i)
            if (row.names[i].spelling != Spelling::kRemoved && !through[i] && !nowhere[i] && !unput[i])
                return false;
        return !row.names.empty();
    }
    // Per name of the row: a link whose chain ends at a name the row holds only set aside. The table
    // joins it to the row, where that name put back would take it; until then it leads nowhere.
    static std::vector<bool> to_missing_put_back(const FolderTable::Row& row) {
        return along_links(
            row, [](const FolderTable::Name&) { return false; },
            [&row](const FolderTable::Name& link) {
                const std::string aside = link.leads_to + ProfileFolders::kRemovalMark;
                return std::any_of(row.names.begin(), row.names.end(),
                                   [&aside](const FolderTable::Name& n) { return n.child == aside; });
            });
    }
    // Nothing but the row holds the number, and no rename of this start takes it for another row.
    bool number_free_for(int64_t number, int row) const {
        const auto held = numbers_.find(number);
        const auto reserved = reserved_.find(number);
        return (held == numbers_.end() || held->second.holder == row || held_only_by_finished(number, row)) &&
               (reserved == reserved_.end() || reserved->second == row);
    }
    // Every other holder of the number is a set-aside row this start finishes: gone once the list
    // is written, and a start cut before that finishes it alike.
    bool held_only_by_finished(int64_t number, int row) const {
        const auto holders = holders_.find(number);
        return holders != holders_.end() &&
               std::all_of(holders->second.begin(), holders->second.end(), [this, row](int holder) {
                   return holder == row || (holder >= 0 && owner_[holder] == kFinished);
               });
    }
    bool child_there(const std::string& child) const {
        return children_.count(child) != 0 || file_children_.count(child) != 0;
    }

    void index_hinted_numbers() {
        for (const auto& [child, players] : list_.hints) {
            FolderTable::Name name;
            if (!FolderTable::parse(child, name) || name.spelling == Spelling::kRemoved) continue;
            for (const std::string& player : players)
                hinted_numbers_[name.number].emplace_back(child, player);
        }
    }

    // A child or a missing link target holds the number; rank: how a row is reached by it.
    void hold(int64_t number, int holder, int rank) {
        const auto [it, first] = numbers_.emplace(number, Holding{rank, holder, holder});
        if (first) return;
        std::vector<int>& holders = holders_[number];
        if (holders.empty()) holders.push_back(it->second.holder);
        holders.push_back(holder);
        if (it->second.holder != holder) it->second.holder = kShared;
        if (rank < it->second.rank) it->second = Holding{rank, holder, it->second.holder};
    }

    void index_rows() {
        owner_.assign(rows_.size(), kNone);
        claims_.assign(rows_.size(), 0);
        numbers_.reserve(rows_.size() + table_.files().size());
        for (size_t r = 0; r < rows_.size(); ++r) {
            const int row = static_cast<int>(r);
            const auto& names = rows_[r].names;
            // Most rows are plain folders: no chain of links to follow, and nothing to allocate.
            const bool chained = std::any_of(names.begin(), names.end(),
                                             [](const FolderTable::Name& n) { return n.via_child; });
            const std::vector<bool> missing = chained ? to_missing_set_aside(rows_[r]) : std::vector<bool>{};
            for (size_t i = 0; i < names.size(); ++i) {
                const FolderTable::Name& name = names[i];
                hold(name.number, row, name.link ? kByLink : rank_of(name.spelling));
                children_.emplace(name.child, ChildOf{row, name.via_child, chained && missing[i]});
            }
            if (rows_[r].landing >= 0) hold(rows_[r].landing, row, kByLanding);
        }
        for (const FolderTable::Name& file : table_.files()) {
            hold(file.number, kShared, kByFile);
            file_children_.insert(file.child);
        }
        exact_namer_.assign(rows_.size(), kNone);
        side_namer_.assign(rows_.size(), kNone);
    }

    // The place an entry's folder names by its last part: the child of that name, or the same
    // child set aside or put back, so a removal's renames and their undoing leave every entry
    // where it was; else the row its number reaches in any spelling.
    Candidate resolve(const std::string& folder) {
        const std::string last = ProfileFolders::last_part(folder);
        FolderTable::Name name;
        Candidate reached;
        if (!FolderTable::parse(last, name)) return reached;
        reached.named = name.number;
        // A plain file holds a number and reaches none: under the name itself, not its other names.
        if (file_children_.count(last) != 0) return reached;
        for (const std::string& child :
             {last, last + ProfileFolders::kRemovalMark, ProfileFolders::set_aside_from(last)}) {
            const auto found = child.empty() ? children_.end() : children_.find(child);
            if (found == children_.end()) continue;
            // The child itself there reaches nothing: no other spelling of it stands in for it.
            if (found->second.to_missing_set_aside) {
                if (child == last) return reached;
                continue;
            }
            reached.place = found->second.row;
            reached.child = child;
            reached.own = !found->second.via_child;
            reached.exact = child == last;
            return reached;
        }
        if (const auto held = numbers_.find(name.number); held != numbers_.end()) {
            reached.place = held->second.rank >= kByLink ? kNone : held->second.reached;
            return reached;
        }
        const auto [it, first] =
            absent_.emplace(name.number, static_cast<int>(rows_.size() + absent_numbers_.size()));
        if (first) {
            absent_numbers_.push_back(name.number);
            owner_.push_back(kNone);
            claims_.push_back(0);
            exact_namer_.push_back(kNone);
            side_namer_.push_back(kNone);
        }
        reached.place = it->second;
        return reached;
    }

    void gather_players() {
        // The candidates of the players named more than once, for a look-up that does not grow
        // with their count.
        std::unordered_map<uint64_t, size_t> claimed;
        constexpr int kPlayerShift = 32;
        const auto key = [](size_t player, int place) {
            return (static_cast<uint64_t>(player) << kPlayerShift) | static_cast<uint32_t>(place);
        };
        players_.reserve(list_.entries.size());
        by_name_.reserve(list_.entries.size());
        for (const UserEntry& entry : list_.entries) {
            const auto [at, fresh] = by_name_.emplace(entry.name, players_.size());
            if (fresh) {
                players_.emplace_back();
                players_.back().name = entry.name;
                FolderTable::Name first;
                const std::string last = ProfileFolders::last_part(entry.folder);
                if (FolderTable::parse(last, first)) players_.back().first_child = last;
            }
            merged_ = merged_ || !fresh;
            const int p = static_cast<int>(at->second);
            Player& player = players_[at->second];
            const Candidate reached = resolve(entry.folder);
            const int place = reached.place;
            if (place == kNone) continue;
            if (reached.own && reached.exact) note(exact_namer_[place], p);
            if (reached.exact) note(child_namer_[reached.child], p);
            if (!fresh && !player.named_again) {
                player.named_again = true;
                for (size_t c = 0; c < player.candidates.size(); ++c)
                    claimed.emplace(key(at->second, player.candidates[c].place), c);
            }
            if (player.named_again) {
                const auto [known, added] = claimed.emplace(key(at->second, place), player.candidates.size());
                if (!added) {
                    player.candidates[known->second].own =
                        player.candidates[known->second].own || reached.own;
                    continue;
                }
            }
            player.candidates.push_back(reached);
            ++claims_[place];
        }
    }

    // An entry naming the folder only under its other name (set aside or put back) names it as
    // its own. An entry naming a set-aside name of a folder that is there does not, where the list
    // set aside names the folder itself for another player, listed or not (the files of one no
    // longer listed are still there): that entry then reaches it as a link does. A removal cut
    // after setting the folder aside leaves the entries written before it naming the folder as
    // they did.
    void note_side_namers() {
        for (size_t p = 0; p < players_.size(); ++p) {
            for (Candidate& candidate : players_[p].candidates) {
                if (!candidate.own || candidate.exact || !is_row(candidate.place)) continue;
                const std::string hint = hint_of(candidate.place);
                if (ProfileFolders::number_set_aside(candidate.child) < 0 && !hint.empty() &&
                    hint != players_[p].name)
                    candidate.own = false;
                else
                    note(side_namer_[candidate.place], static_cast<int>(p));
            }
        }
    }

    // The rows by the lowest number that reaches them.
    void order_rows() {
        std::vector<std::pair<int64_t, int>> keyed;
        for (size_t r = 0; r < rows_.size(); ++r) {
            int64_t lowest = rows_[r].landing >= 0 ? rows_[r].landing : ProfileFolders::kMaxNumber + 1;
            for (const FolderTable::Name& name : rows_[r].names) lowest = std::min(lowest, name.number);
            keyed.emplace_back(lowest, static_cast<int>(r));
        }
        std::sort(keyed.begin(), keyed.end());
        for (const auto& [lowest, row] : keyed) order_.push_back(row);
    }

    // Every row there is usable under a name of its own, which its player's entry then gives; a
    // missing link target only inside, where its folder is made.
    bool usable(int place) const {
        return !is_row(place) || rows_[place].exists || rows_[place].landing >= 0;
    }

    void own(size_t player, int place) {
        owner_[place] = static_cast<int>(player);
        players_[player].owned = place;
        if (is_row(place)) put_back(place);
    }

    // Puts back what a removal set aside, where a kill after the rename leaves deciding alike: an
    // entry naming either name reaches the same row, where the number is free or reached by
    // another row before either spelling, and no link is broken or closed into a loop. Nothing
    // else is renamed: a folder spelled with leading zeros is used as it is named, and a fresh
    // number would be one no entry finds after a kill. A link to another child is put back once
    // what it leads to is there under the name it leads to: the folder first, then the links to
    // it, whatever the listing's order.
    // Put back, the folder would be told by the list set aside under its name for another player
    // than its owner, whose entries name it otherwise: the row's renames then come once the list
    // naming it for its owner is written, and a start cut before that decides as this one did.
    void put_back(int row) {
        const FolderTable::Row& at = rows_[row];
        const size_t first = renames_.size();
        for (size_t pass = 0; pass < at.names.size(); ++pass) {
            const size_t before = renames_.size();
            for (const FolderTable::Name& name : at.names) put_back(row, name);
            if (renames_.size() == before) break;
        }
        const auto told_to_another = [&](const FolderRename& rename) {
            const std::string told = first_hint(rename.to);
            if (told.empty() || owner_[row] < 0) return false;
            const std::string& owner = players_[owner_[row]].name;
            return told != owner && !ProfileFolders::gives(list_.entries, owner, rename.to);
        };
        const auto renamed = renames_.begin() + static_cast<std::ptrdiff_t>(first);
        if (std::any_of(renamed, renames_.end(), told_to_another))
            for (auto rename = renamed; rename != renames_.end(); ++rename) rename->after_list = true;
    }

    void put_back(int row, const FolderTable::Name& name) {
        const FolderTable::Row& at = rows_[row];
        if (name.spelling != Spelling::kRemoved || renamed(row, name.child) != name.child ||
            !put_back_keeps(name, row) || !leads_on(row, name))
            return;
        const std::string to = ProfileFolders::set_aside_from(name.child);
        // A folder or a link to another child is not put back from under a link to its set-aside
        // name; a link not to where another link leads either, which would close a chain or a loop
        // of links. A link out is put back under such a link still, as it was, where no entry goes
        // through that link: kept set aside, its folder is relisted through that link and the start
        // after it lists it otherwise. A link set aside itself holds no folder back: it reaches the
        // folder only through the set-aside name, which is no way of its own, and a cut removal
        // that set both aside is undone whole.
        const bool linked =
            std::any_of(at.names.begin(), at.names.end(), [&](const FolderTable::Name& other) {
                if (other.spelling == Spelling::kRemoved && other.leads_to == name.child && !name.link &&
                    !reached_through(row, other.child))
                    return false;
                return (other.leads_to == name.child &&
                        // An entry going through that link would reach nothing after a kill
                        // before the list is written.
                        (name.via_child || reached_through(row, other.child))) ||
                       other.leads_to == (name.link ? to : name.child);
            });
        if (!linked && !child_there(to)) rename(row, name, to);
    }

    // The child is one of the folder's own names, not a link to it.
    bool names_folder_itself(const std::string& child) const {
        const auto found = children_.find(child);
        return found != children_.end() && !found->second.via_child;
    }

    // An entry names the row's folder itself, under its name, set aside or put back.
    bool named_itself(int row) const {
        return any_candidate([row](const Player&, const Candidate& c) { return c.place == row && c.own; });
    }

    // An entry of a player not given another folder reaches the row by its number otherwise spelled:
    // a player given another folder is listed there alone once the list is written, and so is one
    // given none once every player is settled, with no folder.
    bool reached_by_number_for_it(int row) const {
        if (listed_as_written_) return false;
        return any_candidate([this, row](const Player& player, const Candidate& c) {
            return (listed_by_entries(player) || player.owned == row) && c.place == row && c.child.empty();
        });
    }

    // An entry reaches the row through the child: naming it, or a link of the row whose chain of
    // links passes it. Not one of a player given another folder or, once every player is settled,
    // none: the list written lists that player elsewhere or with no folder.
    bool reached_through(int row, const std::string& child) const {
        // Once the list is written, only through the name it gives the row's owner, as the row's
        // name was read.
        if (listed_as_written_) {
            if (owner_[row] < 0) return false;
            const std::string written = folder_child(players_[owner_[row]]);
            return std::any_of(
                rows_[row].names.begin(), rows_[row].names.end(), [&](const FolderTable::Name& n) {
                    return renamed(row, n.child) == written && chain_passes(row, n.child, child);
                });
        }
        return any_candidate([&](const Player& player, const Candidate& c) {
            return (listed_by_entries(player) || player.owned == row) && c.place == row && !c.child.empty() &&
                   chain_passes(row, c.child, child);
        });
    }

    // The player's entries may still be the list's for it: not yet given a folder, nor settled.
    bool listed_by_entries(const Player& player) const { return player.owned == kNone && !players_settled_; }

    // Some player's candidate meets the condition.
    template <class Condition>
    bool any_candidate(Condition condition) const {
        return std::any_of(players_.begin(), players_.end(), [&](const Player& player) {
            return std::any_of(player.candidates.begin(), player.candidates.end(),
                               [&](const Candidate& c) { return condition(player, c); });
        });
    }

    // Following the row's links from the name, the chain meets the child.
    bool chain_passes(int row, std::string at, const std::string& child) const {
        const auto& names = rows_[row].names;
        // A chain longer than the row's names has closed into a loop.
        for (size_t hops = 0; hops <= names.size(); ++hops) {
            if (at == child) return true;
            const auto name = std::find_if(names.begin(), names.end(),
                                           [&at](const FolderTable::Name& n) { return n.child == at; });
            if (name == names.end() || !name->via_child) return false;
            at = name->leads_to;
        }
        return false;
    }

    // A name of the row still reaches it once this start's renames are done: a folder, a link
    // out, or a link to a child of the row there under the name it leads to that reaches it in
    // turn. A missing link target is made under its written number, and a chain reaches that.
    bool leads_on(int row, const FolderTable::Name& name, size_t hops = 0) const {
        if (!name.via_child || name.leads_to.empty()) return true;
        const FolderTable::Row& at = rows_[row];
        if (!at.exists && (at.landing < 0 || name.leads_to == std::to_string(at.landing))) return true;
        const auto& names = at.names;
        // A chain longer than the row's names has closed into a loop.
        if (hops >= names.size()) return false;
        return std::any_of(names.begin(), names.end(), [&](const FolderTable::Name& other) {
            return &other != &name && renamed(row, other.child) == name.leads_to &&
                   leads_on(row, other, hops + 1);
        });
    }

    bool put_back_keeps(const FolderTable::Name& name, int row) const {
        if (number_free_for(name.number, row)) return true;
        FolderTable::Name back;
        if (!FolderTable::parse(ProfileFolders::set_aside_from(name.child), back)) return false;
        const auto held = numbers_.find(name.number);
        const auto reserved = reserved_.find(name.number);
        // Put back under leading zeros: entries by the number's other spellings still reach the row
        // another child's written number or link target holds first, or that this start puts back
        // under the written number.
        if (back.spelling == Spelling::kZeros)
            return (held != numbers_.end() && held->second.reached != row && held->second.rank < kByZeros) ||
                   (reserved != reserved_.end() && reserved->second != row);
        // Put back under the written number where the number's other holders are only folders set
        // aside from spellings with leading zeros: put back, they come after it as they were.
        return back.spelling == Spelling::kWritten && reserved == reserved_.end() &&
               held_only_by_zeros_set_aside(name.number, row);
    }

    // The number's other holders are only folders, links and plain files spelled with leading zeros,
    // the folders and links set aside or not; a folder that is not set aside only where no entry
    // reaches it by the number alone, which the written number put back would then take. No entry
    // reaches a link by its number otherwise spelled.
    bool held_only_by_zeros_set_aside(int64_t number, int row) const {
        const auto holders = holders_.find(number);
        if (holders == holders_.end()) return false;
        return std::all_of(holders->second.begin(), holders->second.end(), [&](int holder) {
            if (holder == row) return true;
            if (holder == kShared) return only_zeros_files(number);
            if (holder < 0 || !is_row(holder) || rows_[holder].landing == number) return false;
            return std::all_of(
                rows_[holder].names.begin(), rows_[holder].names.end(), [&](const FolderTable::Name& n) {
                    FolderTable::Name before;
                    return n.number != number ||
                           (n.spelling == Spelling::kZeros &&
                            (n.link || !reached_by_number_for_it(holder))) ||
                           (n.spelling == Spelling::kRemoved &&
                            FolderTable::parse(ProfileFolders::set_aside_from(n.child), before) &&
                            before.spelling == Spelling::kZeros);
                });
        });
    }

    // Every plain file holding the number is named with leading zeros: no entry reaches one.
    bool only_zeros_files(int64_t number) const {
        return std::all_of(table_.files().begin(), table_.files().end(),
                           [number](const FolderTable::Name& f) {
                               return f.number != number || f.spelling == Spelling::kZeros;
                           });
    }

    void rename(int row, const FolderTable::Name& name, const std::string& to) {
        FolderTable::Name renamed;
        FolderTable::parse(to, renamed);
        reserved_.emplace(renamed.number, row);
        renames_.push_back(FolderRename{row, name.child, to, name.spelling == Spelling::kRemoved});
    }

    // Forgets the renames decided since the first `kept`.
    void undo_renames(size_t kept) {
        for (size_t i = kept; i < renames_.size(); ++i) {
            FolderTable::Name to;
            FolderTable::parse(renames_[i].to, to);
            reserved_.erase(to.number);
        }
        renames_.resize(kept);
    }

    // A child of the row as it is named once this start's renames are done.
    std::string renamed(int row, const std::string& child) const {
        for (const FolderRename& done : renames_)
            if (done.row == row && done.from == child) return done.to;
        return child;
    }

    // The child of the row still reaches it once this start's renames are done.
    bool reaches_by(int row, const std::string& child) const {
        const auto& names = rows_[row].names;
        const auto name = std::find_if(names.begin(), names.end(),
                                       [&child](const FolderTable::Name& n) { return n.child == child; });
        return name == names.end() || leads_on(row, *name);
    }

    // The written numbers of a row once this start's renames are done; with `own_ways`, none of a
    // link going through a set-aside name of the row, which is no way of its own to the next start.
    std::vector<int64_t> written_numbers(int row, bool own_ways = false) const {
        std::vector<int64_t> numbers;
        const auto& names = rows_[row].names;
        // A row of one name has no link to weigh.
        const std::vector<bool> through =
            own_ways && names.size() > 1 ? through_set_aside(rows_[row]) : std::vector<bool>{};
        for (size_t i = 0; i < names.size(); ++i) {
            const int64_t number = ProfileFolders::number_of(renamed(row, names[i].child));
            if (number >= 0 && (through.empty() || !through[i]) && leads_on(row, names[i]))
                numbers.push_back(number);
        }
        return numbers;
    }

    // The child written for the player: the folder's written number where an entry names it, else
    // the number an entry named if it reaches the row as written, else the set-aside name an entry
    // names the folder by where it stays, else the row's lowest written number, else where its
    // missing link leads, else the child its entry names (set aside, or with leading zeros), else
    // the row's first.
    std::string folder_child(const Player& player) const {
        const int place = player.owned;
        if (!is_row(place)) return std::to_string(absent_numbers_[place - rows_.size()]);
        const FolderTable::Row& row = rows_[place];
        // An entry reaching the folder itself is not listed at a link through its set-aside name:
        // the next start would take that link for no way of the player's own.
        const bool own_entry = std::any_of(player.candidates.begin(), player.candidates.end(),
                                           [place](const Candidate& c) { return c.place == place && c.own; });
        const std::vector<int64_t> written = written_numbers(place, own_entry);
        // An entry naming the folder itself by its written number before one reaching it through a
        // link: the list set aside would otherwise be all that tells the next start the folder is
        // the player's, and a start cut before it is written has the older one.
        for (const FolderTable::Name& name : row.names)
            if (!name.link && name.spelling == Spelling::kWritten &&
                renamed(place, name.child) == name.child &&
                ProfileFolders::gives(list_.entries, player.name, name.child))
                return name.child;
        for (const Candidate& candidate : player.candidates) {
            if (candidate.place != place) continue;
            if (candidate.named == row.landing ||
                std::find(written.begin(), written.end(), candidate.named) != written.end())
                return std::to_string(candidate.named);
        }
        // An entry naming the folder itself under the set-aside name it keeps: a link numbered
        // otherwise may reach it only through that name, which is no way of its own. (A candidate
        // merges the player's entries reaching the row: the child is the first one's, which may be
        // a link.)
        for (const Candidate& candidate : player.candidates)
            if (candidate.place == place && candidate.exact && names_folder_itself(candidate.child) &&
                ProfileFolders::number_set_aside(candidate.child) >= 0 &&
                renamed(place, candidate.child) == candidate.child)
                return candidate.child;
        if (!written.empty()) return std::to_string(*std::min_element(written.begin(), written.end()));
        if (!row.exists) return std::to_string(row.landing);
        for (const Candidate& candidate : player.candidates)
            if (candidate.place == place && !candidate.child.empty() && reaches_by(place, candidate.child))
                return renamed(place, candidate.child);
        return renamed(place, row.names.front().child);
    }

    bool undecided() const {
        return std::any_of(players_.begin(), players_.end(),
                           [](const Player& p) { return p.owned == kNone; });
    }

    // The first free place a player's entries name that tells it is the player's: by its profile,
    // or, as the first place named whose profile does not read, by the player's entry alone naming
    // it by its own name. An entry listed before another of the player's names the folder its game
    // is in.
    void own_candidates_naming_them() {
        for (size_t p = 0; p < players_.size(); ++p) {
            if (players_[p].owned != kNone) continue;
            const int first_blank = first_not_telling(p);
            for (const Candidate& candidate : players_[p].candidates) {
                const int place = candidate.place;
                const bool named_alone = place == first_blank && exists(place) && reached_alone(candidate, p);
                if (free(place) && usable(place) && (profile(place) == players_[p].name || named_alone)) {
                    own(p, place);
                    break;
                }
            }
        }
    }

    // The player names the folder by its own name, or is the only one reaching it at all, through
    // a link, as no entry names it by its own name and the list set aside gives it, or the link
    // under the name the player's entry respells, no one else.
    bool reached_alone(const Candidate& candidate, size_t player) const {
        const int place = candidate.place;
        const int namer = own_namer(place);
        return namer == static_cast<int>(player) ||
               (namer == kNone && claims_[place] == 1 && !candidate.child.empty() &&
                !hinted_to_another(candidate, player) && !named_as_it_is_by_another(candidate, player));
    }

    void own_rows_naming_them() {
        if (!undecided()) return;
        std::unordered_map<std::string, int> holding;
        for (const int row : order_) {
            const FolderTable::Row& at = rows_[row];
            if (free(row) && at.exists && !at.outside && !at.profile.empty() && usable(row))
                holding.emplace(at.profile, row);
        }
        for (size_t p = 0; p < players_.size(); ++p) {
            if (players_[p].owned != kNone) continue;
            const auto found = holding.find(players_[p].name);
            if (found != holding.end() && free(found->second) && usable(found->second)) own(p, found->second);
        }
    }

    // The player's first free place whose profile does not tell whose it is, if any.
    int first_not_telling(size_t player) const {
        for (const Candidate& candidate : players_[player].candidates) {
            const int place = candidate.place;
            if (free(place) && (exists(place) || made_when_owned(place)) && profile(place).empty() &&
                usable(place))
                return place;
        }
        return kNone;
    }

    // A folder whose profile does not read that no entry names by its own name is the player's the
    // list set aside gives it, where that player's entries reach it.
    void own_folders_hinted() {
        for (const int row : order_) {
            if (!free(row) || !exists(row) || !profile(row).empty() || own_namer(row) != kNone) continue;
            const auto hinted = by_name_.find(hint_of(row));
            if (hinted == by_name_.end() || players_[hinted->second].owned != kNone) continue;
            const std::vector<Candidate>& candidates = players_[hinted->second].candidates;
            if (std::any_of(candidates.begin(), candidates.end(),
                            [row](const Candidate& candidate) { return candidate.place == row; }))
                own(hinted->second, row);
        }
    }

    // A listed player holding no folder yet (none, or one still to be made) is given the set-aside
    // folder kept for it, whose profile does not read: the one its own entry names by the folder's
    // own name or, where no entry does, the one the list set aside gives it under its set-aside
    // name or, naming the folder itself under no name, through a link of it. Kept unowned, the
    // folder would be finished with the player's files once a rewrite of the list forgets why. A
    // list set aside naming the folder as it was before the removal is older than the removal,
    // which took it from whoever the list named then; it gives the folder only where the folder
    // cannot go back under that name, and kept set aside for no one would be finished. A start cut
    // after putting such a folder back would leave the list set aside naming it by a name gone: it
    // is put back once the list naming it for its player is written.
    void own_folders_hinted_to_the_unplaced() {
        for (const int row : order_) {
            if (!free(row) || !exists(row) || rows_[row].outside || !profile(row).empty() ||
                !only_removed(rows_[row]))
                continue;
            const int namer = own_namer(row);
            int player = namer;
            if (namer == kNone) {
                const std::string told =
                    hint_of(row).empty() ? hint_of_a_link(row) : hint_of_set_aside_name(row);
                const auto hinted = by_name_.find(told);
                player = hinted == by_name_.end() ? kNone : static_cast<int>(hinted->second);
            }
            if (player < 0 || exists(players_[player].owned)) continue;
            if (players_[player].owned != kNone) owner_[players_[player].owned] = kNone;
            const size_t renamed_before = renames_.size();
            own(static_cast<size_t>(player), row);
            // Only the list set aside gives the folder: no entry read follows its renames.
            if (namer == kNone)
                for (size_t i = renamed_before; i < renames_.size(); ++i) renames_[i].after_list = true;
        }
    }

    // A profile that does not read cannot tell whose the folder is: it goes to the first player
    // naming it; where an entry names the folder itself, to the first such player, whatever the
    // list's order, never to one reaching it only by a link or its number otherwise spelled, nor by
    // a spelling of a link another entry names as it is. A missing link out leads nowhere the game
    // may make a folder.
    void own_candidates_not_telling() {
        for (size_t p = 0; p < players_.size(); ++p) {
            if (players_[p].owned != kNone) continue;
            // A folder there before a number nothing holds: the player's files are in the folder.
            for (const bool there : {true, false}) {
                for (const Candidate& candidate : players_[p].candidates) {
                    const int place = candidate.place;
                    if (is_row(place) != there) continue;
                    if (!names_as_its_own(candidate) &&
                        (own_namer(place) != kNone || hinted_to_another(candidate, p) ||
                         named_as_it_is_by_another(candidate, p)))
                        continue;
                    if (free(place) && (exists(place) || made_when_owned(place)) && profile(place).empty() &&
                        usable(place)) {
                        own(p, place);
                        break;
                    }
                }
                if (players_[p].owned != kNone) break;
            }
        }
    }

    // The candidate reaches the child under its set-aside or put-back spelling, and another player's
    // entry, or the list set aside and not for this player, names the child as it is: that spelling
    // then is no way to it, as it is none to a folder another entry names as it is.
    bool named_as_it_is_by_another(const Candidate& candidate, size_t player) const {
        if (candidate.exact || candidate.child.empty()) return false;
        const auto namer = child_namer_.find(candidate.child);
        if (namer != child_namer_.end()) return namer->second != static_cast<int>(player);
        return !first_hint(candidate.child).empty() && !hints_player(candidate.child, players_[player].name);
    }

    // The name the list set aside gives the folder itself (not a link to it), before or after a
    // removal set it aside while nothing else holds that name; empty for none.
    std::string hint_of(int row) const {
        for (const FolderTable::Name& name : rows_[row].names) {
            if (name.via_child) continue;
            const std::string before =
                name.spelling == Spelling::kRemoved ? ProfileFolders::set_aside_from(name.child) : name.child;
            // The name before the removal first, while nothing else holds it: a removal's rename
            // and its undoing leave the folder told alike.
            for (const std::string& named : {child_there(before) ? std::string() : before, name.child})
                if (std::string told = first_hint(named); !told.empty()) return told;
        }
        return "";
    }

    // The list set aside names the player at a set-aside name, and only others at the number it was
    // set aside from, one of them under a spelling nothing has now: a removal of that one's folder
    // sets it aside under that same name, so the hint tells nothing of what is there now.
    bool stale_hint(const std::string& child, const std::string& player) const {
        const int64_t number = ProfileFolders::number_set_aside(child);
        if (number < 0) return false;
        const auto hinted = hinted_numbers_.find(number);
        if (hinted == hinted_numbers_.end()) return false;
        const auto& named = hinted->second;
        return std::none_of(named.begin(), named.end(), [&](const auto& n) { return n.second == player; }) &&
               std::any_of(named.begin(), named.end(), [&](const auto& n) { return !child_there(n.first); });
    }

    // The first player the list set aside names for the child; empty for none, or for a stale hint,
    // which gives no one a folder and takes none from another. (It still tells for the player it
    // names: see `hints_player`.)
    std::string first_hint(const std::string& child) const {
        const auto hint = list_.hints.find(child);
        if (hint == list_.hints.end() || stale_hint(child, hint->second.front())) return "";
        return hint->second.front();
    }

    // The name the list set aside gives the folder itself under a set-aside name, where it gives
    // none to the name before the removal (which tells first); or the name it gives that one where
    // the folder cannot go back under it. Empty for none.
    std::string hint_of_set_aside_name(int row) const {
        for (const FolderTable::Name& name : rows_[row].names) {
            if (name.via_child || name.spelling != Spelling::kRemoved) continue;
            const std::string before = ProfileFolders::set_aside_from(name.child);
            if (!child_there(before) && !first_hint(before).empty())
                return put_back_keeps(name, row) ? "" : first_hint(before);
            if (std::string told = first_hint(name.child); !told.empty()) return told;
        }
        return "";
    }

    // The name the list set aside gives a link of the row under its own name; empty for none.
    std::string hint_of_a_link(int row) const {
        for (const FolderTable::Name& way : rows_[row].names) {
            if (!way.link) continue;
            if (std::string told = first_hint(way.child); !told.empty()) return told;
        }
        return "";
    }

    // The name the list set aside gives the folder a missing link target makes, under the number
    // it is made as; empty for none.
    std::string hint_of_landing(int row) const {
        if (rows_[row].landing < 0) return "";
        return first_hint(std::to_string(rows_[row].landing));
    }

    // Where no entry names the folder by its own name, the list set aside naming it so for a
    // player the list no longer holds stands for that player's entry: its files are still there. A
    // listed player's own entries tell where it is now, where the list set aside named the way the
    // other player reaches the folder for that player too (a list rewritten after a start made the
    // folder for it); a folder reached only by its number otherwise spelled tells nothing against it.
    // Nor does the list set aside tell against a player it names the folder for under the name the
    // folder has (a list rewritten after a start listed the player elsewhere).
    bool hinted_to_another(const Candidate& candidate, size_t player) const {
        const int place = candidate.place;
        if (!is_row(place)) return false;
        const std::string hint = exists(place) ? hint_of(place) : hint_of_landing(place);
        const std::string& name = players_[player].name;
        if (hint.empty() || hint == name || (exists(place) && hinted_as_it_is(place, name))) return false;
        if (by_name_.count(hint) == 0) return true;
        return candidate.child.empty() || !hinted_a_way(place, name);
    }

    // The list set aside names the player at the folder itself, under a name it has.
    bool hinted_as_it_is(int row, const std::string& player) const {
        return std::any_of(
            rows_[row].names.begin(), rows_[row].names.end(),
            [&](const FolderTable::Name& name) { return !name.link && hints_player(name.child, player); });
    }

    // The list set aside names a link of the row for the player, under that name or set aside or
    // put back since.
    bool hinted_a_way(int row, const std::string& player) const {
        for (const FolderTable::Name& way : rows_[row].names) {
            if (!way.link) continue;
            for (const std::string& named : {way.child, way.child + ProfileFolders::kRemovalMark,
                                             ProfileFolders::set_aside_from(way.child)})
                if (hints_player(named, player)) return true;
        }
        return false;
    }

    // The list set aside names the player for the child.
    bool hints_player(const std::string& child, const std::string& player) const {
        const auto hint = child.empty() ? list_.hints.end() : list_.hints.find(child);
        return hint != list_.hints.end() &&
               std::find(hint->second.begin(), hint->second.end(), player) != hint->second.end();
    }

    // The name a row tells by its profile or, not reading, by the list set aside.
    std::string told_name(int row) const {
        return rows_[row].profile.empty() ? hint_of(row) : rows_[row].profile;
    }

    // The name a free row is listed again under: its profile's or, where the list is damaged or
    // lost, the name the list set aside tells where the profile does not read.
    std::string relisted_name(int row) const {
        return list_.how != StoredRead::kRead ? told_name(row) : rows_[row].profile;
    }

    // Its profile, the list set aside or, where neither tells whose it is, the list set aside naming
    // a link of it names a listed player.
    bool kept_for_a_player(int row) const {
        const std::string told = told_name(row);
        return by_name_.count(told) != 0 || (told.empty() && by_name_.count(hint_of_a_link(row)) != 0);
    }

    // A player's set-aside folder, or one kept for a player, kept from going back only by an entry
    // reaching a row by its number otherwise spelled, or through a link the list written does not
    // name: that list names every player's folder by a name it has, so the folder goes back once
    // it is written. A start cut before then decides alike over that list.
    void put_back_after_the_list(const std::vector<int>& kept) {
        listed_as_written_ = true;
        std::vector<int> rows = kept;
        for (const Player& player : players_)
            if (is_row(player.owned)) rows.push_back(player.owned);
        for (const int row : rows) {
            const size_t before = renames_.size();
            put_back(row);
            for (size_t i = before; i < renames_.size(); ++i) renames_[i].after_list = true;
        }
        listed_as_written_ = false;
    }

    // Set-aside rows no player owns: put back while an entry names them or they are kept for a
    // listed player, finished once the list read whole does not.
    void settle_removals(ListDecision& out) {
        players_settled_ = true;
        std::vector<int> kept;
        for (const int row : order_) {
            const FolderTable::Row& at = rows_[row];
            if (!free(row) || !only_removed(at)) continue;
            // A list damaged or lost may have lost the entry naming it: one that tells whose it is
            // comes back to be listed again, under the name `relist` gives it. Nothing outside the
            // profiles folder is listed again.
            const bool relisted =
                list_.how != StoredRead::kRead && !relisted_name(row).empty() && !at.outside;
            // An entry naming it without being given it keeps it only where the profile does not
            // read: the list set aside then names it for that player once this start has written
            // the list, as the profile would otherwise tell the next start whose it is. Only an entry
            // naming the folder itself does: the list set aside tells nothing by a number otherwise
            // spelled or by a link.
            const bool claimed = named_itself(row) && at.exists && at.profile.empty();
            // A link leading nowhere holds nothing to keep for a player: the list set aside would
            // keep it only until this start rewrites the list.
            const bool kept_for = at.exists && kept_for_a_player(row);
            if (claimed || kept_for || relisted) {
                kept.push_back(row);
            } else {
                for (const FolderTable::Name& name : at.names)
                    if (name.spelling == Spelling::kRemoved) out.finished.push_back(name.child);
                // Deleted once the list is written: no one is listed there.
                owner_[row] = kFinished;
            }
        }
        // Put back once the rows finished no longer hold a number, the players' own rows too.
        // Until none is left: one put back may free the way for one met before it.
        for (size_t before = renames_.size() + 1; before != renames_.size();) {
            before = renames_.size();
            for (const int row : kept) put_back(row);
            for (const Player& player : players_)
                if (is_row(player.owned)) put_back(player.owned);
        }
        put_back_after_the_list(kept);
    }

    bool players_decided(ListDecision& out) {
        bool changed = merged_ || list_.dropped != 0;
        for (const Player& player : players_) {
            const std::string child = player.owned == kNone ? "" : folder_child(player);
            changed = changed || child != player.first_child;
            const std::string folder = child.empty() ? "" : table_.child_path(child);
            out.entries.push_back(UserEntry{player.name, folder, folder.empty() ? "" : folder + "/user.dat"});
            out.rows.push_back(is_row(player.owned) ? player.owned : kNone);
            if (is_row(player.owned) && made_when_owned(player.owned))
                out.makes.push_back(rows_[player.owned].landing);
        }
        out.players = out.entries.size();
        return changed;
    }

    // Free rows inside whose profile names no listed player, within the list's bounds; without a
    // list, one whose profile does not read takes the name the list set aside gives it.
    // Every relisted row is one the next start finds its entry's player in, so decides alike.
    void relist(ListDecision& out) {
        std::unordered_set<std::string> names;
        int64_t bytes = kListHeadBytes;
        for (const UserEntry& entry : out.entries) {
            names.insert(entry.name);
            bytes += list_entry_bytes(entry);
        }
        for (const int row : order_) {
            const FolderTable::Row& at = rows_[row];
            if (!free(row) || !at.exists || at.outside) continue;
            // Put back as an owned folder is, where it is listed: a link to a set-aside name leads
            // on only once it is back.
            const size_t renamed_before = renames_.size();
            put_back(row);
            const std::vector<int64_t> written = written_numbers(row);
            // A set-aside folder a damaged or lost list may have named and whose number is another's
            // is listed under its set-aside name.
            const bool set_aside = list_.how != StoredRead::kRead && only_removed(at);
            if (written.empty() && !set_aside) {
                undo_renames(renamed_before);
                continue;
            }
            const std::string name = relisted_name(row);
            const std::string folder = written.empty()
                                           ? table_.child_path(renamed(row, at.names.front().child))
                                           : table_.path(*std::min_element(written.begin(), written.end()));
            UserEntry entry{name, folder, folder + "/user.dat"};
            const int64_t added = list_entry_bytes(entry);
            if (name.empty() || name.size() > User::kMaxNameBytes || names.count(name) != 0 ||
                out.entries.size() >= static_cast<size_t>(kMaxListedProfiles) ||
                bytes + added > kMaxListFileBytes) {
                undo_renames(renamed_before);
                out.unlisted.push_back(UnlistedRow{row, folder, name.empty()});
                continue;
            }
            names.insert(name);
            bytes += added;
            out.entries.push_back(std::move(entry));
            out.rows.push_back(row);
        }
    }

    int32_t next_number(const ListDecision& out) const {
        int64_t next = next_;
        for (const auto& [number, held] : numbers_) next = std::max(next, number + 1);
        for (const UserEntry& entry : out.entries)
            next = std::max(next, ProfileFolders::number_of(entry.folder) + 1);
        return static_cast<int32_t>(std::min(next, ProfileFolders::kMaxNumber));
    }

    // A set-aside child in the way of the removal's that is not the removal's to clear: a player's,
    // named by an entry, or kept for a listed player.
    bool kept_in_the_way(int row) const {
        return owner_[row] != kNone || claims_[row] > 0 || kept_for_a_player(row);
    }

    std::vector<int> removal_rows(size_t player, const std::unordered_set<int>& others) const {
        std::vector<int> rows;
        const int own_row = players_[player].owned;
        if (is_row(own_row) && others.count(own_row) == 0) rows.push_back(own_row);
        const std::string& name = players_[player].name;
        for (const int row : order_) {
            const FolderTable::Row& at = rows_[row];
            if (row == own_row || !free(row) || others.count(row) != 0 || !at.exists) continue;
            if (told_name(row) == name) rows.push_back(row);
        }
        return rows;
    }

    const FolderTable& table_;
    const std::vector<FolderTable::Row>& rows_;
    const ListInput& list_;
    // What holds each number, and the row it reaches.
    std::unordered_map<int64_t, Holding> numbers_;
    // The holders of each number more than one thing holds, a plain file as kShared.
    std::unordered_map<int64_t, std::vector<int>> holders_;
    std::unordered_map<std::string, ChildOf> children_;
    std::unordered_set<std::string> file_children_;
    std::unordered_map<int64_t, int> absent_;
    std::vector<int64_t> absent_numbers_;
    std::vector<Player> players_;
    std::unordered_map<std::string, size_t> by_name_;
    // Every player has the folder it is listed at, or none.
    bool players_settled_ = false;
    // Put backs weighed against the list written rather than the one read.
    bool listed_as_written_ = false;
    // By number: the children the list set aside names in any spelling but a set-aside one, with
    // the players it names there.
    std::unordered_map<int64_t, std::vector<std::pair<std::string, std::string>>> hinted_numbers_;
    // Per place: how many players name it, and the one that owns it.
    std::vector<int> claims_;
    std::vector<int> owner_;
    // Per place: the one player naming the folder itself, or kShared; by the child itself, and by
    // the child set aside or put back since.
    std::vector<int> exact_namer_;
    std::vector<int> side_namer_;
    // Per child: the one player whose entry names it as it is, a link or not, or kShared.
    std::unordered_map<std::string, int> child_namer_;
    std::vector<int> order_;
    // Numbers a rename of this start gives a row, by row.
    std::unordered_map<int64_t, int> reserved_;
    std::vector<FolderRename> renames_;
    int64_t next_ = 0;
    bool merged_ = false;
};

ListDecision Decider::list_decision() {
    own_rest();
    ListDecision out;
    settle_removals(out);
    const bool changed = players_decided(out);
    const bool repaired = list_.how != StoredRead::kRead || changed;
    if (repaired) relist(out);
    out.renames = renames_;
    out.write = list_.how == StoredRead::kDamaged || (list_.how == StoredRead::kRead && changed) ||
                (list_.how == StoredRead::kMissing && !out.entries.empty());
    out.next = next_number(out);
    return out;
}

RemovalDecision Decider::removal(const std::string& name) {
    own_rest();
    RemovalDecision out;
    const auto found = by_name_.find(name);
    if (found == by_name_.end()) return out;
    out.listed = true;
    const size_t player = found->second;
    std::unordered_set<int> others;
    for (size_t p = 0; p < players_.size(); ++p) {
        if (p == player) continue;
        for (const Candidate& candidate : players_[p].candidates) others.insert(candidate.place);
        if (players_[p].owned != kNone) others.insert(players_[p].owned);
    }
    // Links before the folders they lead to: while a folder is there, a link set aside still
    // reaches it, and an entry naming either still reaches both.
    std::vector<std::string> folders;
    for (const int row : removal_rows(player, others)) {
        for (const FolderTable::Name& name : rows_[row].names) {
            if (name.spelling == Spelling::kRemoved) {
                out.deleted.push_back(name.child);
                continue;
            }
            (name.link ? out.set_aside : folders).push_back(name.child);
            const std::string aside = name.child + ProfileFolders::kRemovalMark;
            if (const auto in_way = children_.find(aside); in_way != children_.end()) {
                if (kept_in_the_way(in_way->second.row)) out.blocked = true;
                out.cleared.push_back(aside);
            } else if (file_children_.count(aside) != 0) {
                out.cleared.push_back(aside);
            }
        }
    }
    out.set_aside.insert(out.set_aside.end(), folders.begin(), folders.end());
    for (const std::string& child : out.set_aside)
        out.deleted.push_back(child + ProfileFolders::kRemovalMark);
    return out;
}

}  // namespace

class ListDecider::Impl : public Decider {
public:
    using Decider::Decider;
};

ListDecider::ListDecider(const FolderTable& table, const ListInput& list)
    : impl_(std::make_unique<Impl>(table, list)) {}

ListDecider::~ListDecider() = default;

std::vector<int> ListDecider::profiles_needed() const { return impl_->needed(); }

ListDecision ListDecider::decide() { return impl_->list_decision(); }

RemovalDecision ListDecider::decide_removal(const std::string& name) { return impl_->removal(name); }

std::vector<int> profiles_needed(const FolderTable& table, const ListInput& list) {
    return ListDecider(table, list).profiles_needed();
}

ListDecision decide_list(const FolderTable& table, const ListInput& list) {
    return ListDecider(table, list).decide();
}

RemovalDecision decide_removal(const FolderTable& table, const ListInput& list, const std::string& name) {
    return ListDecider(table, list).decide_removal(name);
}

}  // namespace zelvo::kandrel
