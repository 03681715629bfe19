/*
 * Streams one line into the channel's default entry when that entry tests true; null text gives an
 * empty line.
 */
#include "zelvo/log_write.h"

namespace zelvo {

void log_write(LogChannel& channel, const char* text) {
    if (LogEntry entry = channel.begin_default_entry()) entry << (text ? text : "") << std::endl;
}

void log_write_string(LogChannel& channel, const std::string& text) {
    if (LogEntry entry = channel.begin_default_entry()) entry << text << std::endl;
}

}  // namespace zelvo
