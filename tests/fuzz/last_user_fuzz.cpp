// The last player's name (last_logged_user.dat) over any bytes: the name read is written and
// read back the same.
#include "fuzz/fuzz_target.h"
#include "game/app/UserList.h"

KANDREL_FUZZ_TARGET(last_user) {
    const std::string profiles = kandrel::fuzz::FreshFolder("profiles");
    kandrel::fuzz::WriteFileBytes(profiles + "/last_logged_user.dat",
                                  std::string(reinterpret_cast<const char*>(data), size));
    zelvo::kandrel::UserList list(profiles);
    const std::string name = list.last_user();
    if (!list.set_last_user(name)) kandrel::fuzz::PropertyFailed("the name cannot be written");
    if (zelvo::kandrel::UserList(profiles).last_user() != name)
        kandrel::fuzz::PropertyFailed("the written name reads otherwise");
    return 0;
}
