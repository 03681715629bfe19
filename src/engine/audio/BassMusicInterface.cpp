#include "engine/audio/BassMusicInterface.h"

#include <algorithm>
#include <cctype>

#include "platform/dsound/audio_device.h"

namespace Plinth {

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
    for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

BassMusicInterface::BassMusicInterface(AudioWindow window) : bass_(GetBassInstance()) {
    // Starting the library may change the system's wave volume: keep the player's setting.
    const uint32_t waveVolume = platform::GetWaveOutVolume();
    if (bass_->version2) {
        bass_->BASS_Init2(1, 44100, 0, window, nullptr);
        bass_->BASS_SetConfig(bass::BASS_CONFIG_BUFFER, 2000);
    } else {
        bass_->BASS_Init(-1, 44100, 0, window);
    }
    platform::SetWaveOutVolume(waveVolume);
    bass_->BASS_Start();
    maxVolume_ = 40;
}

BassMusicInterface::~BassMusicInterface() {
    bass_->BASS_Stop();
    bass_->BASS_Free();
    ReleaseBassInstance();
}

BassMusicInterface::Track* BassMusicInterface::Find(int id) {
    auto it = tracks_.find(id);
    return it == tracks_.end() ? nullptr : &it->second;
}

const BassMusicInterface::Track* BassMusicInterface::FindTrack(int id) const {
    auto it = tracks_.find(id);
    return it == tracks_.end() ? nullptr : &it->second;
}

void BassMusicInterface::Apply(const Track& t) {
    bass_->BASS_ChannelSetAttributes(t.Handle(), -1, static_cast<int>(t.volume * 100), -101);
}

void BassMusicInterface::PlayFrom(const Track& t, int offset, bool noLoop) {
    if (t.music != 0) {
        int flags = noLoop ? 0 : static_cast<int>(bass::BASS_MUSIC_LOOP);
        if (bass_->version2) flags |= bass::BASS_MUSIC_RAMP;
        bass_->BASS_MusicPlayEx(t.music, static_cast<bass::DWORD>(offset), flags, 1);
    } else {
        bass_->BASS_StreamPlay(t.stream, offset != -1, noLoop ? 0u : bass::DWORD{bass::BASS_SAMPLE_LOOP});
        if (offset > 0) bass_->BASS_ChannelSetPosition(t.stream, static_cast<bass::QWORD>(offset));
    }
}

void BassMusicInterface::FreeHandles(const Track& t) {
    if (t.stream != 0) bass_->BASS_StreamFree(t.stream);
    if (t.music != 0) bass_->BASS_MusicFree(t.music);
}

bool BassMusicInterface::OpenTrack(int id, const std::string& fileName) {
    // Reopening an id replaces its track: the old one must not keep playing unreachable.
    if (Find(id) != nullptr) Release(id);
    const std::string ext = LowerExtension(fileName);
    Track t;
    if (ext == "wav" || ext == "ogg" || ext == "mp3") {
        t.stream = bass_->BASS_StreamCreateFile(0, fileName.c_str(), 0, 0, 0);
    } else if (bass_->version2) {
        t.music = bass_->BASS_MusicLoad2(0, fileName.c_str(), 0, 0,
                                         bass::BASS_MUSIC_RAMP | bass::BASS_MUSIC_LOOP, 0);
    } else {
        t.music = bass_->BASS_MusicLoad(0, fileName.c_str(), 0, 0, bass::BASS_MUSIC_LOOP);
    }
    if (t.Handle() == 0) return false;
    tracks_[id] = t;
    return true;
}

void BassMusicInterface::StartTrack(int id, int offset, bool noLoop) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volume = t->volumeCap;
    t->volumeStep = 0.0;
    t->stopWhenFaded = noLoop;
    Apply(*t);
    bass_->BASS_ChannelStop(t->Handle());
    PlayFrom(*t, offset, noLoop);
}

void BassMusicInterface::Halt(int id) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volume = 0.0;
    bass_->BASS_ChannelStop(t->Handle());
}

void BassMusicInterface::Hold(int id) {
    if (Track* t = Find(id)) bass_->BASS_ChannelPause(t->Handle());
}

void BassMusicInterface::Continue(int id) {
    if (Track* t = Find(id)) bass_->BASS_ChannelResume(t->Handle());
}

void BassMusicInterface::HaltAll() {
    for (auto& [id, t] : tracks_) {
        t.volume = 0.0;
        bass_->BASS_ChannelStop(t.Handle());
    }
}

void BassMusicInterface::Release(int id) {
    Track* t = Find(id);
    if (t == nullptr) return;
    Halt(id);
    FreeHandles(*t);
    tracks_.erase(id);
}

void BassMusicInterface::ReleaseAll() {
    HaltAll();
    for (auto& [id, t] : tracks_) FreeHandles(t);
    tracks_.clear();
}

void BassMusicInterface::HoldAll() {
    for (auto& [id, t] : tracks_) bass_->BASS_ChannelPause(t.Handle());
}

void BassMusicInterface::ContinueAll() {
    for (auto& [id, t] : tracks_) bass_->BASS_ChannelResume(t.Handle());
}

void BassMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volumeStep = speed;
    t->stopWhenFaded = noLoop;
    bass_->BASS_ChannelStop(t->Handle());
    Apply(*t);
    if (t->music != 0 && offset == -1)
        bass_->BASS_MusicPlay(t->music);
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
    for (auto& [id, t] : tracks_) {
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
    t->volume = std::min(t->volume, cap);
    Apply(*t);
}

bool BassMusicInterface::IsPlaying(int id) {
    Track* t = Find(id);
    return t != nullptr && bass_->BASS_ChannelIsActive(t->Handle()) == bass::BASS_ACTIVE_PLAYING;
}

void BassMusicInterface::SetMusicVolume(double volume) {
    volume = std::max(volume, 0.0);
    if (bass_->version2) {
        bass_->BASS_SetConfig(bass::BASS_CONFIG_GVOL_MUSIC, static_cast<bass::DWORD>(volume * 100));
        bass_->BASS_SetConfig(bass::BASS_CONFIG_GVOL_STREAM, static_cast<bass::DWORD>(volume * 100));
    } else if (bass_->BASS_SetGlobalVolumes != nullptr) {
        const int n = static_cast<int>(maxVolume_ * volume);
        bass_->BASS_SetGlobalVolumes(n, n, n);
    } else {
        bass_->BASS_SetVolume(static_cast<bass::DWORD>(volume * 100));
    }
}

void BassMusicInterface::SetTrackAmplification(int id, double amplification) {
    if (Track* t = Find(id))
        bass_->BASS_MusicSetAmplify(t->Handle(),
                                    static_cast<bass::DWORD>(std::max(amplification, 0.0) * 100));
}

void BassMusicInterface::StepFades() {
    for (auto& [id, t] : tracks_) {
        if (t.volumeStep == 0.0) continue;
        if (StepFade(t)) bass_->BASS_ChannelStop(t.Handle());
        Apply(t);
    }
}

}  // namespace Plinth
