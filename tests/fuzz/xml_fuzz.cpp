// The XML reader over any bytes: every file ends in tokens, the end or an error.
#include "engine/resources/XMLParser.h"
#include "fuzz/fuzz_target.h"

KANDREL_FUZZ_TARGET(xml) {
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".xml");
    Plinth::XMLParser parser;
    if (!parser.OpenFile(path)) return 0;
    Plinth::XMLToken token;
    // Each token consumes at least one byte, so the loop ends; the cap is a guard only.
    for (size_t i = 0; i <= size + 1 && parser.ReadNext(token); ++i) {}
    return 0;
}
