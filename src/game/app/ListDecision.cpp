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
// An entry reaches the row a number names in this order of its spellings.
constexpr int kByWritten = 0;
constexpr int kByLanding = 1;
constexpr int kByZeros = 2;
constexpr int kByRemoved = 3;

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
};

struct Player {
    std::string name;
    std::vector<Candidate> candidates;
    // The number its first entry names as the game writes it; -1 for none.
    int64_t first_number = -1;
    int owned = kNone;
};

class Decider {
public:
    Decider(const FolderTable& table, const ListInput& list)
        : table_(table), rows_(table.rows()), list_(list), next_(std::max<int64_t>(list.next, 0)) {
        index_rows();
        gather_players();
        order_rows();
    }

    // A row one player alone names as its only folder, reached by one name, is that player's.
    void own_plain() {
        for (size_t p = 0; p < players_.size(); ++p) {
            const Player& player = players_[p];
            if (player.candidates.size() != 1) continue;
            const int only = player.candidates.front().place;
            if (is_row(only) && claims_[only] == 1 && rows_[only].exists && rows_[only].names.size() == 1 &&
                usable(only))
                own(p, only);
        }
    }

    std::vector<int> needed() const {
        std::vector<int> rows;
        for (size_t r = 0; r < rows_.size(); ++r)
            if (rows_[r].exists && owner_[r] == kNone) rows.push_back(static_cast<int>(r));
        return rows;
    }

    void own_rest() {
        own_candidates_naming_them();
        own_rows_naming_them();
        own_candidates_not_telling();
    }

    ListDecision list_decision();
    RemovalDecision removal(const std::string& name);

private:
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
    static bool has_written(const FolderTable::Row& row) {
        return std::any_of(row.names.begin(), row.names.end(),
                           [](const FolderTable::Name& name) { return name.spelling == Spelling::kWritten; });
    }
    static bool only_removed(const FolderTable::Row& row) {
        return !row.names.empty() &&
               std::all_of(row.names.begin(), row.names.end(),
                           [](const FolderTable::Name& name) { return name.spelling == Spelling::kRemoved; });
    }
    // Nothing but the row holds the number, and no rename of this start takes it.
    bool number_free_for(int64_t number, int row) const {
        const auto holder = holder_.find(number);
        return (holder == holder_.end() || holder->second == row) && reserved_.count(number) == 0;
    }

    void hold(int64_t number, int holder) {
        const auto [it, first] = holder_.emplace(number, holder);
        if (!first && it->second != holder) it->second = kShared;
    }

    void index_rows() {
        owner_.assign(rows_.size(), kNone);
        claims_.assign(rows_.size(), 0);
        for (size_t r = 0; r < rows_.size(); ++r) {
            const int row = static_cast<int>(r);
            for (const FolderTable::Name& name : rows_[r].names) {
                hold(name.number, row);
                by_child_.emplace(name.child, row);
                reach(name.number, rank_of(name.spelling), row);
            }
            if (rows_[r].landing >= 0) {
                hold(rows_[r].landing, row);
                reach(rows_[r].landing, kByLanding, row);
            }
        }
        for (const FolderTable::Name& file : table_.files()) {
            hold(file.number, kShared);
            files_.insert(file.child);
        }
    }

    void reach(int64_t number, int rank, int row) {
        const auto [it, first] = by_number_.emplace(number, std::make_pair(rank, row));
        if (!first && rank < it->second.first) it->second = {rank, row};
    }

    // The place an entry's folder names by its last part.
    int resolve(const std::string& folder, int64_t& number) {
        const std::string last = ProfileFolders::last_part(folder);
        FolderTable::Name name;
        number = -1;
        if (!FolderTable::parse(last, name)) return kNone;
        number = name.number;
        if (const auto child = by_child_.find(last); child != by_child_.end()) return child->second;
        if (const auto reached = by_number_.find(number); reached != by_number_.end())
            return reached->second.second;
        // A plain file holds it: no folder may be made there.
        if (holder_.count(number) != 0) return kNone;
        const auto [it, first] =
            absent_.emplace(number, static_cast<int>(rows_.size() + absent_numbers_.size()));
        if (first) {
            absent_numbers_.push_back(number);
            owner_.push_back(kNone);
            claims_.push_back(0);
        }
        return it->second;
    }

