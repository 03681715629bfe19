/*
 * Plays numbered music tracks through FMOD, where a track holds either a module song or a sample
 * decoded from an Ogg file. Songs are driven through their own pointer, while samples are driven
 * through the FMOD channel whose number is the track id. Volume lives in the track and reaches
 * FMOD through Apply, which scales it by the music volume. Fade calls only record a step, so a
 * fade moves only while StepFades is called repeatedly. Opening a track under an id already in use
 * frees the old one.
 */
#include "engine/audio/FModMusicInterface.h"

#include <cstring>

#include "platform/dsound/wave_file.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"

namespace Plinth {
namespace {

// Bytes per sample frame across all channels: 2 channels of 16 bits give 2 * 16 / 8 = 4.
int BlockAlignOf(unsigned mode) { return SampleChannels(mode) * SampleBits(mode) / 8; }

}  // namespace

FModMusicInterface::FModMusicInterface(AudioWindow) : mFmod(GetFModInstance()) {}

// Tracks go first, because freeing them calls through mFmod, which must still be held.
FModMusicInterface::~FModMusicInterface() {
    ReleaseAll();
    ReleaseFModInstance();
}

FModMusicInterface::Track* FModMusicInterface::Find(int id) {
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : &it->second;
}

const FModMusicInterface::Track* FModMusicInterface::FindTrack(int id) const {
    auto it = mTracks.find(id);
    return it == mTracks.end() ? nullptr : &it->second;
}

// The product is truncated to an integer: track volume 0.5 and music volume 0.5 at scale 100 give
// 25. The song branch sets the module's volume, the other the channel's.
void FModMusicInterface::Apply(int id, const Track& t) {
    if (t.song != nullptr)
        mFmod->FMUSIC_SetMasterVolume(t.song, static_cast<int>(t.volume * mSongVolumeScale * mMusicVolume));
    else
        mFmod->FSOUND_SetVolume(id, static_cast<int>(mSampleVolumeScale * mMusicVolume * t.volume));
}

void FModMusicInterface::Stop(int id, const Track& t) {
    if (t.song != nullptr)
        mFmod->FMUSIC_StopSong(t.song);
    else
        mFmod->FSOUND_StopSound(id);
}

// Playback stops before the data is freed. The map entry stays, so callers must erase it or they
// keep dangling pointers.
void FModMusicInterface::FreeTrack(int id, const Track& t) {
    Stop(id, t);
    if (t.song != nullptr) mFmod->FMUSIC_FreeSong(t.song);
    if (t.sample != nullptr) mFmod->FSOUND_Sample_Free(t.sample);
}

// The old track is released before loading, so a failed load leaves the id empty.
bool FModMusicInterface::OpenTrack(int id, const std::string& fileName) {
    if (Find(id) != nullptr) Release(id);
    fmod::FMUSIC_MODULE* song = mFmod->FMUSIC_LoadSong(fileName.c_str());
    if (song == nullptr) return false;
    Track t;
    t.song = song;
    mTracks[id] = t;
    return true;
}

void FModMusicInterface::StartTrack(int id, int offset, bool noLoop) {
    Track* t = Find(id);
    if (t == nullptr) return;
    // Starting cancels a running fade and jumps straight to the track's cap.
    t->volume = t->volumeCap;
    t->volumeStep = 0.0;
    if (t->song != nullptr) {
        Apply(id, *t);
        mFmod->FMUSIC_SetLooping(t->song, noLoop ? fmod::FSOUND_LOOP_OFF : fmod::FSOUND_LOOP_NORMAL);
        mFmod->FMUSIC_PlaySong(t->song);
        mFmod->FMUSIC_SetOrder(t->song, offset);
    } else {
        // Playing comes first because a newly played channel takes the sample's defaults, which
        // would replace a loop mode or volume set earlier. Looping follows the flag given at
        // opening, not noLoop.
        mFmod->FSOUND_PlaySound(id, t->sample);
        mFmod->FSOUND_SetLoopMode(id, t->loop ? fmod::FSOUND_LOOP_NORMAL : fmod::FSOUND_LOOP_OFF);
        Apply(id, *t);
    }
}

// The track stays loaded and can be started again. With its volume at zero, a later FadeIn rises
// from silence.
void FModMusicInterface::Halt(int id) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volume = 0.0;
    Stop(id, *t);
}

