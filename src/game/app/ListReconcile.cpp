#include "game/app/ListReconcile.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>

namespace zelvo::kandrel {
namespace {

struct Player {
    std::string name;
    // The folders its entries name, in order, each once.
    std::vector<int64_t> candidates;
    // The folder its first entry names, -1 for none.
    int64_t first_named = -1;
    int64_t owned = -1;
    bool decided = false;
};

class Reconciler {
public:
    Reconciler(const std::vector<UserEntry>& read, ProfileFolders& folders) : folders_(folders) {
        gather(read);
    }

    ReconciledEntries decide() {
        own_plain_folders();
        own_candidates_naming_them();
        own_folders_naming_them();
        own_first_free_candidates();
        ReconciledEntries out;
        out.changed = merged_;
        for (const Player& player : players_) {
            out.changed = out.changed || player.owned != player.first_named;
            const std::string folder = player.owned >= 0 ? folders_.path(player.owned) : "";
            out.entries.push_back(UserEntry{player.name, folder, folder.empty() ? "" : folder + "/user.dat"});
        }
        return out;
    }

private:
    void gather(const std::vector<UserEntry>& read) {
        std::map<std::string, size_t> by_name;
        // Each player's candidates, for a look-up that does not grow with their count.
        std::set<std::pair<size_t, int64_t>> named;
        for (const UserEntry& entry : read) {
            const auto [at, fresh] = by_name.emplace(entry.name, players_.size());
            if (fresh) {
                players_.emplace_back();
                players_.back().name = entry.name;
            }
            merged_ = merged_ || !fresh;
            Player& player = players_[at->second];
            const int64_t number = ProfileFolders::number_of(entry.folder);
            if (fresh) player.first_named = number;
            if (number < 0 || !named.emplace(at->second, number).second) continue;
            player.candidates.push_back(number);
            ++claims_[number];
        }
    }

    // Numbers that are one folder on the disk (a link to another) are owned together.
    void own(Player& player, int64_t number) {
        player.owned = number;
        player.decided = true;
        for (const int64_t same : folders_.one_folder(number)) owned_.insert(same);
    }
    bool free(int64_t number) const { return owned_.count(number) == 0; }
    // A link to a numbered folder reads that folder's profile; another link's cannot tell.
    std::string profile_name(int64_t number) {
        for (const int64_t same : folders_.one_folder(number))
            if (folders_.present(same)) return folders_.profile_name(same);
        return std::string();
    }

    void own_plain_folders() {
        for (Player& player : players_) {
            if (player.candidates.size() != 1) continue;
            const int64_t only = player.candidates.front();
            if (claims_[only] == 1 && folders_.present(only)) own(player, only);
        }
    }

    void own_candidates_naming_them() {
        for (Player& player : players_) {
            if (player.decided) continue;
            for (const int64_t number : player.candidates) {
                if (free(number) && profile_name(number) == player.name) {
                    own(player, number);
                    break;
                }
            }
        }
    }

    void own_folders_naming_them() {
        if (std::all_of(players_.begin(), players_.end(), [](const Player& p) { return p.decided; })) return;
        // The lowest free folder whose profile holds each name.
        std::map<std::string, int64_t> holding;
        for (const int64_t number : folders_.numbered()) {
            const std::string name = free(number) ? folders_.profile_name(number) : std::string();
            if (!name.empty()) holding.emplace(name, number);
        }
        for (Player& player : players_) {
            if (player.decided) continue;
            const auto found = holding.find(player.name);
            if (found != holding.end()) own(player, found->second);
        }
    }

    void own_first_free_candidates() {
        for (Player& player : players_) {
            if (player.decided) continue;
            for (const int64_t number : player.candidates) {
                // A profile that does not read cannot tell whose the folder is; a number a plain
                // file holds is no folder to save in, a link may be one.
                const bool usable =
                    folders_.present(number) || folders_.linked(number) || !folders_.taken(number);
                if (free(number) && usable && profile_name(number).empty()) {
                    own(player, number);
                    break;
                }
            }
        }
    }

    ProfileFolders& folders_;
    std::vector<Player> players_;
    std::map<int64_t, int> claims_;
    std::set<int64_t> owned_;
    bool merged_ = false;
};

}  // namespace

ReconciledEntries reconcile_entries(const std::vector<UserEntry>& read, ProfileFolders& folders) {
    return Reconciler(read, folders).decide();
}

}  // namespace zelvo::kandrel
