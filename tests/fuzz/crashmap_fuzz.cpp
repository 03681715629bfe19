// Linker map files, and a report symbolised with what they hold. The input is the map; a fixed
// report asks for a few addresses.
#include <sstream>

#include "engine/crash/CrashReporter.h"
#include "fuzz/fuzz_target.h"

KANDREL_FUZZ_TARGET(crashmap) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    const Plinth::MapFileSymbols map = Plinth::ParseMapFile(in);
    Plinth::SymbolizeReport("Fault at 0001:00001000\n0001:00000010 0002:0000ffff\n", map);
    return 0;
}