void FModMusicInterface::Hold(int id) {
    Track* t = Find(id);
    if (t == nullptr) return;
    if (t->song != nullptr)
        mFmod->FMUSIC_SetPaused(t->song, 1);
    else
        mFmod->FSOUND_SetPaused(id, 1);
}

void FModMusicInterface::Continue(int id) {
    Track* t = Find(id);
    if (t == nullptr) return;
    if (t->song != nullptr)
        mFmod->FMUSIC_SetPaused(t->song, 0);
    else
        mFmod->FSOUND_SetPaused(id, 0);
}

void FModMusicInterface::HaltAll() {
    for (auto& [id, t] : mTracks) {
        t.volume = 0.0;
        Stop(id, t);
    }
}

void FModMusicInterface::Release(int id) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volume = 0.0;
    // The erase must come last, since t points into the map entry.
    FreeTrack(id, *t);
    mTracks.erase(id);
}

void FModMusicInterface::ReleaseAll() {
    for (auto& [id, t] : mTracks) FreeTrack(id, t);
    mTracks.clear();
}

// The fade begins at the track's current volume, not at zero, so fading in a track that is still
// fading out turns it around without a jump. A track already playing is not restarted.
void FModMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volumeStep = speed;
    if (t->song != nullptr) {
        Apply(id, *t);
        mFmod->FMUSIC_SetLooping(t->song, noLoop ? fmod::FSOUND_LOOP_OFF : fmod::FSOUND_LOOP_NORMAL);
        if (!mFmod->FMUSIC_IsPlaying(t->song)) mFmod->FMUSIC_PlaySong(t->song);
        // An offset of -1 keeps the song's current position.
        if (offset != -1) mFmod->FMUSIC_SetOrder(t->song, offset);
    } else {
        if (!mFmod->FSOUND_IsPlaying(id)) {
            mFmod->FSOUND_PlaySound(id, t->sample);
            mFmod->FSOUND_SetLoopMode(id, t->loop ? fmod::FSOUND_LOOP_NORMAL : fmod::FSOUND_LOOP_OFF);
        }
        Apply(id, *t);
    }
}

// Nothing changes in FMOD here; the negated speed makes StepFades lower the volume. A speed of 0
// gives a zero step, which StepFades skips.
void FModMusicInterface::FadeOut(int id, bool stopWhenDone, double speed) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volumeStep = -speed;
    t->stopWhenFaded = stopWhenDone;
}

void FModMusicInterface::FadeAllOut(bool stopWhenDone, double speed) {
    for (auto& [id, t] : mTracks) {
        t.volumeStep = -speed;
        t.stopWhenFaded = stopWhenDone;
    }
}

void FModMusicInterface::SetTrackVolume(int id, double volume) {
    Track* t = Find(id);
    if (t == nullptr) return;
    t->volume = volume;
    Apply(id, *t);
}

bool FModMusicInterface::IsPlaying(int id) {
    Track* t = Find(id);
    if (t == nullptr) return false;
    if (t->song != nullptr) return mFmod->FMUSIC_IsPlaying(t->song) != 0;
    return mFmod->FSOUND_IsPlaying(id) != 0;
}

// Tracks keep their own volumes, so the new factor is reapplied to each without accumulating.
void FModMusicInterface::SetMusicVolume(double volume) {
    mMusicVolume = volume;
    for (auto& [id, t] : mTracks) Apply(id, t);
}

void FModMusicInterface::StepFades() {
    for (auto& [id, t] : mTracks) {
        if (t.volumeStep == 0.0) continue;
        // A true result from StepFade means the track must stop now.
        if (StepFade(t)) Stop(id, t);
        Apply(id, t);
    }
}

