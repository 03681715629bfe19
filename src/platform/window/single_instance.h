#pragma once
#include <cstdint>
#include <string>

#include "platform/window/messages.h"

namespace platform {

// One running copy per name: an flock'ed lock file in the runtime folder, and a Unix socket named
// after the lock's path on which the running copy hears that another one was started.
class SingleInstance {
public:
    SingleInstance() = default;
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the name; false when another process holds it.
    bool Acquire(const std::string& name);
    bool Held() const { return lockFd_ >= 0; }
    void Release();

    // From a second copy: tells the holder of the name. False when nobody listens.
    static bool NotifyRunning(const std::string& name);

    // While held, each notification that arrives posts this message (both parameters 0) to every
    // top-level window, on the thread that pumps messages.
    void PostOnNotify(uint32_t message);
    // Takes notifications that arrived without posting; answers how many.
    int TakeNotifications();

private:
    static void PumpHook(void* self);
    static std::string PathFor(const std::string& name, const char* suffix);

    int lockFd_ = -1;
    int listenFd_ = -1;
    int hook_ = 0;
    uint32_t message_ = 0;
    std::string lockPath_;
};

}  // namespace platform
