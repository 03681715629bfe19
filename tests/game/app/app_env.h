#pragma once
#include <string>

namespace zelvo::kandrel {
class App;
}

namespace kandrel::test {

// The folder the game tests pretend the program runs from (its xml/, data/ and config/ and the
// log land there) and the default log's text as it stands.
std::string GameProgramFolder();
std::string GameLogText();
// Starts the game's application in the game's window size on the pack in the working folder
// (xml/skin.xml, xml/texts.xml, xml/resources.xml) with the group "Common" loaded.
void StartGameAppOnPack(zelvo::kandrel::App& app);

}  // namespace kandrel::test
