#pragma once
#include <string>
#include <vector>

namespace zelvo::kandrel {

// What solving a puzzle is worth: groups of turns over which the points fall linearly from
// the group's points to the next group's, reaching 0 after the last group.
class PuzzlePoints {
public:
    struct Group {
        int points = 0;
        int next_points = 0;
        int turns = 0;
    };

    // Read from the levels file at the first call, then kept for the run.
    static const PuzzlePoints& get();
    // The next get() reads the levels file again.
    static void forget();
    // The groups root/puzzle_points/group_1, group_2, ... of a levels file, up to the first
    // without points; none when the file cannot be read. A value that is not a whole number
    // raises std::domain_error("Cannot convert value to Int").
    static PuzzlePoints read(const std::string& levels_file);

    explicit PuzzlePoints(std::vector<Group> groups = {}) : groups_(std::move(groups)) {}
    int points(int turns) const;
    const std::vector<Group>& groups() const { return groups_; }

private:
    std::vector<Group> groups_;
};

// The points of a puzzle solved in this many turns, by the levels file's groups.
inline int puzzle_points(int turns) { return PuzzlePoints::get().points(turns); }

}  // namespace zelvo::kandrel
