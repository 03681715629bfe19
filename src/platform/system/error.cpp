#include "platform/system/error.h"

#include <cerrno>
#include <cstring>

namespace platform {

int LastErrorCode() { return errno; }

std::string ErrorText(int code) {
    char buf[256];
    // GNU strerror_r may return a static string rather than fill buf.
    const char* text = strerror_r(code, buf, sizeof buf);
    return text ? text : "Unknown error " + std::to_string(code);
}

}  // namespace platform
