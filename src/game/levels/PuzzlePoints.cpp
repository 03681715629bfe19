/*
 * Reads the scoring groups of puzzles from the levels file, keeps them for later calls and turns a
 * number of turns into points.
 */
#include "game/levels/PuzzlePoints.h"

#include "framework/plinth/ConfigAttribute.h"
#include "framework/plinth/XmlProperties.h"
#include "game/app/DataPaths.h"
#include "game/app/KeptForTheRun.h"

namespace zelvo::kandrel {

namespace {

KeptForTheRun<PuzzlePoints>& kept_puzzle_points() {
    static KeptForTheRun<PuzzlePoints> points;
    return points;
}

}  // namespace

const PuzzlePoints& PuzzlePoints::get() {
    return kept_puzzle_points().get([] { return read(levels_xml_path()); });
}

void PuzzlePoints::forget() { kept_puzzle_points().forget(); }

PuzzlePoints PuzzlePoints::read(const std::string& levels_file) {
    std::vector<Group> groups;
    zelvo::plinth::XmlProperties file;
    // With no groups, points() returns 0 for every number of turns.
    if (!file.load(levels_file)) return PuzzlePoints();
    for (int n = 1;; ++n) {
        const std::string group = "puzzle_points/group_" + std::to_string(n) + "/@";
        if (!file.has(group + "points")) break;
        Group next;
        next.points = zelvo::plinth::ConfigAttribute(file[group + "points"]).to_int();
        // A group without turns keeps 0: points() passes over it, yet its points still serve as
        // the value the group before it falls to.
        if (file.has(group + "turns"))
            next.turns = zelvo::plinth::ConfigAttribute(file[group + "turns"]).to_int();
        if (!groups.empty()) groups.back().next_points = next.points;
        groups.push_back(next);
    }
    return PuzzlePoints(std::move(groups));
}

int PuzzlePoints::points(int turns) const {
    double t = turns;
    for (const Group& group : groups_) {
        // With 100 points falling to 60 over 7 turns, 3 turns give 82.86, and the added 0.5 makes
        // the cast round to 83. At 7 turns the next group starts with t = 0 and its full 60. A
        // group of 0 turns fails this test for t = 0 and up, so it never divides by zero.
        if (t < group.turns) {
            return static_cast<int>(group.points - t / group.turns * (group.points - group.next_points) +
                                    0.5);
        }
        t -= group.turns;
    }
    return 0;
}

}  // namespace zelvo::kandrel