std::string FModMusicInterface::CachedSampleName(const std::string& name) {
    const size_t slash = name.find_last_of("\\/");
    // Without a separator the cut is 0, so the prefix starts the name: 'theme' becomes
    // 'cached_theme.wav'.
    const size_t cut = slash == std::string::npos ? 0 : slash + 1;
    return name.substr(0, cut) + "cached_" + name.substr(cut) + ".wav";
}

// The caller owns the returned sample and must free it or store it in a track.
fmod::FSOUND_SAMPLE* FModMusicInterface::LoadCachedSample(const std::string& name) {
    const std::string cacheName = CachedSampleName(name);
    const std::string oggName = name + ".ogg";
    // A cache older than its Ogg file is stale: decode again.
    const uint64_t cacheTime = platform::FileWriteTime(cacheName);
    const uint64_t oggTime = platform::FileWriteTime(oggName);
    // A time of 0 counts as no cache, and equal times count as fresh. If the cached file fails to
    // load, control falls through to decoding the Ogg file.
    if (cacheTime != 0 && oggTime <= cacheTime) {
        if (fmod::FSOUND_SAMPLE* cached =
                mFmod->FSOUND_Sample_Load(fmod::FSOUND_FREE, cacheName.c_str(), 0, 0))
            return cached;
    }
    fmod::FSOUND_SAMPLE* sample = mFmod->FSOUND_Sample_Load(fmod::FSOUND_FREE, oggName.c_str(), 0, 0);
    if (sample == nullptr) return nullptr;
    const unsigned mode = mFmod->FSOUND_Sample_GetMode(sample);
    const auto channels = static_cast<uint16_t>(SampleChannels(mode));
    const auto bits = static_cast<uint16_t>(SampleBits(mode));
    int rate = 0;
    mFmod->FSOUND_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    // Length is in sample frames: 44100 stereo 16-bit frames make 44100 * 2 * 16 / 8 = 176400
    // bytes. The 64-bit product keeps long samples from wrapping before the limit check below.
    const uint64_t bytes =
        static_cast<uint64_t>(mFmod->FSOUND_Sample_GetLength(sample)) * channels * bits / 8;
    void* p1 = nullptr;
    void* p2 = nullptr;
    unsigned n1 = 0, n2 = 0;
    if (bytes > 0 && bytes <= 0x7FFFFFFF &&
        mFmod->FSOUND_Sample_Lock(sample, 0, static_cast<int>(bytes), &p1, &p2, &n1, &n2)) {
        const std::string out =
            platform::WavFileBytes(channels, static_cast<uint32_t>(rate), bits, {}, p1, n1);
        // A failed write is only logged; the decoded sample is still returned and the next load
        // decodes again.
        if (!platform::WriteFileAtomically(platform::NativePath(cacheName), out))
            platform::DebugOutput("music: cannot write '" + cacheName + "'\n");
        mFmod->FSOUND_Sample_Unlock(sample, p1, p2, n1, n2);
    }
    return sample;
}

bool FModMusicInterface::OpenSampleTrack(int id, const std::string& name, bool loop) {
    // Loading comes before releasing, so on failure the id keeps its old track.
    fmod::FSOUND_SAMPLE* sample = LoadCachedSample(name);
    if (sample == nullptr) return false;
    if (Find(id) != nullptr) Release(id);
    Track t;
    t.sample = sample;
    t.loop = loop;
    mTracks[id] = t;
    return true;
}

