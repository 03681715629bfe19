#pragma once
#include <string>

namespace Plinth {

// The window a sound or music object is tied to; null means sound is off.
using AudioWindow = void*;

// One playing (or finished) copy of a loaded sound. The manager owns instances: callers never
// delete them, they call Discard.
class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void Discard() = 0;
    virtual void SetDefaultVolume(double volume) = 0;
    virtual void SetDefaultPan(int pan) = 0;
    virtual void ShiftPitch(double steps) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    virtual bool Start(bool looping, bool autoDiscard) = 0;
    virtual void Halt() = 0;
    virtual bool IsSounding() = 0;
    virtual bool IsDiscarded() = 0;
    virtual double GetVolume() = 0;
};

// Sound effects in 256 numbered slots, played through at most 32 instances.
class SoundManager {
public:
    virtual ~SoundManager() = default;
    virtual bool IsReady() = 0;
    // File names come without extension.
    virtual int FindOrLoadSound(const std::string& fileName) = 0;
    virtual bool LoadSound(int id, const std::string& fileName) = 0;
    virtual void ReleaseSound(int id) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual bool SetSoundDefaultVolume(int id, double volume) = 0;
    virtual bool SetSoundDefaultPan(int id, int pan) = 0;
    virtual SoundInstance* CreateInstance(int id) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void ReleaseAllInstances() = 0;
    virtual double GetSystemWaveVolume() = 0;
    virtual void SetSystemWaveVolume(double volume) = 0;
    virtual void NoOperation() = 0;
    virtual void SetCooperativeWindow(AudioWindow window, bool windowed) = 0;
    virtual void HaltAllInstances() = 0;
};

}  // namespace Plinth
