/*
 * Keeps tracker modules and streams under numeric handles and mixes them into the shared audio
 * device through one render callback. BASS_Init registers that callback and must come before
 * loading, which is refused otherwise. A load or create call returns a handle, and the play,
 * pause, stop and free calls look it up again. The mutex in Library stands between these calls and
 * the device thread, so tracks are opened before it is taken and slow file work does not hold up
 * the sound.
 */
#include "platform/music/bass.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/dsound/audio_device.h"
#include "platform/music/music_tracks.h"

namespace platform::bass {
namespace {

// Exactly one of module and stream is set for a channel in the map; BASS_ChannelIsActive relies on
// it.
struct Channel {
    std::unique_ptr<ModuleTrack> module;
    std::unique_ptr<StreamTrack> stream;
    bool loopByDefault = false;
    int volume = 100;  // 0..100
    int amplify = 50;  // modules: 50 is unity
};

struct Library {
    std::mutex mutex;  // guards everything below; the device thread takes it while rendering
    bool initialised = false;
    // Separate from initialised: BASS_Stop clears it while the channels stay loaded.
    bool running = false;
    int source = 0;
    // Counts upward and is not reset by BASS_Free, so a stale handle does not find a newer
    // channel. 0 is left to mean failure.
    DWORD nextHandle = 0x10000;
    std::map<DWORD, Channel> channels;
    int musicVolume = 100;  // global volumes, 0..100
    int streamVolume = 100;
    int outputVolume = 100;
};

Library& Lib() {
    static Library* lib = new Library;  // outlives the device thread
    return *lib;
}

// Gains are worked out anew for each block, so a volume change is heard from the next block on.
// While not running, the tracks are not asked for sound at all.
void Render(int32_t* accumulator, size_t frames) {
    Library& lib = Lib();
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (!lib.running) return;
    const double output = lib.outputVolume / 100.0;
    for (auto& [handle, ch] : lib.channels) {
        const double volume = ch.volume / 100.0 * output;
        if (ch.module) {
            // Channel volume 80 with output 50 gives 0.4; music volume 100 and amplify 50 leave it
            // there, while amplify 100 doubles it to 0.8.
            ch.module->SetGain(volume * lib.musicVolume / 100.0 * ch.amplify / 50.0);
            ch.module->Render(accumulator, frames);
        } else if (ch.stream) {
            ch.stream->SetGain(volume * lib.streamVolume / 100.0);
            ch.stream->Render(accumulator, frames);
        }
    }
}

// Call with the lock held, and drop the pointer before releasing it, because another thread may
// erase the channel.
Channel* Find(Library& lib, DWORD handle) {
    auto it = lib.channels.find(handle);
    return it == lib.channels.end() ? nullptr : &it->second;
}

// Takes the lock itself, so it must not be called by code that already holds it; the mutex is not
// recursive.
bool Initialised() {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    return Lib().initialised;
}

DWORD Add(Library& lib, Channel channel) {
    const DWORD handle = lib.nextHandle++;
    lib.channels.emplace(handle, std::move(channel));
    return handle;
}

}  // namespace

// The arguments are ignored. A second call without BASS_Free between them returns 0 and changes
// nothing.
BOOL BASS_Init(int, DWORD, DWORD, void*, const void*) {
    Library& lib = Lib();
    {
        std::lock_guard<std::mutex> lock(lib.mutex);
        if (lib.initialised) return 0;
        lib.initialised = true;
        lib.running = true;
    }
    // Done with the mutex released, because Render takes it on the device thread and waiting on
    // the mixer while holding it could block both sides.
    lib.source = AddAudioSource(Render);
    EnsureAudioDevice();
    return 1;
}

BOOL BASS_Free() {
    Library& lib = Lib();
    // Removed before the lock is taken, for the same reason as in BASS_Init, and before the
    // channels are destroyed.
    RemoveAudioSource(lib.source);
    std::lock_guard<std::mutex> lock(lib.mutex);
    if (!lib.initialised) return 0;
    lib.channels.clear();
    lib.initialised = false;
    lib.running = false;
    lib.source = 0;
    return 1;
}

BOOL BASS_Stop() {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Lib().running = false;
    return Lib().initialised ? 1 : 0;
}

BOOL BASS_Start() {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    // Starting before BASS_Init leaves the output off and returns 0.
    Lib().running = Lib().initialised;
    return Lib().initialised ? 1 : 0;
}

// Refuses values over 100, where BASS_SetConfig clamps them. It works before BASS_Init too, and
// the setting survives BASS_Free.
BOOL BASS_SetVolume(DWORD volume) {
    if (volume > 100) return 0;
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Lib().outputVolume = static_cast<int>(volume);
    return 1;
}

BOOL BASS_MusicSetAmplify(HMUSIC music, DWORD amplify) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), music);
    if (ch == nullptr || !ch->module || amplify > 100) return 0;
    ch->amplify = static_cast<int>(amplify);
    return 1;
}

