#pragma once
#include <string>

namespace Plinth {

// Numbered music tracks (modules or streamed files). This base class is the silent player used
// when sound is off: it does nothing and answers false.
class MusicInterface {
public:
    virtual ~MusicInterface() = default;
    virtual bool OpenTrack(int id, const std::string& fileName) {
        (void)id;
        (void)fileName;
        return false;
    }
    // offset: order (modules) or byte position (streams); -1 keeps the current position.
    virtual void StartTrack(int id, int offset, bool noLoop) {
        (void)id;
        (void)offset;
        (void)noLoop;
    }
    virtual void Halt(int id) { (void)id; }
    virtual void Hold(int id) { (void)id; }
    virtual void Continue(int id) { (void)id; }
    virtual void HaltAll() {}
    virtual void Release(int id) { (void)id; }
    virtual void ReleaseAll() {}
    virtual void HoldAll() {}
    virtual void ContinueAll() {}
    virtual void FadeIn(int id, int offset, double speed, bool noLoop) {
        (void)id;
        (void)offset;
        (void)speed;
        (void)noLoop;
    }
    virtual void FadeOut(int id, bool stopWhenDone, double speed) {
        (void)id;
        (void)stopWhenDone;
        (void)speed;
    }
    virtual void FadeAllOut(bool stopWhenDone, double speed) {
        (void)stopWhenDone;
        (void)speed;
    }
    virtual void SetTrackVolume(int id, double volume) {
        (void)id;
        (void)volume;
    }
    virtual void SetTrackVolumeCap(int id, double cap) {
        (void)id;
        (void)cap;
    }
    virtual bool IsPlaying(int id) {
        (void)id;
        return false;
    }
    virtual void SetMusicVolume(double volume) { (void)volume; }
    virtual void SetTrackAmplification(int id, double amplification) {
        (void)id;
        (void)amplification;
    }
    // Advances every running fade by one step; called once per update.
    virtual void StepFades() {}
};

}  // namespace Plinth
