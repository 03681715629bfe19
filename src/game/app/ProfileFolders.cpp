/*
 * Turns child names of the profiles folder into numbers and ties folders to player names, keeping
 * no state. Each number function cuts the path with last_part, has digits_of accept or refuse the
 * digits, uses written_form to tell plain spellings from zero-padded ones, and leaves the upper
 * limit to in_range. The result is -1 where no number fits.
 */
#include "game/app/ProfileFolders.h"

#include <algorithm>
#include <optional>

#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "zelvo/stream.h"

namespace zelvo::kandrel {

namespace {

// The last part of a path when it is digits only, leading zeros aside in the count a number in
// range may have.
std::optional<std::string> digits_of(const std::string& folder) {
    // The longest number in range has ten digits.
    constexpr size_t kMaxDigits = 10;
    const std::string last = ProfileFolders::last_part(folder);
    if (last.empty() || !std::all_of(last.begin(), last.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // For all zeros the search gives npos, so the minimum keeps the last zero as the number: "000"
    // gives 2.
    const size_t first = std::min(last.find_first_not_of('0'), last.size() - 1);
    if (last.size() - first > kMaxDigits) return std::nullopt;
    return last;
}

// Needs digits that digits_of let through: at most ten after the zeros, so stoll cannot overflow.
// Ten digits can still pass the limit: "2147483648" gives -1.
int64_t in_range(const std::string& digits) {
    const int64_t number =
        std::stoll(digits.substr(std::min(digits.find_first_not_of('0'), digits.size() - 1)));
    return number <= ProfileFolders::kMaxNumber ? number : -1;
}

bool written_form(const std::string& digits) { return digits.size() == 1 || digits[0] != '0'; }

}  // namespace

std::string ProfileFolders::read_profile_name(const std::string& folder) {
    User user;
    const bool read = read_stream_file(folder + "/user.dat", kMaxProfileBytes,
                                       [&user](io::IStream& in) { user.read(in); }) == StoredRead::kRead;
    // User::read fills the name before the sets that may throw, so a failed read can leave a name
    // behind; it is not used.
    return read ? user.name() : "";
}

bool ProfileFolders::gives(const std::vector<UserEntry>& entries, const std::string& player,
                           const std::string& child) {
    return std::any_of(entries.begin(), entries.end(), [&](const UserEntry& entry) {
        // Spellings are compared, not numbers: an entry ending in "007" does not give "7".
        return entry.name == player && last_part(entry.folder) == child;
    });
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
    // A folder spelled with leading zeros is set aside under its own spelling too.
    const std::string from = last.substr(0, last.size() - mark.size());
    const int64_t written = number_of(from);
    return written >= 0 ? written : number_spelled_otherwise(from);
}

// Asks for no digits before the mark: "abc.removed" gives "abc", while ".removed" alone gives an
// empty string.
std::string ProfileFolders::set_aside_from(const std::string& child) {
    const std::string mark = kRemovalMark;
    return child.size() > mark.size() && child.ends_with(mark) ? child.substr(0, child.size() - mark.size())
                                                               : "";
}

}  // namespace zelvo::kandrel
