#include "engine/crash/CrashReporter.h"
#include "game/main/GameEntry.h"

namespace {

// Faults are reported from the first moment, before the program's entry runs.
const bool kCrashFilterInstalled = (Plinth::InstallFilter(), true);

}  // namespace

int main() { return zelvo::kandrel::run_game(); }
