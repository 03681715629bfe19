#pragma once
#include <string>

namespace platform {

// The calling thread's last system error number (errno) and its text.
int LastErrorCode();
std::string ErrorText(int code);

}  // namespace platform
