#pragma once
#include <string>

#include "zelvo/log.h"

namespace zelvo {

// One line on the channel at its own severity and verbosity; nothing when the channel's level
// filters it out. Never fails the caller.
void log_write(LogChannel& channel, const char* text);
void log_write_string(LogChannel& channel, const std::string& text);

}  // namespace zelvo
