#pragma once
#include <optional>

namespace zelvo::kandrel {

// Where a test ends the player list's commits as a kill would. Each step of a start's or a
// removal's commit on the disk (a rename, a folder made, the list written, a deletion) asks
// before it runs; once the limit is reached no further step runs, and the commit stops where it is.
// The object that ran it is then of no further use: the next start reads the disk afresh.
class CommitCut {
public:
    // From now on at most `steps` steps run in all; none: no limit (the default).
    static void limit(std::optional<int> steps);
    // The steps run since the limit was last set.
    static int steps_run();
    // A step was refused since the limit was last set.
    static bool cut();
    // Asked before each step: false when it must not run.
    static bool allow();
};

}  // namespace zelvo::kandrel