    void gather_players() {
        // Each player's candidates, for a look-up that does not grow with their count.
        std::unordered_set<uint64_t> claimed;
        constexpr int kPlayerShift = 32;
        for (const UserEntry& entry : list_.entries) {
            const auto [at, fresh] = by_name_.emplace(entry.name, players_.size());
            if (fresh) {
                players_.emplace_back();
                players_.back().name = entry.name;
                players_.back().first_number = ProfileFolders::number_of(entry.folder);
            }
            merged_ = merged_ || !fresh;
            int64_t number = -1;
            const int place = resolve(entry.folder, number);
            if (number >= 0) named_.insert(number);
            if (place == kNone) continue;
            const uint64_t key =
                (static_cast<uint64_t>(at->second) << kPlayerShift) | static_cast<uint32_t>(place);
            if (!claimed.insert(key).second) continue;
            players_[at->second].candidates.push_back(Candidate{place, number});
            ++claims_[place];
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

    // A row reached only by leading zeros or a removal mark is usable under a number of its own.
    bool usable(int place) const {
        if (!is_row(place)) return true;
        const FolderTable::Row& row = rows_[place];
        if (!row.exists && row.landing < 0) return false;
        if (has_written(row)) return true;
        for (const FolderTable::Name& name : row.names)
            if (name.spelling == Spelling::kRemoved || number_free_for(name.number, place)) return true;
        return false;
    }

    void own(size_t player, int place) {
        owner_[place] = static_cast<int>(player);
        players_[player].owned = place;
        if (is_row(place)) rename_to_written(place, true);
    }

    // Each name of a row without a written one takes its number where that is free; a set-aside
    // row a player owns takes a fresh number when its own is another's.
    void rename_to_written(int row, bool owned) {
        const FolderTable::Row& at = rows_[row];
        if (has_written(at)) return;
        bool renamed = false;
        for (const FolderTable::Name& name : at.names) {
            if (!number_free_for(name.number, row)) continue;
            rename(row, name, name.number);
            renamed = true;
        }
        if (renamed || !owned) return;
        for (const FolderTable::Name& name : at.names) {
            if (name.spelling != Spelling::kRemoved) continue;
            rename(row, name, fresh_number());
            return;
        }
    }

    void rename(int row, const FolderTable::Name& name, int64_t number) {
        reserved_.insert(number);
        renamed_[row].push_back(number);
        renames_.push_back(
            FolderRename{row, name.child, std::to_string(number), name.spelling == Spelling::kRemoved});
    }

    // The lowest from the next number up that nothing holds and no entry names.
    int64_t fresh_number() {
        constexpr int64_t kNumbers = ProfileFolders::kMaxNumber + 1;
        for (int64_t i = 0; i < kNumbers; ++i) {
            const int64_t number = (next_ + i) % kNumbers;
            if (holder_.count(number) != 0 || reserved_.count(number) != 0 || named_.count(number) != 0)
                continue;
            next_ = std::max(next_, number + 1);
            return number;
        }
        return -1;
    }

    // The written numbers of a row once this start's renames are done.
    std::vector<int64_t> written_numbers(int row) const {
        std::vector<int64_t> numbers;
        for (const FolderTable::Name& name : rows_[row].names)
            if (name.spelling == Spelling::kWritten) numbers.push_back(name.number);
        if (const auto renamed = renamed_.find(row); renamed != renamed_.end())
            numbers.insert(numbers.end(), renamed->second.begin(), renamed->second.end());
        return numbers;
    }

    // The number an entry named if it reaches the row as written, else the row's lowest.
    int64_t folder_number(const Player& player) const {
        const int place = player.owned;
        if (!is_row(place)) return absent_numbers_[place - rows_.size()];
        const std::vector<int64_t> written = written_numbers(place);
        for (const Candidate& candidate : player.candidates) {
            if (candidate.place != place) continue;
            if (candidate.named == rows_[place].landing ||
                std::find(written.begin(), written.end(), candidate.named) != written.end())
                return candidate.named;
        }
        return written.empty() ? rows_[place].landing : *std::min_element(written.begin(), written.end());
    }

    bool undecided() const {
        return std::any_of(players_.begin(), players_.end(),
                           [](const Player& p) { return p.owned == kNone; });
    }

    void own_candidates_naming_them() {
        for (size_t p = 0; p < players_.size(); ++p) {
            if (players_[p].owned != kNone) continue;
            for (const Candidate& candidate : players_[p].candidates) {
                if (free(candidate.place) && usable(candidate.place) &&
                    profile(candidate.place) == players_[p].name) {
                    own(p, candidate.place);
                    break;
                }
            }
        }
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

    // A profile that does not read cannot tell whose the folder is: it goes to the first player
    // naming it. A missing link out leads nowhere the game may make a folder.
    void own_candidates_not_telling() {
        for (size_t p = 0; p < players_.size(); ++p) {
            if (players_[p].owned != kNone) continue;
            for (const Candidate& candidate : players_[p].candidates) {
                const int place = candidate.place;
                if (free(place) && (exists(place) || made_when_owned(place)) && profile(place).empty() &&
                    usable(place)) {
                    own(p, place);
                    break;
                }
            }
        }
    }

    // Set-aside rows no player owns: put back while an entry names them or their profile names a
    // player, finished once the list read whole does not.
    void settle_removals(ListDecision& out) {
        for (const int row : order_) {
            const FolderTable::Row& at = rows_[row];
            if (!free(row) || !only_removed(at)) continue;
            const bool claimed = claims_[row] > 0 || (!at.profile.empty() && by_name_.count(at.profile) != 0);
            if (claimed) {
                rename_to_written(row, false);
            } else if (list_.how == StoredRead::kRead) {
                for (const FolderTable::Name& name : at.names) out.finished.push_back(name.child);
            }
        }
    }

    bool players_decided(ListDecision& out) {
        bool changed = merged_ || list_.dropped != 0;
        for (const Player& player : players_) {
            const int64_t number = player.owned == kNone ? -1 : folder_number(player);
            changed = changed || number != player.first_number;
            const std::string folder = number < 0 ? "" : table_.path(number);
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
    void relist(ListDecision& out) {
        std::unordered_set<std::string> names;
        int64_t bytes = kListHeadBytes;
        for (const UserEntry& entry : out.entries) {
            names.insert(entry.name);
            bytes += list_entry_bytes(entry);
        }
        for (const int row : order_) {
            const FolderTable::Row& at = rows_[row];
            if (!free(row) || !at.exists || at.outside || !has_written(at)) continue;
            const std::vector<int64_t> written = written_numbers(row);
            std::string name = at.profile;
            for (const int64_t number : written) {
                if (!name.empty() || list_.how != StoredRead::kMissing) break;
                if (const auto hint = list_.hints.find(number); hint != list_.hints.end())
                    name = hint->second;
            }
            const std::string folder = table_.path(*std::min_element(written.begin(), written.end()));
            UserEntry entry{name, folder, folder + "/user.dat"};
            const int64_t added = list_entry_bytes(entry);
            if (name.empty() || name.size() > User::kMaxNameBytes || names.count(name) != 0 ||
                out.entries.size() >= static_cast<size_t>(kMaxListedProfiles) ||
                bytes + added > kMaxListFileBytes) {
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
        for (const auto& [number, holder] : holder_) next = std::max(next, number + 1);
        for (const UserEntry& entry : out.entries)
            next = std::max(next, ProfileFolders::number_of(entry.folder) + 1);
        return static_cast<int32_t>(std::min(next, ProfileFolders::kMaxNumber));
    }

    // A set-aside child in the way of the removal's: another player's, named by another entry, or
    // holding a profile of another listed player.
    bool claimed_by_another(int row, size_t player, const std::unordered_set<int>& others) const {
        const std::string& name = rows_[row].profile;
        return (owner_[row] != kNone && owner_[row] != static_cast<int>(player)) || others.count(row) != 0 ||
               (!name.empty() && name != players_[player].name && by_name_.count(name) != 0);
    }

    bool hinted(int row, const std::string& name) const {
        for (const int64_t number : written_numbers(row))
            if (const auto hint = list_.hints.find(number); hint != list_.hints.end() && hint->second == name)
                return true;
        return false;
    }

    std::vector<int> removal_rows(size_t player, const std::unordered_set<int>& others) const {
        std::vector<int> rows;
        const int own_row = players_[player].owned;
        if (is_row(own_row) && others.count(own_row) == 0) rows.push_back(own_row);
        const std::string& name = players_[player].name;
        for (const int row : order_) {
            const FolderTable::Row& at = rows_[row];
            if (row == own_row || !free(row) || others.count(row) != 0 || !at.exists || !has_written(at))
                continue;
            if (at.profile == name || (at.profile.empty() && hinted(row, name))) rows.push_back(row);
        }
        return rows;
    }

    const FolderTable& table_;
    const std::vector<FolderTable::Row>& rows_;
    const ListInput& list_;
    std::unordered_map<int64_t, int> holder_;
    std::unordered_map<std::string, int> by_child_;
    std::unordered_set<std::string> files_;
    // Per number: the rank of the spelling that reaches it, and the row.
    std::unordered_map<int64_t, std::pair<int, int>> by_number_;
    std::unordered_map<int64_t, int> absent_;
    std::vector<int64_t> absent_numbers_;
    std::vector<Player> players_;
    std::unordered_map<std::string, size_t> by_name_;
    // Per place: how many players name it, and the one that owns it.
    std::vector<int> claims_;
    std::vector<int> owner_;
    std::vector<int> order_;
    // The numbers entries name in any spelling: a fresh number is none of them.
    std::unordered_set<int64_t> named_;
    std::unordered_set<int64_t> reserved_;
    std::unordered_map<int, std::vector<int64_t>> renamed_;
    std::vector<FolderRename> renames_;
    int64_t next_ = 0;
    bool merged_ = false;
};

ListDecision Decider::list_decision() {
    own_plain();
    own_rest();
    ListDecision out;
    const bool changed = players_decided(out);
    settle_removals(out);
    out.renames = renames_;
    const bool repaired = list_.how != StoredRead::kRead || changed;
    if (repaired) relist(out);
    out.write = list_.how == StoredRead::kDamaged || (list_.how == StoredRead::kRead && changed) ||
                (list_.how == StoredRead::kMissing && !out.entries.empty());
    out.next = next_number(out);
    return out;
}

RemovalDecision Decider::removal(const std::string& name) {
    own_plain();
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
    for (const int row : removal_rows(player, others)) {
        for (const FolderTable::Name& folder : rows_[row].names) {
            if (folder.spelling != Spelling::kWritten) continue;
            out.set_aside.push_back(folder.child);
            const std::string aside = folder.child + ProfileFolders::kRemovalMark;
            if (const auto in_way = by_child_.find(aside); in_way != by_child_.end()) {
                if (claimed_by_another(in_way->second, player, others)) out.blocked = true;
                out.cleared.push_back(aside);
            } else if (files_.count(aside) != 0) {
                out.cleared.push_back(aside);
            }
        }
    }
    return out;
}

}  // namespace

std::vector<int> profiles_needed(const FolderTable& table, const ListInput& list) {
    Decider decider(table, list);
    decider.own_plain();
    return decider.needed();
}

ListDecision decide_list(const FolderTable& table, const ListInput& list) {
    return Decider(table, list).list_decision();
}

RemovalDecision decide_removal(const FolderTable& table, const ListInput& list, const std::string& name) {
    return Decider(table, list).removal(name);
}

}  // namespace zelvo::kandrel
