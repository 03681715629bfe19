#pragma once
#include <cstdint>
#include <string>

#include "engine/graphics/ImageHost.h"

namespace Plinth {

// Whether the 3-D test runs when the display opens, and the video memory it asks for (MB).
struct Test3DRequest {
    bool requestedByGame = false;      // automatic: the verdict turns 3-D on or off
    bool requestedBySettings = false;  // the stored choice is checked
    int minMemory = 6;
    int recommendedMemory = 14;
};

// What the display, its renderer and the 3-D test need of the application that owns them, beside
// what every image needs of it. The application implements it; a display without a host opens at
// the size and depth set on it and never runs the 3-D test.
class DisplayHost : public ImageHost {
public:
    // The mode the display opens in.
    virtual int GetAppWidth() = 0;
    virtual int GetAppHeight() = 0;
    virtual int GetColorDepth() = 0;
    // A minimised window gets no scenes.
    virtual bool IsMinimized() = 0;
    // While a system popup is open, presenting leaves the screen to it.
    virtual bool IsSystemPopupOpen() = 0;
    virtual Test3DRequest Get3DTestRequest() = 0;
    // The 3-D test has just stored a new verdict.
    virtual void On3DTestRun() = 0;
    // The settings store: values live under "SOFTWARE\" + the key; an empty key stores nothing.
    virtual std::string GetRegistryKey() = 0;
    virtual bool WriteRegistryText(const std::string& name, const std::string& text) = 0;
    // A demo being replayed supplies what was recorded instead of testing again; a demo being
    // recorded keeps what was found. Both pass values through the demo stream.
    virtual bool IsPlayingDemo() = 0;
    virtual void RecordOrReplayString(std::string& value) = 0;
    virtual void RecordOrReplayByte(uint8_t& value) = 0;
};

}  // namespace Plinth
