/*
 * Counts commit steps in one state shared by the whole program and refuses them once the limit is
 * reached.
 */
#include "game/app/CommitCut.h"

namespace zelvo::kandrel {
namespace {

struct CutState {
    std::optional<int> limit;
    int run = 0;
    bool cut = false;
};

CutState& state() {
    static CutState cut;
    return cut;
}

}  // namespace

void CommitCut::limit(std::optional<int> steps) { state() = CutState{steps, 0, false}; }

int CommitCut::steps_run() { return state().run; }

bool CommitCut::cut() { return state().cut; }

bool CommitCut::allow() {
    CutState& cut = state();
    // With a limit of 2, two calls return true and the third false; refusals then last until limit
    // is called again.
    if (cut.cut || (cut.limit && cut.run >= *cut.limit)) {
        cut.cut = true;
        return false;
    }
    ++cut.run;
    return true;
}

}  // namespace zelvo::kandrel
