/*
 * Plays in-memory samples on numbered channels and tracker songs, mixing both into the audio
 * device's accumulator. FSOUND_Init registers Render as an audio source, and Render then walks the
 * voices and songs held in one shared Library. Calls that change a voice or a listed song take the
 * library's mutex, so a render sees each change whole. Samples belong to the caller and voices
 * only point into them, which is why freeing a sample first drops its voices.
 */
#include "platform/music/fmod.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound/audio_device.h"
#include "platform/dsound/dsound.h"
#include "platform/dsound/mixer.h"
#include "platform/music/decoders.h"
#include "platform/music/music_tracks.h"

namespace platform::fmod {

// PCM data with the defaults a voice starts from. FSOUND_PlaySound copies volume, frequency and
// loop settings into the voice, so changing them here later doesn't alter a sound already started.
struct FSOUND_SAMPLE {
    std::vector<uint8_t> data;
    unsigned mode = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO | FSOUND_LOOP_OFF;
    int frequency = 44100;
    int volume = 255;
    int pan = 128;
    int priority = 0;
    // In frames, like Frames(), not in bytes.
    uint32_t loopStart = 0;
    // A mode with neither channel flag counts as mono, and one with neither width flag as 16-bit.
    int Channels() const { return (mode & FSOUND_STEREO) ? 2 : 1; }
    int Bits() const { return (mode & FSOUND_8BITS) ? 8 : 16; }
    // Whole frames only: 400 bytes of 16-bit stereo are 400 / (2 * 16 / 8) = 100 frames.
    uint32_t Frames() const { return static_cast<uint32_t>(data.size() / (Channels() * Bits() / 8)); }
};

struct FMUSIC_MODULE {
    std::unique_ptr<ModuleTrack> track;
    // Linear, 0 to 256, where 256 is full gain; sample volumes stop at 255 instead.
    int volume = 256;
    // Kept apart from the track because FMUSIC_PlaySong hands it over anew at each start.
    bool looping = true;
};

namespace {

// One channel's playback state. mix.data points into the sample's storage, so the sample must
// outlive the voice; the sample pointer lets FSOUND_Sample_Free find the voices to drop.
struct Voice {
    FSOUND_SAMPLE* sample = nullptr;
    MixVoice mix;
    int volume = 255;
    bool paused = false;
};

struct Library {
    std::mutex mutex;  // guards everything below; the device thread takes it while rendering
    // Id from AddAudioSource; 0 means the library isn't initialised.
    int source = 0;
    // Keyed by channel number. Stopped voices stay listed until their channel is played again,
    // their sample is freed or the library is closed.
    std::map<int, Voice> voices;
    std::vector<FMUSIC_MODULE*> songs;
};

Library& Lib() {
    static Library* lib = new Library;  // outlives the device thread
    return *lib;
}

// Turns a linear volume out of scale into hundredths of a decibel, the unit set on the mixer's
// voices. For 128 of 255, 2000 * log10(0.502) rounds to -599, about 6 dB down. Zero and below
// return early because the logarithm has no finite value there.
int32_t HundredthsDb(int volume, int scale) {
    if (volume <= 0) return DSBVOLUME_MIN;
    if (volume >= scale) return 0;
    return std::max(DSBVOLUME_MIN,
                    static_cast<int32_t>(std::lround(2000.0 * std::log10(double(volume) / scale))));
}

// The audio source callback. It holds the mutex for the whole pass, so no voice or song can be
// freed while it is being mixed, and API calls that need the mutex wait until the pass ends.
void Render(int32_t* accumulator, size_t frames) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> lock(lib.mutex);
    for (auto& [channel, voice] : lib.voices) {
        // A paused voice is skipped with its mix state untouched, so it later continues from the
        // same place.
        if (!voice.mix.playing || voice.paused) continue;
        voice.mix.volume = HundredthsDb(voice.volume, 255);
        MixVoices(&voice.mix, 1, accumulator, frames, kMixRate);
    }
    for (FMUSIC_MODULE* song : lib.songs) {
        // Volume is applied at each render, so FMUSIC_SetMasterVolume is heard from the next pass
        // on: 128 gives a gain of 0.5.
        song->track->SetGain(song->volume / 256.0);
        song->track->Render(accumulator, frames);
    }
}

// The caller must hold the library mutex and use the result only while holding it, since another
// thread may erase the voice afterwards.
Voice* FindVoice(int channel) {
    auto it = Lib().voices.find(channel);
    return it == Lib().voices.end() ? nullptr : &it->second;
}

// Checks a handle by comparing addresses without dereferencing it, so null and pointers no longer
// in the list are turned away. The caller must hold the mutex.
bool KnownSong(FMUSIC_MODULE* song) {
    const auto& songs = Lib().songs;
    return song != nullptr && std::find(songs.begin(), songs.end(), song) != songs.end();
}

// Decodes a whole file into 16-bit PCM, bounded like a sound buffer.
FSOUND_SAMPLE* Decode(const std::string& path) {
    std::unique_ptr<PcmDecoder> decoder = OpenDecoderByExtension(path);
    // Reached when the extension is unknown or its decoder refuses the file; the content is then
    // tried as WAV and as Ogg Vorbis.
    if (decoder == nullptr) decoder = OpenWavDecoder(path);
    if (decoder == nullptr) decoder = OpenOggDecoder(path);
    if (decoder == nullptr) return nullptr;
    if (decoder->Channels() < 1 || decoder->Channels() > 2 || decoder->Rate() == 0) return nullptr;
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    sample->mode = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_LOOP_OFF |
                   (decoder->Channels() == 2 ? FSOUND_STEREO : FSOUND_MONO);
    sample->frequency = static_cast<int>(decoder->Rate());
    const size_t chunk = 65536;
    size_t used = 0;
    for (;;) {
        // Tested before the buffer grows, so a full chunk of room must remain within the limit
        // even for the read that reports the end.
        if (used + chunk > DSBSIZE_MAX) return nullptr;
        sample->data.resize(used + chunk);
        const long got = decoder->Read(sample->data.data() + used, static_cast<int>(chunk));
        if (got < 0) return nullptr;
        if (got == 0) break;
        // Read may deliver less than a chunk, so the next read starts right after the bytes
        // received and the spare space is reused.
        used += static_cast<size_t>(got);
    }
    // Cuts the unused tail and any partial frame: 10 bytes of stereo become 8, as a frame takes 4.
    sample->data.resize(used - used % (2 * static_cast<size_t>(decoder->Channels())));
    if (sample->data.empty()) return nullptr;
    return sample.release();
}

}  // namespace

