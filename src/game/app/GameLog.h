#pragma once
#include "zelvo/log.h"

namespace zelvo::kandrel {

// The game's one unnamed channel on the default log file, at info severity: the trace lines of
// the session, the users code and the screens. Made at its first use, never destroyed, so a
// line written while the program shuts down still has a channel.
LogChannel& game_log();

}  // namespace zelvo::kandrel
