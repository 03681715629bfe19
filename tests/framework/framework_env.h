#pragma once
#include <string>

namespace kandrel::test {

// The folder the framework tests pretend the program runs from (so the log lands in the test's
// temporary root) and the default log's text as it stands.
std::string FrameworkProgramFolder();
std::string FrameworkLogText();

}  // namespace kandrel::test