// These two accept the setting and report success without acting on it.
signed char FSOUND_SetBufferSize(int) { return 1; }
signed char FSOUND_SetHWND(void*) { return 1; }

// Fails when already initialised, so Render is never registered twice; FSOUND_Close must come
// between two successful calls. The arguments are ignored and mixing runs at kMixRate.
signed char FSOUND_Init(int, int, unsigned) {
    Library& lib = Lib();
    if (lib.source != 0) return 0;
    lib.source = AddAudioSource(Render);
    EnsureAudioDevice();
    return 1;
}

void FSOUND_Close() {
    Library& lib = Lib();
    // Done before taking the mutex, because Render needs that mutex and this thread shouldn't hold
    // it while calling into the mixer.
    if (lib.source != 0) RemoveAudioSource(lib.source);
    lib.source = 0;
    std::lock_guard<std::mutex> lock(lib.mutex);
    lib.voices.clear();
    // Samples and songs stay valid: their owners free them.
}

// Only the name is used; format, rate and mode come from the decoded file. The caller owns the
// result and releases it with FSOUND_Sample_Free.
FSOUND_SAMPLE* FSOUND_Sample_Load(int, const char* name, unsigned, int) {
    if (name == nullptr) return nullptr;
    return Decode(name);
}

// Creates a zero-filled sample to be written through FSOUND_Sample_Lock. Length is in frames: 1000
// frames of 16-bit stereo take 4000 bytes.
FSOUND_SAMPLE* FSOUND_Sample_Alloc(int, int length, unsigned mode, int frequency, int volume, int pan,
                                   int priority) {
    if (length <= 0 || frequency <= 0) return nullptr;
    auto sample = std::make_unique<FSOUND_SAMPLE>();
    sample->mode = mode;
    // Computed in 64 bits so that a large length can't wrap around and slip under the size limit.
    const uint64_t bytes = static_cast<uint64_t>(length) * sample->Channels() * sample->Bits() / 8;
    if (bytes > DSBSIZE_MAX) return nullptr;
    sample->data.assign(static_cast<size_t>(bytes), 0);
    sample->frequency = frequency;
    sample->volume = volume;
    sample->pan = pan;
    sample->priority = priority;
    return sample.release();
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample) {
    if (sample == nullptr) return;
    {
        // Voices go first and under the mutex, so that no render can read the data once it is
        // deleted.
        std::lock_guard<std::mutex> lock(Lib().mutex);
        for (auto it = Lib().voices.begin(); it != Lib().voices.end();) {
            if (it->second.sample == sample)
                it = Lib().voices.erase(it);
            else
                ++it;
        }
    }
    delete sample;
}

