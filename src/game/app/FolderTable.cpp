#include "game/app/FolderTable.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "game/app/ProfileFolders.h"
#include "platform/system/file.h"

namespace zelvo::kandrel {

namespace {

// What a link leads to when its target is not there.
struct Landing {
    // The number its folder would take; -1 when it leads out or loops.
    int64_t number = -1;
    // Where it leads, keying the row of the links that lead out to one place.
    std::string target;
    // The missing child of the profiles folder it leads to; empty when it leads out or loops.
    std::string child;
};

// The children of one listing, sorted by what they are, and the look-ups that follow links.
class TableReader {
public:
    explicit TableReader(const std::string& profiles)
        : table_(profiles), native_(platform::NativePath(profiles)) {}

    FolderTable read() {
        std::vector<platform::DirEntry> entries;
        platform::ListDirectory(native_, entries);
        for (const platform::DirEntry& entry : entries) sort(entry);
        if (links_.empty()) {
            // Without a link no two children are one folder: no folder is looked at again.
            for (FolderTable::Name& folder : folders_) {
                FolderTable::Row row;
                row.names.push_back(std::move(folder));
                table_.add_row(std::move(row));
            }
            return std::move(table_);
        }
        join_by_identity();
        return std::move(table_);
    }

private:
    void sort(const platform::DirEntry& entry) {
        FolderTable::Name name;
        if (!FolderTable::parse(entry.name, name)) return;
        name.link = entry.isSymlink;
        if (entry.isSymlink) {
            link_children_.insert(entry.name);
            links_.push_back(std::move(name));
        } else if (entry.isDirectory) {
            folders_.push_back(std::move(name));
        } else {
            table_.add_file(name);
        }
    }

