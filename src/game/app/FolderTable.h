#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

namespace zelvo::kandrel {

// The player folders under the profiles folder, one row a folder as it is on the disk (links
// followed), read from one listing. Each row holds every child name that reaches it: a number as
// the game writes it, a spelling with leading zeros, or a number set aside for removal, each
// perhaps a link. A link to a child set aside ("1" while "1.removed" is there) or put back reaches
// the folder under its other name, wherever the chain of links it starts then leads. A link whose
// target is not there otherwise is a row of its own, keyed by where it leads: links to one missing
// number of the profiles folder are one row. A plain file only takes its number. Profiles are read
// afterwards, only for the rows a decision asks for.
class FolderTable {
public:
    enum class Spelling { kWritten, kZeros, kRemoved };
    struct Name {
        std::string child;  // the name in the profiles folder
        int64_t number = -1;
        Spelling spelling = Spelling::kWritten;
        bool link = false;
        // A link to another child of the profiles folder (there or not): a way to a folder named
        // otherwise, where a link out is the folder's own name here.
        bool via_child = false;
        // That child's name.
        std::string leads_to = {};
    };
    struct Row {
        // Folders first, then links, each in the listing's order; links that reach the folder
        // only through a child set aside or put back come last.
        std::vector<Name> names;
        // Reached only by links that lead out of the profiles folder: nothing is ever made there.
        bool outside = false;
        // False for links whose target is not there (or that loop).
        bool exists = true;
        // Where a missing target inside the profiles folder would be: the number its folder takes
        // once made; -1 for none.
        int64_t landing = -1;
        // The name its profile holds; empty when it does not read or was not read.
        std::string profile;
    };

    // An empty table of the profiles folder: rows are then added by hand (tests).
    explicit FolderTable(std::string profiles) : profiles_(std::move(profiles)) {}
    // The profiles folder as one listing finds it; a plain folder costs no look beyond the
    // listing unless a link is there.
    static FolderTable read(const std::string& profiles);

    int add_row(Row row);
    // A plain file holding the child's name.
    void add_file(const Name& file);
    // The profiles of the given rows, read through their first name; rows not there are skipped.
    void read_profiles(const std::vector<int>& rows);

    const std::string& profiles() const { return profiles_; }
    const std::vector<Row>& rows() const { return rows_; }
    const std::vector<Name>& files() const { return files_; }
    std::string path(int64_t number) const { return profiles_ + "/" + std::to_string(number); }
    std::string child_path(const std::string& child) const { return profiles_ + "/" + child; }
    // A child holds the number in any spelling, or a missing link target would.
    bool taken(int64_t number) const { return taken_.count(number) != 0; }

    // A child's name as a player folder's name; false for any other name.
    static bool parse(const std::string& child, Name& out);

private:
    void take(const Row& row);

    std::string profiles_;
    std::vector<Row> rows_;
    std::vector<Name> files_;
    std::unordered_set<int64_t> taken_;
};

}  // namespace zelvo::kandrel
