/*
 * Resolves library and function names to addresses inside the program, without loading anything
 * from disk. LoadLibraryModule picks a lookup for a name, first from the overrides and then from
 * the built-in tables, and wraps it in a handle. FindLibraryEntry asks that lookup for an entry,
 * and FreeLibraryModule deletes the handle. The override map is shared and guarded by a mutex,
 * while the built-in tables are constant once built.
 */
#include "platform/music/library.h"

#include <cctype>
#include <map>
#include <mutex>

#include "platform/dsound/dsound.h"
#include "platform/music/bass.h"
#include "platform/music/fmod.h"

namespace platform {

// A handle holds its own copy of the lookup, so changing an override later doesn't affect handles
// already given out.
struct LibraryModule {
    LibraryLookup lookup;
};

namespace {

// Drops the function's type so that differing signatures fit one table. Whoever fetches an entry
// must cast it back to the exact signature before calling.
template <typename F>
void* Address(F* function) {
    return reinterpret_cast<void*>(function);
}

const std::map<std::string, void*>& BassEntries() {
    using namespace bass;
    // Built on first use and kept until the program exits, which FromTable relies on.
    static const std::map<std::string, void*> entries = {
        {"BASS_Init", Address(BASS_Init)},
        {"BASS_Free", Address(BASS_Free)},
        {"BASS_Stop", Address(BASS_Stop)},
        {"BASS_Start", Address(BASS_Start)},
        {"BASS_SetVolume", Address(BASS_SetVolume)},
        {"BASS_MusicSetAmplify", Address(BASS_MusicSetAmplify)},
        {"BASS_SetConfig", Address(BASS_SetConfig)},
        {"BASS_ChannelStop", Address(BASS_ChannelStop)},
        {"BASS_ChannelPause", Address(BASS_ChannelPause)},
        {"BASS_ChannelResume", Address(BASS_ChannelResume)},
        {"BASS_ChannelSetAttributes", Address(BASS_ChannelSetAttributes)},
        {"BASS_ChannelSetPosition", Address(BASS_ChannelSetPosition)},
        {"BASS_ChannelIsActive", Address(BASS_ChannelIsActive)},
        {"BASS_MusicLoad", Address(BASS_MusicLoad)},
        {"BASS_MusicPlay", Address(BASS_MusicPlay)},
        {"BASS_MusicPlayEx", Address(BASS_MusicPlayEx)},
        {"BASS_MusicFree", Address(BASS_MusicFree)},
        {"BASS_StreamCreateFile", Address(BASS_StreamCreateFile)},
        {"BASS_StreamFree", Address(BASS_StreamFree)},
        {"BASS_StreamPlay", Address(BASS_StreamPlay)},
    };
    return entries;
}

const std::map<std::string, void*>& FModEntries() {
    using namespace fmod;
    // Keys carry the stdcall decoration, a leading underscore and the bytes of arguments after the
    // @, at 4 bytes each: FSOUND_Sample_Alloc takes 7 arguments, hence @28. A lookup must use the
    // decorated name exactly; the plain one isn't found.
    static const std::map<std::string, void*> entries = {
        {"_FSOUND_SetBufferSize@4", Address(FSOUND_SetBufferSize)},
        {"_FSOUND_SetHWND@4", Address(FSOUND_SetHWND)},
        {"_FSOUND_Init@12", Address(FSOUND_Init)},
        {"_FSOUND_Close@0", Address(FSOUND_Close)},
        {"_FSOUND_Sample_Load@16", Address(FSOUND_Sample_Load)},
        {"_FSOUND_Sample_Alloc@28", Address(FSOUND_Sample_Alloc)},
        {"_FSOUND_Sample_Free@4", Address(FSOUND_Sample_Free)},
        {"_FSOUND_Sample_Lock@28", Address(FSOUND_Sample_Lock)},
        {"_FSOUND_Sample_Unlock@20", Address(FSOUND_Sample_Unlock)},
        {"_FSOUND_Sample_SetLoopPoints@12", Address(FSOUND_Sample_SetLoopPoints)},
        {"_FSOUND_Sample_GetLength@4", Address(FSOUND_Sample_GetLength)},
        {"_FSOUND_Sample_GetDefaults@20", Address(FSOUND_Sample_GetDefaults)},
        {"_FSOUND_Sample_GetMode@4", Address(FSOUND_Sample_GetMode)},
        {"_FSOUND_PlaySound@8", Address(FSOUND_PlaySound)},
        {"_FSOUND_StopSound@4", Address(FSOUND_StopSound)},
        {"_FSOUND_SetVolume@8", Address(FSOUND_SetVolume)},
        {"_FSOUND_SetPaused@8", Address(FSOUND_SetPaused)},
        {"_FSOUND_SetLoopMode@8", Address(FSOUND_SetLoopMode)},
        {"_FSOUND_IsPlaying@4", Address(FSOUND_IsPlaying)},
        {"_FSOUND_Stream_OpenFile@12", Address(FSOUND_Stream_OpenFile)},
        {"_FSOUND_Stream_Close@4", Address(FSOUND_Stream_Close)},
        {"_FSOUND_Stream_Play@8", Address(FSOUND_Stream_Play)},
        {"_FMUSIC_LoadSong@4", Address(FMUSIC_LoadSong)},
        {"_FMUSIC_FreeSong@4", Address(FMUSIC_FreeSong)},
        {"_FMUSIC_PlaySong@4", Address(FMUSIC_PlaySong)},
        {"_FMUSIC_StopSong@4", Address(FMUSIC_StopSong)},
        {"_FMUSIC_SetLooping@8", Address(FMUSIC_SetLooping)},
        {"_FMUSIC_SetOrder@8", Address(FMUSIC_SetOrder)},
        {"_FMUSIC_SetPaused@8", Address(FMUSIC_SetPaused)},
        {"_FMUSIC_SetMasterVolume@8", Address(FMUSIC_SetMasterVolume)},
        {"_FMUSIC_IsPlaying@4", Address(FMUSIC_IsPlaying)},
    };
    return entries;
}

const std::map<std::string, void*>& DSoundEntries() {
    static const std::map<std::string, void*> entries = {{"DirectSoundCreate", Address(DirectSoundCreate)}};
    return entries;
}

// The lookup keeps a reference to the table, not a copy, so only pass tables that live as long as
// the program. Entry names are matched with case, unlike library names.
LibraryLookup FromTable(const std::map<std::string, void*>& table) {
    return [&table](const std::string& entry) -> void* {
        auto it = table.find(entry);
        return it == table.end() ? nullptr : it->second;
    };
}

std::string Lower(std::string s) {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char above 127 can have.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Guards the map returned by Overrides(); hold it for each access.
std::mutex overridesMutex;
std::map<std::string, LibraryLookup>& Overrides() {
    static std::map<std::string, LibraryLookup> overrides;
    return overrides;
}

}  // namespace

// The name must match in full apart from case: "BASS.DLL" is found, but "bass" or a name with a
// directory isn't. Each success allocates a new handle, which the caller gives to
// FreeLibraryModule.
LibraryHandle LoadLibraryModule(const std::string& name) {
    const std::string key = Lower(name);
    {
        // Overrides come first so that they can stand in for a built-in library as well as add a
        // new name.
        std::lock_guard<std::mutex> lock(overridesMutex);
        auto it = Overrides().find(key);
        if (it != Overrides().end()) return new LibraryModule{it->second};
    }
    if (key == "bass.dll") return new LibraryModule{FromTable(BassEntries())};
    if (key == "fmod.dll") return new LibraryModule{FromTable(FModEntries())};
    if (key == "dsound.dll") return new LibraryModule{FromTable(DSoundEntries())};
    return nullptr;
}

// A null handle or an empty lookup gives null instead of a call through an empty std::function,
// which would throw.
void* FindLibraryEntry(LibraryHandle module, const std::string& entry) {
    return module != nullptr && module->lookup ? module->lookup(entry) : nullptr;
}

// Null is allowed. Addresses taken from the built-in tables stay valid, since they are functions
// of the program itself.
void FreeLibraryModule(LibraryHandle module) { delete module; }

void OverrideLibrary(const std::string& name, LibraryLookup lookup) {
    std::lock_guard<std::mutex> lock(overridesMutex);
    // An empty lookup removes the override, so the next load of that name reaches the built-in
    // library again, if there is one.
    if (lookup)
        Overrides()[Lower(name)] = std::move(lookup);
    else
        Overrides().erase(Lower(name));
}

}  // namespace platform
