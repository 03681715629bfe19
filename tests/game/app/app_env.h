#pragma once
#include <string>

namespace kandrel::test {

// The folder the game tests pretend the program runs from (its xml/, data/ and config/ and the
// log land there) and the default log's text as it stands.
std::string GameProgramFolder();
std::string GameLogText();

}  // namespace kandrel::test
