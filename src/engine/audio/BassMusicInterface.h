#pragma once
#include <map>

#include "engine/audio/MusicInterface.h"
#include "engine/audio/MusicLibraries.h"
#include "engine/resources/SoundManager.h"

namespace Plinth {

// Volume bookkeeping of one track, shared by both players.
struct MusicTrackLevels {
    double volume = 0.0;
    double volumeStep = 0.0;  // added by each StepFades
    double volumeCap = 1.0;
    bool stopWhenFaded = false;
};

// Moves a track's volume one fade step on: clamps it at the cap or at 0, ending the fade there.
// True when the fade ran out below 0 on a track that stops when faded out.
bool StepFade(MusicTrackLevels& levels);

// The extension after the last ".", lower-cased; empty without one.
std::string LowerExtension(const std::string& fileName);

class BassMusicInterface : public MusicInterface {
public:
    struct Track : MusicTrackLevels {
        bass::HMUSIC music = 0;
        bass::HSTREAM stream = 0;
        bass::DWORD Handle() const { return music != 0 ? music : stream; }
    };

    explicit BassMusicInterface(AudioWindow window);
    ~BassMusicInterface() override;
    BassMusicInterface(const BassMusicInterface&) = delete;
    BassMusicInterface& operator=(const BassMusicInterface&) = delete;

    bool OpenTrack(int id, const std::string& fileName) override;
    void StartTrack(int id, int offset, bool noLoop) override;
    void Halt(int id) override;
    void Hold(int id) override;
    void Continue(int id) override;
    void HaltAll() override;
    void Release(int id) override;
    void ReleaseAll() override;
    void HoldAll() override;
    void ContinueAll() override;
    void FadeIn(int id, int offset, double speed, bool noLoop) override;
    void FadeOut(int id, bool stopWhenDone, double speed) override;
    void FadeAllOut(bool stopWhenDone, double speed) override;
    void SetTrackVolume(int id, double volume) override;
    void SetTrackVolumeCap(int id, double cap) override;
    bool IsPlaying(int id) override;
    void SetMusicVolume(double volume) override;
    void SetTrackAmplification(int id, double amplification) override;
    void StepFades() override;

    const Track* FindTrack(int id) const;
    int MaxVolume() const { return mMaxVolume; }

private:
    Track* Find(int id);
    void Apply(const Track& track);
    void PlayFrom(const Track& track, int offset, bool noLoop);
    void FreeHandles(const Track& track);

    BASS_INSTANCE* mBass;
    std::map<int, Track> mTracks;
    int mMaxVolume = 40;
};

}  // namespace Plinth