// Joins intro and body into one sample whose loop points cover only the body, so the intro is
// heard once. The id's old track is replaced only after the join succeeds.
bool FModMusicInterface::OpenTrackIntroAndLoop(int id, const std::string& introName,
                                               const std::string& loopName, bool loop) {
    fmod::FSOUND_SAMPLE* intro = LoadCachedSample(introName);
    fmod::FSOUND_SAMPLE* body = LoadCachedSample(loopName);
    // Frees whatever has been loaded so far; each failure path must go through it until the parts
    // are freed below.
    auto fail = [&](fmod::FSOUND_SAMPLE* joined) {
        if (intro != nullptr) mFmod->FSOUND_Sample_Free(intro);
        if (body != nullptr) mFmod->FSOUND_Sample_Free(body);
        if (joined != nullptr) mFmod->FSOUND_Sample_Free(joined);
        return false;
    };
    if (intro == nullptr || body == nullptr) return fail(nullptr);
    int introRate = 0, bodyRate = 0;
    mFmod->FSOUND_Sample_GetDefaults(intro, &introRate, nullptr, nullptr, nullptr);
    mFmod->FSOUND_Sample_GetDefaults(body, &bodyRate, nullptr, nullptr, nullptr);
    const unsigned mode = mFmod->FSOUND_Sample_GetMode(intro);
    // The raw data is placed end to end, so both parts must share one rate and format.
    if (introRate != bodyRate || mode != mFmod->FSOUND_Sample_GetMode(body)) return fail(nullptr);
    const uint64_t introLength = mFmod->FSOUND_Sample_GetLength(intro);
    const uint64_t bodyLength = mFmod->FSOUND_Sample_GetLength(body);
    const uint64_t blockAlign = static_cast<uint64_t>(BlockAlignOf(mode));
    // Keeps the byte counts below within int.
    if ((introLength + bodyLength) * blockAlign > 0x7FFFFFFF) return fail(nullptr);
    fmod::FSOUND_SAMPLE* joined =
        mFmod->FSOUND_Sample_Alloc(fmod::FSOUND_FREE, static_cast<int>(introLength + bodyLength),
                                   mode | fmod::FSOUND_LOOP_NORMAL, introRate, 255, 128, 0);
    if (joined == nullptr) return fail(nullptr);
    const int introBytes = static_cast<int>(introLength * blockAlign);
    const int bodyBytes = static_cast<int>(bodyLength * blockAlign);
    void* dst = nullptr;
    void* dst2 = nullptr;
    unsigned dstLength = 0, dstLength2 = 0;
    if (!mFmod->FSOUND_Sample_Lock(joined, 0, introBytes + bodyBytes, &dst, &dst2, &dstLength, &dstLength2))
        return fail(joined);
    bool copied = true;
    struct Part {
        fmod::FSOUND_SAMPLE* sample;
        int bytes;
        int at;
    } parts[] = {{intro, introBytes, 0}, {body, bodyBytes, introBytes}};
    // Each part is copied to its own byte offset; with 4-byte frames, a 1000-frame intro puts the
    // body at byte 4000. An empty part is skipped and doesn't count as a failure.
    for (const Part& part : parts) {
        void* src = nullptr;
        void* src2 = nullptr;
        unsigned srcLength = 0, srcLength2 = 0;
        if (part.bytes == 0) continue;
        if (!mFmod->FSOUND_Sample_Lock(part.sample, 0, part.bytes, &src, &src2, &srcLength, &srcLength2)) {
            copied = false;
            continue;
        }
        std::memcpy(static_cast<char*>(dst) + part.at, src,
                    std::min<size_t>(srcLength, static_cast<size_t>(part.bytes)));
        mFmod->FSOUND_Sample_Unlock(part.sample, src, src2, srcLength, srcLength2);
    }
    // The joined sample is unlocked before the copy result is checked, so it is never freed while
    // locked.
    mFmod->FSOUND_Sample_Unlock(joined, dst, dst2, dstLength, dstLength2);
    if (!copied) return fail(joined);
    mFmod->FSOUND_Sample_Free(intro);
    mFmod->FSOUND_Sample_Free(body);
    // The loop end is the last frame itself: an intro of 1000 and a body of 3000 frames loop from
    // 1000 to 3999.
    mFmod->FSOUND_Sample_SetLoopPoints(joined, static_cast<int>(introLength),
                                       static_cast<int>(introLength + bodyLength) - 1);
    if (Find(id) != nullptr) Release(id);
    Track t;
    t.sample = joined;
    t.loop = loop;
    mTracks[id] = t;
    return true;
}

}  // namespace Plinth
