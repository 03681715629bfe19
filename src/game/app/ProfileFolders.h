#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace zelvo::kandrel {

// What the profiles folder holds: its numbered player folders, what else takes a number there,
// and the name each folder's profile gives, read once and only when asked.
class ProfileFolders {
public:
    // Folder numbers stay in the positive int32 range the player list stores.
    static constexpr int64_t kMaxNumber = 0x7FFFFFFF;
    // A player's folder while it is removed: no longer a number, so never listed again from it.
    static constexpr const char* kRemovalMark = ".removed";
    // Far above what the game writes of a profile (every item, one name): a larger one is damage.
    static constexpr int64_t kMaxProfileBytes = 1 << 20;

    explicit ProfileFolders(std::string profiles);

    // Reads the folder's entries again (after folders were made, moved or deleted).
    void scan();
    std::string path(int64_t number) const { return profiles_ + "/" + std::to_string(number); }
    std::string removal_path(int64_t number) const { return path(number) + kRemovalMark; }
    // The numbered folders of their own (a link is not one), in ascending order.
    const std::set<int64_t>& numbered() const { return numbered_; }
    bool present(int64_t number) const { return numbered_.count(number) != 0; }
    // A link holds the number: a player's folder kept elsewhere.
    bool linked(int64_t number) const { return linked_.count(number) != 0; }
    // A file, folder or link holds the number, a link points at it, or a removal of that number
    // is unfinished.
    bool taken(int64_t number) const { return taken_.count(number) != 0; }
    // The numbers whose folders are left in their removal.
    const std::vector<int64_t>& removals() const { return removals_; }
    // The numbers that are one folder on the disk with this one (links to it, or the folder a
    // link of this number points at), itself included, in ascending order.
    std::vector<int64_t> one_folder(int64_t number) const;
    // The name the numbered folder's profile holds; empty when it does not read.
    const std::string& profile_name(int64_t number);

    // The folder number a path names by its last part, -1 unless it is a number in range in the
    // form the game writes it: digits only, no leading zero.
    static int64_t number_of(const std::string& folder);
    // The number a last part of digits with leading zeros spells ("007"), -1 for any other.
    static int64_t number_spelled_otherwise(const std::string& folder);
    // The number a last part set aside for removal holds ("3.removed"), -1 for any other.
    static int64_t number_set_aside(const std::string& folder);
    // A path's last part.
    static std::string last_part(const std::string& folder);
    // The name the profile in the folder holds; empty when it does not read.
    static std::string read_profile_name(const std::string& folder);

private:
    void find_shared_folders();
    // The number of the profiles folder's child a link points at, whether anything is there or
    // not; -1 for a link elsewhere.
    int64_t landing_number(int64_t linked) const;

    std::string profiles_;
    std::set<int64_t> numbered_;
    std::set<int64_t> linked_;
    std::set<int64_t> taken_;
    std::vector<int64_t> removals_;
    std::map<int64_t, std::string> profile_names_;
    // Each number that shares its folder on the disk with another, and the numbers sharing it.
    std::map<int64_t, std::vector<int64_t>> shared_;
};

}  // namespace zelvo::kandrel
