#pragma once
#include <functional>
#include <string>

namespace platform {

// Whether a link may be handed to the desktop: http, https or mailto, with no control characters
// and no blank.
bool IsOpenableLink(const std::string& link);

// Hands the link to the desktop's opener (xdg-open) as one argument, never through a shell. False
// for a link that is not openable or when the opener cannot be started.
bool OpenLink(const std::string& link);

// Replaces the desktop's opener for links that pass IsOpenableLink (an empty function restores
// it). Tests install one so that no browser starts; its answer is OpenLink's.
using LinkOpener = std::function<bool(const std::string& link)>;
void SetLinkOpener(LinkOpener opener);

}  // namespace platform
