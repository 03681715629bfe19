#pragma once
#include <string>

namespace kandrel::test {

// The folder the zelvo tests pretend the program runs from, and the program's path there
// (base name "test_zelvo"), so the log and level files land in the test's temporary root.
std::string ZelvoProgramFolder();
std::string ZelvoProgramPath();
// The default log file's text as it stands (CR LF kept).
std::string DefaultLogText();

}  // namespace kandrel::test
