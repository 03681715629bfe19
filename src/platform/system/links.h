#pragma once
#include <string>

namespace platform {

// Whether a link may be handed to the desktop: http, https or mailto, with no control characters
// and no blank.
bool IsOpenableLink(const std::string& link);

// Hands the link to the desktop's opener (xdg-open) as one argument, never through a shell. False
// for a link that is not openable or when the opener cannot be started.
bool OpenLink(const std::string& link);

}  // namespace platform
