#pragma once
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

// A movie player hosted without a window of its own: it plays a movie file, takes pointer
// messages in its own coordinates and reports whether it still plays.
class FlashPlayer {
public:
    virtual ~FlashPlayer() = default;
    virtual bool LoadMovie(const std::string& absolutePath) = 0;
    virtual bool Play() = 0;
    virtual void StopPlay() = 0;
    virtual bool IsPlaying() = 0;
    // message: WM_MOUSEMOVE, WM_LBUTTONDOWN or WM_LBUTTONUP; keyFlags as in wParam.
    virtual void SendPointerMessage(uint32_t message, uint32_t keyFlags, int x, int y) = 0;
    virtual void SetBounds(int x, int y, int width, int height) = 0;
};

// No player exists on this platform: always null, and every caller takes its failure path.
std::unique_ptr<FlashPlayer> CreateFlashPlayer();

}  // namespace platform
