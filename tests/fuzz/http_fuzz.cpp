// HTTP answers as a server might send them, in pieces: the first byte sets the piece size, the
// rest is the answer. The kept content never exceeds the cap, and a decided answer stays decided.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/crash/HTTPResponseParser.h"
#include "fuzz/fuzz_target.h"

using Plinth::HTTPResponseParser;

KANDREL_FUZZ_TARGET(http) {
    if (size < 1) return 0;
    const size_t piece = size_t(data[0]) + 1;
    std::string kept;
    HTTPResponseParser parser([&](const char* d, size_t n) { kept.append(d, n); }, [&] { kept.clear(); });
    HTTPResponseParser::Outcome outcome = HTTPResponseParser::kMore;
    for (size_t at = 1; at < size && outcome == HTTPResponseParser::kMore; at += piece) {
        const size_t n = std::min(piece, size - at);
        outcome = parser.Feed(reinterpret_cast<const char*>(data + at), n);
    }
    if (outcome == HTTPResponseParser::kMore) outcome = parser.Close();
    if (kept.size() > size_t(HTTPResponseParser::kMaxContentBytes)) std::abort();
    if (parser.Close() != outcome || parser.Feed("x", 1) != outcome) std::abort();
    return 0;
}
