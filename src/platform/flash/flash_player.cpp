/*
 * The factory hands back an empty pointer, so nothing is hosted.
 */
#include "platform/flash/flash_player.h"

namespace platform {

std::unique_ptr<FlashPlayer> CreateFlashPlayer() { return nullptr; }

}  // namespace platform
