#pragma once
#include "engine/fonts/FontHost.h"

namespace Plinth {

class SoundManager;

// What the resource manager needs of the application, beside what its fonts need.
class ResourceHost : public FontHost {
public:
    // Where sounds load; null while there is no sound.
    virtual SoundManager* GetSoundTarget() = 0;
    // Images marked "nobits3d" or "nobits2d" drop their pixels by the renderer in use.
    virtual bool Is3DActive() = 0;
};

}  // namespace Plinth