// Gives direct access to the sample's own storage, the same memory its voices point at. The range
// is never split in two, so the second part is always empty. A range reaching past the end fails
// as a whole instead of being shortened.
signed char FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                               unsigned* length1, unsigned* length2) {
    if (sample == nullptr || offset < 0 || length <= 0 || part1 == nullptr || length1 == nullptr) return 0;
    // Added as size_t, since the sum of two large ints could overflow.
    if (static_cast<size_t>(offset) + static_cast<size_t>(length) > sample->data.size()) return 0;
    *part1 = sample->data.data() + offset;
    *length1 = static_cast<unsigned>(length);
    if (part2 != nullptr) *part2 = nullptr;
    if (length2 != nullptr) *length2 = 0;
    return 1;
}

signed char FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample, void*, void*, unsigned, unsigned) {
    return sample != nullptr ? 1 : 0;
}

// loopEnd is only checked for order; what is kept is the start, which reaches a voice at its next
// FSOUND_PlaySound.
signed char FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, int loopStart, int loopEnd) {
    if (sample == nullptr || loopStart < 0 || loopEnd < loopStart) return 0;
    // The loop always runs to the end of the sample.
    sample->loopStart = static_cast<uint32_t>(loopStart);
    return 1;
}

unsigned FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample) { return sample != nullptr ? sample->Frames() : 0; }

// Any output pointer may be null, and that value is then left out.
signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan,
                                      int* priority) {
    if (sample == nullptr) return 0;
    if (frequency != nullptr) *frequency = sample->frequency;
    if (volume != nullptr) *volume = sample->volume;
    if (pan != nullptr) *pan = sample->pan;
    if (priority != nullptr) *priority = sample->priority;
    return 1;
}

unsigned FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample) { return sample != nullptr ? sample->mode : 0; }

// Starts a sample and returns the channel used, or -1. FSOUND_FREE takes the lowest channel that
// has no voice or a stopped one; a paused voice still counts as playing and keeps its channel. An
// explicit channel is taken over even when it is busy.
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample) {
    if (sample == nullptr || sample->data.empty()) return -1;
    std::lock_guard<std::mutex> lock(Lib().mutex);
    if (channel == FSOUND_FREE) {
        channel = 0;
        while (Lib().voices.count(channel) != 0 && Lib().voices[channel].mix.playing) ++channel;
    }
    if (channel < 0) return -1;
    Voice& voice = Lib().voices[channel];
    voice.sample = sample;
    voice.paused = false;
    voice.volume = std::clamp(sample->volume, 0, 255);
    // Resets the whole mix state, so nothing of the channel's previous sound, such as its
    // position, carries over.
    voice.mix = MixVoice{};
    voice.mix.data = sample->data.data();
    voice.mix.frames = sample->Frames();
    voice.mix.channels = static_cast<uint16_t>(sample->Channels());
    voice.mix.bits = static_cast<uint16_t>(sample->Bits());
    voice.mix.frequency = static_cast<uint32_t>(std::clamp(sample->frequency, 100, 100000));
    // Both loop modes set the same flag, so a bidirectional loop is played as a normal one.
    voice.mix.looping = (sample->mode & (FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI)) != 0;
    voice.mix.loopStart = sample->loopStart;
    voice.mix.playing = true;
    return channel;
}

