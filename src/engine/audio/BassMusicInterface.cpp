/*
 * Plays music through BASS, keeping one entry per track id in mTracks. A wav, ogg or mp3 file
 * becomes a stream and another file a module, and Track::Handle picks whichever is set, so most
 * calls treat both alike. Calls on an unknown id do nothing. Volumes live in the track and reach
 * BASS through Apply. A fade call just stores a step, so StepFades has to be called regularly for
 * volumes to move. The version2 flag selects between two sets of BASS calls.
 */
#include "engine/audio/BassMusicInterface.h"

#include <algorithm>
#include <cctype>

#include "platform/dsound/audio_device.h"

namespace Plinth {

// The end test is "below 0", so a fade that lands exactly on 0 needs one more step: from 1.0 with
// step -0.25 the fourth call reaches 0.0, and the fifth goes under, clamps, clears the step and
// may return true.
bool StepFade(MusicTrackLevels& t) {
    t.volume += t.volumeStep;
    if (t.volume > t.volumeCap) {
        t.volume = t.volumeCap;
        t.volumeStep = 0.0;
    } else if (t.volume < 0.0) {
        t.volume = 0.0;
        t.volumeStep = 0.0;
        return t.stopWhenFaded;
    }
    return false;
}

std::string LowerExtension(const std::string& fileName) {
    const size_t dot = fileName.find_last_of('.');
    if (dot == std::string::npos) return {};
    std::string ext = fileName.substr(dot + 1);
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char above 127 can have.
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

BassMusicInterface::BassMusicInterface(AudioWindow window) : mBass(GetBassInstance()) {
    // Starting the library may change the system's wave volume: keep the player's setting.
    const uint32_t waveVolume = platform::GetWaveOutVolume();
    if (mBass->version2) {
        mBass->BASS_Init2(1, 44100, 0, window, nullptr);
        mBass->BASS_SetConfig(bass::BASS_CONFIG_BUFFER, 2000);
    } else {
        mBass->BASS_Init(-1, 44100, 0, window);
    }
    platform::SetWaveOutVolume(waveVolume);
    mBass->BASS_Start();
    mMaxVolume = 40;
}

BassMusicInterface::~BassMusicInterface() {
    mBass->BASS_Stop();
    mBass->BASS_Free();
    // Comes last because the two calls before it still go through mBass.
    ReleaseBassInstance();
}

BassMusicInterface::Track* BassMusicInterface::Find(int id) {
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : &it->second;
}

const BassMusicInterface::Track* BassMusicInterface::FindTrack(int id) const {
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : &it->second;
}

void BassMusicInterface::Apply(const Track& t) {
    // The -1 and -101 tell BASS to leave rate and pan as they are. Volume is cut to a whole
    // percent, so 0.125 is sent as 12.
    mBass->BASS_ChannelSetAttributes(t.Handle(), -1, static_cast<int>(t.volume * 100), -101);
}

void BassMusicInterface::PlayFrom(const Track& t, int offset, bool noLoop) {
    if (t.music != 0) {
        int flags = noLoop ? 0 : static_cast<int>(bass::BASS_MUSIC_LOOP);
        if (mBass->version2) flags |= bass::BASS_MUSIC_RAMP;
        mBass->BASS_MusicPlayEx(t.music, static_cast<bass::DWORD>(offset), flags, 1);
    } else {
        // For a stream, offset -1 clears the flush argument, so play goes on from where it stood;
        // another offset restarts it, and one above 0 then moves the position.
        mBass->BASS_StreamPlay(t.stream, offset != -1, noLoop ? 0u : bass::DWORD{bass::BASS_SAMPLE_LOOP});
        if (offset > 0) mBass->BASS_ChannelSetPosition(t.stream, static_cast<bass::QWORD>(offset));
    }
}

void BassMusicInterface::FreeHandles(const Track& t) {
    if (t.stream != 0) mBass->BASS_StreamFree(t.stream);
    if (t.music != 0) mBass->BASS_MusicFree(t.music);
}

bool BassMusicInterface::OpenTrack(int id, const std::string& fileName) {
    // Reopening an id replaces its track: the old one must not keep playing unreachable.
    if (Find(id) != nullptr) Release(id);
    const std::string ext = LowerExtension(fileName);
    Track t;
    if (ext == "wav" || ext == "ogg" || ext == "mp3") {
        // No loop flag is given here, as PlayFrom passes it for streams at each start.
        t.stream = mBass->BASS_StreamCreateFile(0, fileName.c_str(), 0, 0, 0);
    } else if (mBass->version2) {
        t.music = mBass->BASS_MusicLoad2(0, fileName.c_str(), 0, 0,
                                         bass::BASS_MUSIC_RAMP | bass::BASS_MUSIC_LOOP, 0);
    } else {
        t.music = mBass->BASS_MusicLoad(0, fileName.c_str(), 0, 0, bass::BASS_MUSIC_LOOP);
    }
    // On failure the id stays unknown, and a track it held before is already released.
    if (t.Handle() == 0) return false;
    mTracks[id] = t;
    return true;
}

void BassMusicInterface::StartTrack(int id, int offset, bool noLoop) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volume = t->volumeCap;
    t->volumeStep = 0.0;
    t->stopWhenFaded = noLoop;
    Apply(*t);
    mBass->BASS_ChannelStop(t->Handle());
    PlayFrom(*t, offset, noLoop);
}

void BassMusicInterface::Halt(int id) {
    Track* t = Find(id);
    if (t == nullptr) return;
    // Zeroing the volume lets a later FadeIn of this track rise from silence.
    t->volume = 0.0;
    mBass->BASS_ChannelStop(t->Handle());
}

void BassMusicInterface::Hold(int id) {
    if (Track* t = Find(id)) mBass->BASS_ChannelPause(t->Handle());
}

void BassMusicInterface::Continue(int id) {
    if (Track* t = Find(id)) mBass->BASS_ChannelResume(t->Handle());
}

void BassMusicInterface::HaltAll() {
    for (auto& [id, t] : mTracks) {
        t.volume = 0.0;
        mBass->BASS_ChannelStop(t.Handle());
    }
}

void BassMusicInterface::Release(int id) {
    Track* t = Find(id);
    if (t == nullptr) return;
    Halt(id);
    FreeHandles(*t);
    // Must come last, since t points into the map and dies with the entry.
    mTracks.erase(id);
}

void BassMusicInterface::ReleaseAll() {
    HaltAll();
    for (auto& [id, t] : mTracks) FreeHandles(t);
    mTracks.clear();
}

void BassMusicInterface::HoldAll() {
    for (auto& [id, t] : mTracks) mBass->BASS_ChannelPause(t.Handle());
}

void BassMusicInterface::ContinueAll() {
    for (auto& [id, t] : mTracks) mBass->BASS_ChannelResume(t.Handle());
}

// The volume is not reset: the fade climbs from the track's current level, which is 0 for a track
// just opened or halted. Apply runs before play starts so the first sound already has that level.
void BassMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volumeStep = speed;
    t->stopWhenFaded = noLoop;
    mBass->BASS_ChannelStop(t->Handle());
    Apply(*t);
    if (t->music != 0 && offset == -1)
        mBass->BASS_MusicPlay(t->music);
    else
        PlayFrom(*t, offset, noLoop);
}

