#pragma once
#include <map>

#include "engine/audio/BassMusicInterface.h"
#include "engine/audio/MusicInterface.h"
#include "engine/audio/MusicLibraries.h"

namespace Plinth {

class FModMusicInterface : public MusicInterface {
public:
    struct Track : MusicTrackLevels {
        fmod::FSOUND_SAMPLE* sample = nullptr;
        fmod::FMUSIC_MODULE* song = nullptr;
        bool loop = false;  // sample tracks only
    };

    explicit FModMusicInterface(AudioWindow window);
    ~FModMusicInterface() override;
    FModMusicInterface(const FModMusicInterface&) = delete;
    FModMusicInterface& operator=(const FModMusicInterface&) = delete;

    bool OpenTrack(int id, const std::string& fileName) override;
    void StartTrack(int id, int offset, bool noLoop) override;
    void Halt(int id) override;
    void Hold(int id) override;
    void Continue(int id) override;
    void HaltAll() override;
    void Release(int id) override;
    void ReleaseAll() override;
    void FadeIn(int id, int offset, double speed, bool noLoop) override;
    void FadeOut(int id, bool stopWhenDone, double speed) override;
    void FadeAllOut(bool stopWhenDone, double speed) override;
    void SetTrackVolume(int id, double volume) override;
    bool IsPlaying(int id) override;
    void SetMusicVolume(double volume) override;
    void StepFades() override;

    virtual bool OpenTrackIntroAndLoop(int id, const std::string& introName, const std::string& loopName,
                                       bool loop);
    virtual bool OpenSampleTrack(int id, const std::string& name, bool loop);

    // The decoded copy of a sample's Ogg file: 'music\theme' -> 'music\cached_theme.wav'.
    static std::string CachedSampleName(const std::string& name);
    // Loads the cached sample of a name (without extension), rebuilding the cache from the Ogg
    // file when it is missing or older than that file. Null when neither loads.
    fmod::FSOUND_SAMPLE* LoadCachedSample(const std::string& name);

    const Track* FindTrack(int id) const;

private:
    Track* Find(int id);
    void Apply(int id, const Track& track);
    void Stop(int id, const Track& track);
    void FreeTrack(int id, const Track& track);

    FMOD_INSTANCE* mFmod;
    std::map<int, Track> mTracks;
    double mMusicVolume = 1.0;
    int mSongVolumeScale = 100;
    int mSampleVolumeScale = 100;
};

}  // namespace Plinth
