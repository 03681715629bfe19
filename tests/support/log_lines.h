#pragma once
// Reading one run's trace lines from the default log, which a test program shares between runs.
#include <algorithm>
#include <string>
#include <vector>

#include "support/framework_app.h"

namespace kandrel::test {

// The log's lines from the last that contains `first` on: one run's lines.
inline std::vector<std::string> LogLinesSince(const std::string& first) {
    const std::vector<std::string> lines = ScriptedPlayer::log_lines();
    auto it = std::find_if(lines.rbegin(), lines.rend(),
                           [&](const std::string& l) { return l.find(first) != std::string::npos; });
    if (it == lines.rend()) return {};
    return {it.base() - 1, lines.end()};
}

// Whether the texts appear in the lines in this order.
inline bool InOrder(const std::vector<std::string>& lines, const std::vector<std::string>& texts) {
    size_t next = 0;
    for (const std::string& line : lines)
        if (next < texts.size() && line.find(texts[next]) != std::string::npos) ++next;
    return next == texts.size();
}

}  // namespace kandrel::test
