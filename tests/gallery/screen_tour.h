#pragma once
// Every screen and state a player meets, reached through the window on the generated pack in the
// order one player meets them, each handed to a visitor while it shows. Two runs of the game:
// the first from the logos through the garden and the first meadow level; between them the
// saved adventure is moved on to the later locations (as many wins would have left it), and the
// second run visits their level kinds, the survival game to its end and the last level won.
#include <functional>
#include <string>

namespace kandrel::test {

class GamePlayer;

using StateVisitor = std::function<void(const std::string& state, GamePlayer& game)>;

// Call through ASSERT_NO_FATAL_FAILURE: a state that does not come fails the test.
void TourScreens(const std::string& program_folder, const StateVisitor& visit);

}  // namespace kandrel::test
