// The settings store's file over any bytes: read, written and erased through.
#include "fuzz/fuzz_target.h"
#include "platform/system/registry.h"

KANDREL_FUZZ_TARGET(settings) {
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".dat");
    platform::RegistryStore store(path);
    uint32_t type = 0;
    std::string bytes;
    uint32_t number = 0;
    store.Read("SOFTWARE\\Maker\\Game", "Name", type, bytes);
    store.ReadDword("SOFTWARE\\Maker\\Game", "Count", number);
    // The sum is unsigned, so a count read as 4294967295 wraps to 0 instead of overflowing.
    store.WriteDword("SOFTWARE\\Maker\\Game", "Count", number + 1);
    // The path and name of the first read in other letter case, which the Windows registry treats
    // as the same.
    store.ReadString("Software\\maker\\game", "name", bytes);
    store.Erase("SOFTWARE\\Maker\\Game", "Name");
    return 0;
}