void BassMusicInterface::FadeOut(int id, bool stopWhenDone, double speed) {
    Track* t = Find(id);
    if (t == nullptr) return;
    if (t->volume != 0.0) t->volumeStep = -speed;
    t->stopWhenFaded = stopWhenDone;
}

void BassMusicInterface::FadeAllOut(bool stopWhenDone, double speed) {
    for (auto& [id, t] : mTracks) {
        // A track already at 0 falls below it at the next StepFades, and is then stopped if
        // stopWhenDone is set.
        t.volumeStep = -speed;
        t.stopWhenFaded = stopWhenDone;
    }
}

void BassMusicInterface::SetTrackVolume(int id, double volume) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volume = volume;
    Apply(*t);
}

void BassMusicInterface::SetTrackVolumeCap(int id, double cap) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volumeCap = cap;
    // Lowering the cap pulls the volume down at once; raising it leaves the volume where it was.
    t->volume = std::min(t->volume, cap);
    Apply(*t);
}

bool BassMusicInterface::IsPlaying(int id) {
    Track* t = Find(id);
    // A paused channel counts as not playing, because BASS reports a different state for it.
    return t != nullptr && mBass->BASS_ChannelIsActive(t->Handle()) == bass::BASS_ACTIVE_PLAYING;
}

void BassMusicInterface::SetMusicVolume(double volume) {
    volume = std::max(volume, 0.0);
    if (mBass->version2) {
        mBass->BASS_SetConfig(bass::BASS_CONFIG_GVOL_MUSIC, static_cast<bass::DWORD>(volume * 100));
        mBass->BASS_SetConfig(bass::BASS_CONFIG_GVOL_STREAM, static_cast<bass::DWORD>(volume * 100));
    } else if (mBass->BASS_SetGlobalVolumes != nullptr) {
        // This call gets a share of mMaxVolume instead of a percentage: with 40, a volume of 0.5
        // sends 20, where the other branches send 50.
        const int n = static_cast<int>(mMaxVolume * volume);
        mBass->BASS_SetGlobalVolumes(n, n, n);
    } else {
        mBass->BASS_SetVolume(static_cast<bass::DWORD>(volume * 100));
    }
}

void BassMusicInterface::SetTrackAmplification(int id, double amplification) {
    if (Track* t = Find(id))
        mBass->BASS_MusicSetAmplify(t->Handle(),
                                    static_cast<bass::DWORD>(std::max(amplification, 0.0) * 100));
}

void BassMusicInterface::StepFades() {
    for (auto& [id, t] : mTracks) {
        // A step of 0 marks a track without a fade. Skipping it also keeps a finished fade from
        // stopping its channel again after a restart.
        if (t.volumeStep == 0.0) continue;
        if (StepFade(t)) mBass->BASS_ChannelStop(t.Handle());
        Apply(t);
    }
}

}  // namespace Plinth
