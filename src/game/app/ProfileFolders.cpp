#include "game/app/ProfileFolders.h"

#include <algorithm>

#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "platform/system/file.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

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
}

const std::string& ProfileFolders::profile_name(int64_t number) {
    const auto known = profile_names_.find(number);
    if (known != profile_names_.end()) return known->second;
    User user;
    const bool read = read_stream_file(path(number) + "/user.dat", kMaxProfileBytes,
                                       [&user](io::IStream& in) { user.read(in); }) == StoredRead::kRead;
    return profile_names_[number] = read ? user.name() : "";
}

int64_t ProfileFolders::number_of(const std::string& folder) {
    // The longest plain number in range has ten digits.
    constexpr size_t kMaxDigits = 10;
    const size_t slash = folder.find_last_of("/\\");
    const std::string last = slash == std::string::npos ? folder : folder.substr(slash + 1);
    if (last.empty() || last.size() > kMaxDigits) return -1;
    if (!std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; })) return -1;
    const int64_t number = std::stoll(last);
    return number <= kMaxNumber ? number : -1;
}

}  // namespace zelvo::kandrel
