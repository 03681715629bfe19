#include "game/app/ProfileFolders.h"

#include <algorithm>
#include <optional>

#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "platform/system/file.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {

// The groups joined wherever they share a number, in one pass over their numbers: a profiles
// folder holds many numbers, and each stands for one group on the disk.
std::vector<std::set<int64_t>> merged(const std::vector<std::set<int64_t>>& groups) {
    std::map<int64_t, int64_t> parent;
    for (const std::set<int64_t>& group : groups)
        for (const int64_t number : group) parent.try_emplace(number, number);
    const auto root = [&parent](int64_t number) {
        while (parent[number] != number) number = parent[number] = parent[parent[number]];
        return number;
    };
    for (const std::set<int64_t>& group : groups) {
        const int64_t first = root(*group.begin());
        for (const int64_t number : group) parent[root(number)] = first;
    }
    std::map<int64_t, std::set<int64_t>> joined;
    for (const auto& [number, up] : parent) joined[root(number)].insert(number);
    std::vector<std::set<int64_t>> out;
    for (auto& [first, group] : joined) out.push_back(std::move(group));
    return out;
}

// The last part of a path when it is digits only, in the count a number in range may have.
std::optional<std::string> digits_of(const std::string& folder) {
    // The longest number in range has ten digits.
    constexpr size_t kMaxDigits = 10;
    const std::string last = ProfileFolders::last_part(folder);
    if (last.empty() || last.size() > kMaxDigits) return std::nullopt;
    if (!std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return last;
}

int64_t in_range(const std::string& digits) {
    const int64_t number = std::stoll(digits);
    return number <= ProfileFolders::kMaxNumber ? number : -1;
}

bool written_form(const std::string& digits) { return digits.size() == 1 || digits[0] != '0'; }

}  // namespace

ProfileFolders::ProfileFolders(std::string profiles) : profiles_(std::move(profiles)) { scan(); }

void ProfileFolders::scan() {
    numbered_.clear();
    linked_.clear();
    taken_.clear();
    removals_.clear();
    profile_names_.clear();
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(platform::NativePath(profiles_), entries);
    const std::string mark = kRemovalMark;
    for (const platform::DirEntry& entry : entries) {
        const std::string& name = entry.name;
        const bool removal = name.size() > mark.size() && name.ends_with(mark);
        const int64_t number = number_of(removal ? name.substr(0, name.size() - mark.size()) : name);
        if (number < 0) continue;
        taken_.insert(number);
        if (removal && (entry.isDirectory || entry.isSymlink))
            removals_.push_back(number);
        else if (!removal && entry.isDirectory)
            numbered_.insert(number);
        else if (!removal && entry.isSymlink)
            linked_.insert(number);
    }
    std::sort(removals_.begin(), removals_.end());
    find_shared_folders();
}

void ProfileFolders::find_shared_folders() {
    shared_.clear();
    // Only a link makes two numbers one folder: without one no folder is looked at again.
    if (linked_.empty()) return;
    std::map<platform::FileIdentity, std::set<int64_t>> by_identity;
    std::vector<std::set<int64_t>> groups;
    for (const std::set<int64_t>* numbers : {&numbered_, &linked_}) {
        for (const int64_t number : *numbers) {
            platform::FileIdentity identity;
            if (platform::GetFileIdentity(platform::NativePath(path(number)), identity)) {
                by_identity[identity].insert(number);
            } else if (const int64_t lands = landing_number(number); lands >= 0) {
                // A link to a number no folder holds yet is that folder once it is made: the number
                // is never given to another.
                taken_.insert(lands);
                groups.push_back({number, lands});
            }
        }
    }
    for (auto& [identity, numbers] : by_identity) groups.push_back(std::move(numbers));
    for (const std::set<int64_t>& group : merged(std::move(groups))) {
        if (group.size() < 2) continue;
        for (const int64_t number : group) shared_[number] = std::vector<int64_t>(group.begin(), group.end());
    }
}

int64_t ProfileFolders::landing_number(int64_t linked) const {
    const std::string target = platform::LinkTarget(platform::NativePath(path(linked)));
    const size_t slash = target.find_last_of('/');
    if (slash == std::string::npos) return -1;
    platform::FileIdentity folder, profiles;
    const bool here = platform::GetFileIdentity(target.substr(0, slash + 1), folder) &&
                      platform::GetFileIdentity(platform::NativePath(profiles_), profiles) &&
                      folder == profiles;
    return here ? number_of(target) : -1;
}

std::vector<int64_t> ProfileFolders::one_folder(int64_t number) const {
    const auto found = shared_.find(number);
    return found == shared_.end() ? std::vector<int64_t>{number} : found->second;
}

const std::string& ProfileFolders::profile_name(int64_t number) {
    const auto known = profile_names_.find(number);
    if (known != profile_names_.end()) return known->second;
    return profile_names_[number] = read_profile_name(path(number));
}

std::string ProfileFolders::read_profile_name(const std::string& folder) {
    User user;
    const bool read = read_stream_file(folder + "/user.dat", kMaxProfileBytes,
                                       [&user](io::IStream& in) { user.read(in); }) == StoredRead::kRead;
    return read ? user.name() : "";
}

std::string ProfileFolders::last_part(const std::string& folder) {
    const size_t slash = folder.find_last_of("/\\");
    return slash == std::string::npos ? folder : folder.substr(slash + 1);
}

int64_t ProfileFolders::number_of(const std::string& folder) {
    const std::optional<std::string> digits = digits_of(folder);
    return digits && written_form(*digits) ? in_range(*digits) : -1;
}

int64_t ProfileFolders::number_spelled_otherwise(const std::string& folder) {
    const std::optional<std::string> digits = digits_of(folder);
    return digits && !written_form(*digits) ? in_range(*digits) : -1;
}

int64_t ProfileFolders::number_set_aside(const std::string& folder) {
    const std::string last = last_part(folder);
    const std::string mark = kRemovalMark;
    if (last.size() <= mark.size() || !last.ends_with(mark)) return -1;
    return number_of(last.substr(0, last.size() - mark.size()));
}

}  // namespace zelvo::kandrel