    void join_by_identity() {
        for (FolderTable::Name& folder : folders_) {
            platform::FileIdentity identity;
            if (!platform::GetFileIdentity(native_ + "/" + folder.child, identity)) {
                // Gone since the listing: what was there still takes its number.
                table_.add_file(folder);
                continue;
            }
            add_to(by_identity_[identity], std::move(folder), true);
        }
        for (FolderTable::Name& link : links_) {
            const std::string path = native_ + "/" + link.child;
            platform::FileIdentity identity;
            if (!platform::GetFileIdentity(path, identity)) {
                const std::string target = platform::LinkTarget(path);
                link.via_child = leads_inside(target);
                if (link.via_child) link.leads_to = ProfileFolders::last_part(target);
                const Landing landing = landing_of(link.child);
                if (set_aside_side(landing, identity)) {
                    // On the disk it leads nowhere: a folder out of the profiles folder it joins
                    // stays one that only links out reach.
                    through_twin_.insert(link.child);
                    add_to(by_identity_[identity], std::move(link), false);
                } else {
                    add_dangling(std::move(link), landing);
                }
            } else if (!platform::IsDirectory(path)) {
                table_.add_file(link);
            } else {
                const std::string target = platform::LinkTarget(path);
                const bool inside = leads_inside(target);
                link.via_child = inside;
                if (inside) link.leads_to = ProfileFolders::last_part(target);
                add_to(by_identity_[identity], std::move(link), inside);
            }
        }
        std::vector<std::pair<size_t, FolderTable::Row>> ordered;
        for (auto& [identity, row] : by_identity_) ordered.emplace_back(first_seen_[&row], std::move(row));
        for (auto& [key, row] : by_landing_) ordered.emplace_back(first_seen_[&row], std::move(row));
        std::sort(ordered.begin(), ordered.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (auto& [order, row] : ordered) {
            // The first name reaches the folder as it is named now: profiles are read through it.
            std::stable_partition(row.names.begin(), row.names.end(), [this](const FolderTable::Name& name) {
                return through_twin_.count(name.child) == 0;
            });
            table_.add_row(std::move(row));
        }
    }

    void add_to(FolderTable::Row& row, FolderTable::Name name, bool inside) {
        if (row.names.empty()) {
            row.outside = true;
            const size_t order = first_seen_.size();
            first_seen_[&row] = order;
        }
        row.outside = row.outside && !inside;
        row.names.push_back(std::move(name));
    }

    // A link to a child set aside, or put back, reaches the folder under its other name: a removal
    // or its undoing never breaks a link to the folder it renames.
    bool set_aside_side(const Landing& landing, platform::FileIdentity& identity) const {
        // A chain through a set-aside link may lead out to a folder that is there.
        if (landing.child.empty())
            return !landing.target.empty() && platform::IsDirectory(landing.target) &&
                   platform::GetFileIdentity(landing.target, identity);
        // The child itself where a chain through a set-aside link ends at a folder that is there.
        for (const std::string& other : {landing.child, landing.child + ProfileFolders::kRemovalMark,
                                         ProfileFolders::set_aside_from(landing.child)}) {
            if (other.empty() || link_children_.count(other) != 0) continue;
            const std::string path = native_ + "/" + other;
            if (platform::IsDirectory(path) && platform::GetFileIdentity(path, identity)) return true;
        }
        return false;
    }

    void add_dangling(FolderTable::Name link, const Landing& landing) {
        const std::string key = landing.number >= 0 ? std::to_string(landing.number) : "/" + landing.target;
        FolderTable::Row& row = by_landing_[key];
        add_to(row, std::move(link), landing.number >= 0);
        row.exists = false;
        row.landing = landing.number;
    }

    // Follows links from child to child of the profiles folder to the number the first missing
    // target would be.
    Landing landing_of(const std::string& child) {
        Landing landing;
        std::set<std::string> seen;
        std::string at = child;
        while (seen.insert(at).second) {
            landing.target = platform::LinkTarget(native_ + "/" + at);
            if (!leads_inside(landing.target)) return landing;
            at = ProfileFolders::last_part(landing.target);
            // A link set aside or put back is followed under its other name, as a folder is; a
            // folder there ends the chain, whatever a link of its other name leads to.
            const bool folder = link_children_.count(at) == 0 && platform::IsDirectory(native_ + "/" + at);
            if (link_children_.count(at) == 0 && (folder || !other_link(at, seen, at))) {
                landing.child = at;
                landing.number = ProfileFolders::number_of(at);
                return landing;
            }
        }
        return landing;
    }

    // The link named as the child set aside or put back, where the child itself is no link.
    bool other_link(const std::string& child, const std::set<std::string>& seen, std::string& out) const {
        for (const std::string& other :
             {child + ProfileFolders::kRemovalMark, ProfileFolders::set_aside_from(child)}) {
            if (!other.empty() && link_children_.count(other) != 0 && seen.count(other) == 0) {
                out = other;
                return true;
            }
        }
        return false;
    }

    // The target is a child of the profiles folder.
    bool leads_inside(const std::string& target) {
        const size_t slash = target.find_last_of('/');
        if (slash == std::string::npos) return false;
        const std::string parent = target.substr(0, slash);
        if (parent == native_) return true;
        if (!profiles_identity_) {
            platform::FileIdentity identity;
            profiles_identity_ =
                platform::GetFileIdentity(native_, identity) ? std::optional(identity) : std::nullopt;
            if (!profiles_identity_) return false;
        }
        platform::FileIdentity identity;
        return platform::GetFileIdentity(parent + "/", identity) && identity == *profiles_identity_;
    }

    FolderTable table_;
    std::string native_;
    std::vector<FolderTable::Name> folders_;
    std::vector<FolderTable::Name> links_;
    std::set<std::string> link_children_;
    // Links that reach their folder only through a child set aside or put back since.
    std::set<std::string> through_twin_;
    std::map<platform::FileIdentity, FolderTable::Row> by_identity_;
    std::map<std::string, FolderTable::Row> by_landing_;
    // The rows in the order their first name was met, so the table does not depend on identities.
    std::map<const FolderTable::Row*, size_t> first_seen_;
    std::optional<platform::FileIdentity> profiles_identity_;
};

}  // namespace

FolderTable FolderTable::read(const std::string& profiles) { return TableReader(profiles).read(); }

bool FolderTable::parse(const std::string& child, Name& out) {
    if (const int64_t written = ProfileFolders::number_of(child); written >= 0) {
        out = Name{child, written, Spelling::kWritten};
    } else if (const int64_t zeros = ProfileFolders::number_spelled_otherwise(child); zeros >= 0) {
        out = Name{child, zeros, Spelling::kZeros};
    } else if (const int64_t aside = ProfileFolders::number_set_aside(child); aside >= 0) {
        out = Name{child, aside, Spelling::kRemoved};
    } else {
        return false;
    }
    return true;
}

int FolderTable::add_row(Row row) {
    take(row);
    rows_.push_back(std::move(row));
    return static_cast<int>(rows_.size()) - 1;
}

void FolderTable::add_file(const Name& file) {
    taken_.insert(file.number);
    files_.push_back(file);
}

void FolderTable::take(const Row& row) {
    for (const Name& name : row.names) taken_.insert(name.number);
    if (row.landing >= 0) taken_.insert(row.landing);
}

void FolderTable::read_profiles(const std::vector<int>& rows) {
    for (const int index : rows) {
        Row& row = rows_[index];
        if (row.exists && !row.names.empty())
            row.profile = ProfileFolders::read_profile_name(child_path(row.names.front().child));
    }
}

}  // namespace zelvo::kandrel