// Returns the value as passed, not as stored: 150 is kept as 100 but returned as 150. An unknown
// option gives all ones.
DWORD BASS_SetConfig(DWORD option, DWORD value) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    const int v = static_cast<int>(value > 100 ? 100 : value);
    switch (option) {
        case BASS_CONFIG_GVOL_MUSIC: Lib().musicVolume = v; return value;
        case BASS_CONFIG_GVOL_STREAM: Lib().streamVolume = v; return value;
        case BASS_CONFIG_BUFFER:
        case BASS_CONFIG_GVOL_SAMPLE: return value;  // our device has its own buffering; no samples
        default: return static_cast<DWORD>(-1);
    }
}

// The channel keeps its handle and can be played again; only the free calls remove it.
BOOL BASS_ChannelStop(DWORD handle) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), handle);
    if (ch == nullptr) return 0;
    if (ch->module) ch->module->Stop();
    if (ch->stream) ch->stream->Stop();
    return 1;
}

BOOL BASS_ChannelPause(DWORD handle) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), handle);
    if (ch == nullptr) return 0;
    if (ch->module && ch->module->Playing())
        ch->module->SetPaused(true);
    else if (ch->stream && ch->stream->Playing())
        ch->stream->SetPaused(true);
    else
        return 0;
    return 1;
}

BOOL BASS_ChannelResume(DWORD handle) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), handle);
    if (ch == nullptr) return 0;
    if (ch->module && ch->module->Paused())
        ch->module->SetPaused(false);
    else if (ch->stream && ch->stream->Paused())
        ch->stream->SetPaused(false);
    else
        return 0;
    return 1;
}

// Frequency and pan are ignored. Volume is clamped, so -5 becomes 0 and 130 becomes 100, but
// exactly -1 leaves it alone.
BOOL BASS_ChannelSetAttributes(DWORD handle, int, int volume, int) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), handle);
    if (ch == nullptr) return 0;
    if (volume != -1) ch->volume = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    return 1;
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD position) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), handle);
    if (ch == nullptr || !ch->stream) return 0;
    return ch->stream->SetPosition(position) ? 1 : 0;
}

// An unknown or freed handle reads as stopped. Paused is reported only for a track that still
// counts as playing.
DWORD BASS_ChannelIsActive(DWORD handle) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), handle);
    if (ch == nullptr) return BASS_ACTIVE_STOPPED;
    const bool playing = ch->module ? ch->module->Playing() : ch->stream->Playing();
    const bool paused = ch->module ? ch->module->Paused() : ch->stream->Paused();
    if (!playing) return BASS_ACTIVE_STOPPED;
    return paused ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_PLAYING;
}

// Takes file as a path; loading from memory is refused, and offset and length are ignored.
HMUSIC BASS_MusicLoad(BOOL memory, const void* file, DWORD, DWORD, DWORD flags, DWORD) {
    if (memory || file == nullptr || !Initialised()) return 0;
    auto module = ModuleTrack::Load(static_cast<const char*>(file));
    if (module == nullptr) return 0;
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel ch;
    ch.module = std::move(module);
    ch.loopByDefault = (flags & BASS_MUSIC_LOOP) != 0;
    return Add(Lib(), std::move(ch));
}

BOOL BASS_MusicPlay(HMUSIC music) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), music);
    if (ch == nullptr || !ch->module) return 0;
    ch->module->Play(-1, ch->loopByDefault);
    return 1;
}

BOOL BASS_MusicPlayEx(HMUSIC music, DWORD position, int flags, BOOL) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), music);
    if (ch == nullptr || !ch->module) return 0;
    // The row is dropped: 0x00050002 starts at order 2. All ones must be tested first, or it would
    // turn into order 65535.
    const int order = position == 0xFFFFFFFFu ? -1 : static_cast<int>(position & 0xFFFF);
    ch->module->Play(order, (flags & BASS_MUSIC_LOOP) != 0);
    return 1;
}

BOOL BASS_MusicFree(HMUSIC music) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), music);
    if (ch == nullptr || !ch->module) return 0;
    // Destroys the track under the lock, so Render cannot be in the middle of using it.
    Lib().channels.erase(music);
    return 1;
}

HSTREAM BASS_StreamCreateFile(BOOL memory, const void* file, DWORD, DWORD, DWORD) {
    if (memory || file == nullptr || !Initialised()) return 0;
    auto stream = StreamTrack::Open(static_cast<const char*>(file));
    if (stream == nullptr) return 0;
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel ch;
    ch.stream = std::move(stream);
    return Add(Lib(), std::move(ch));
}

BOOL BASS_StreamFree(HSTREAM stream) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), stream);
    if (ch == nullptr || !ch->stream) return 0;
    Lib().channels.erase(stream);
    return 1;
}

// Looping is chosen at each play, unlike BASS_MusicPlay, which uses the flag given at load.
BOOL BASS_StreamPlay(HSTREAM stream, BOOL flush, DWORD flags) {
    std::lock_guard<std::mutex> lock(Lib().mutex);
    Channel* ch = Find(Lib(), stream);
    if (ch == nullptr || !ch->stream) return 0;
    ch->stream->Play(flush != 0, (flags & BASS_SAMPLE_LOOP) != 0);
    return 1;
}

}  // namespace platform::bass