signed char FSOUND_StopSound(int channel) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Voice* voice = FindVoice(channel);
    if (voice == nullptr) return 0;
    // The voice stays in the map, so its channel is still found by later calls and can be reused
    // by FSOUND_FREE.
    voice->mix.playing = false;
    return 1;
}

signed char FSOUND_SetVolume(int channel, int volume) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Voice* voice = FindVoice(channel);
    if (voice == nullptr) return 0;
    voice->volume = std::clamp(volume, 0, 255);
    return 1;
}

signed char FSOUND_SetPaused(int channel, signed char paused) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Voice* voice = FindVoice(channel);
    if (voice == nullptr) return 0;
    voice->paused = paused != 0;
    return 1;
}

// Changes only whether the voice loops; the loop start stays as copied when the sound began.
signed char FSOUND_SetLoopMode(int channel, unsigned loopMode) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Voice* voice = FindVoice(channel);
    if (voice == nullptr) return 0;
    voice->mix.looping = (loopMode & (FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI)) != 0;
    return 1;
}

// A paused voice still answers 1, because pausing leaves mix.playing set.
signed char FSOUND_IsPlaying(int channel) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Voice* voice = FindVoice(channel);
    return voice != nullptr && voice->mix.playing ? 1 : 0;
}

// Streams are not used by the system: they open nothing.
FSOUND_STREAM* FSOUND_Stream_OpenFile(const char*, unsigned, int) { return nullptr; }
signed char FSOUND_Stream_Close(FSOUND_STREAM*) { return 0; }
int FSOUND_Stream_Play(int, FSOUND_STREAM*) { return -1; }

FMUSIC_MODULE* FMUSIC_LoadSong(const char* name) {
    if (name == nullptr) return nullptr;
    // Loaded before the mutex is taken, so reading the file doesn't hold up rendering.
    auto track = ModuleTrack::Load(name);
    if (track == nullptr) return nullptr;
    auto* song = new FMUSIC_MODULE;
    song->track = std::move(track);
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Lib().songs.push_back(song);
    return song;
}

// Unlists the song under the mutex, then deletes it outside: once it is off the list, Render and
// the other calls can't reach it. A second call with the same pointer finds nothing listed and
// returns 0.
signed char FMUSIC_FreeSong(FMUSIC_MODULE* song) {
    {
        std::lock_guard<std::mutex> lock(Lib().mutex);
        if (!KnownSong(song)) return 0;
        auto& songs = Lib().songs;
        songs.erase(std::find(songs.begin(), songs.end(), song));
    }
    delete song;
    return 1;
}

signed char FMUSIC_PlaySong(FMUSIC_MODULE* song) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    if (!KnownSong(song)) return 0;
    song->track->Stop();
    // Starts from order 0 with the stored loop setting; Play also lifts a pause left from before.
    song->track->Play(0, song->looping);
    return 1;
}

signed char FMUSIC_StopSong(FMUSIC_MODULE* song) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    if (!KnownSong(song)) return 0;
    song->track->Stop();
    return 1;
}

signed char FMUSIC_SetLooping(FMUSIC_MODULE* song, unsigned char looping) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    if (!KnownSong(song)) return 0;
    // Zero counts as off, just like FSOUND_LOOP_OFF. The result is stored for later starts and
    // also passed to the track for the current one.
    song->looping = looping != 0 && looping != FSOUND_LOOP_OFF;
    song->track->SetLoop(song->looping);
    return 1;
}

signed char FMUSIC_SetOrder(FMUSIC_MODULE* song, int order) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    if (!KnownSong(song)) return 0;
    song->track->SetOrder(order);
    return 1;
}

signed char FMUSIC_SetPaused(FMUSIC_MODULE* song, signed char paused) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    if (!KnownSong(song)) return 0;
    song->track->SetPaused(paused != 0);
    return 1;
}

signed char FMUSIC_SetMasterVolume(FMUSIC_MODULE* song, int volume) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    if (!KnownSong(song)) return 0;
    song->volume = std::clamp(volume, 0, 256);
    return 1;
}

signed char FMUSIC_IsPlaying(FMUSIC_MODULE* song) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    return KnownSong(song) && song->track->Playing() ? 1 : 0;
}

}  // namespace platform::fmod
