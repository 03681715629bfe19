/*
 * Loads bass.dll and fmod.dll at run time and fills a table of function pointers for each. A
 * table's constructor looks its entries up by name and ends the program when a required one is
 * missing; the destructor unloads the module. The Get functions hand out a shared table, built on
 * first use, and the Release functions count its users down and destroy it after the last one.
 * Each Get therefore needs one matching Release, and no pointer taken from a table may be called
 * after the final Release.
 */
#include "engine/audio/MusicLibraries.h"

#include <cstdlib>
#include <string>

#include "platform/system/msgbox.h"

namespace Plinth {
namespace {

// Never returns, which lets the constructors use a looked-up address without testing it again.
// std::exit still runs the atexit handlers and static destructors, and the exit status is 0 even
// though loading failed.
[[noreturn]] void FailLibrary(const std::string& text) {
    platform::ShowMessageBox(text, "Error", platform::MB_OK | platform::MB_ICONERROR);
    std::exit(0);
}

// F is deduced from the slot, so the cast follows the signature declared in the header. Nothing
// compares that signature with the library itself; a mismatch would show only when the entry is
// called. A null address leaves the slot null.
template <typename F>
void Bind(F*& slot, void* address) {
    slot = reinterpret_cast<F*>(address);
}

std::atomic<int> bassRefs{0};
BASS_INSTANCE* bassTable = nullptr;
std::atomic<int> fmodRefs{0};
FMOD_INSTANCE* fmodTable = nullptr;

}  // namespace

BASS_INSTANCE::BASS_INSTANCE() {
    module = platform::LoadLibraryModule("bass.dll");
    if (module == nullptr) FailLibrary("Can't find bass.dll.");
    auto need = [&](const char* name) {
        void* address = platform::FindLibraryEntry(module, name);
        if (address == nullptr) FailLibrary(std::string(name) + " function not found in bass.dll");
        return address;
    };
    // For entries that not every build of the library exports. A missing one leaves its slot null
    // instead of ending the program, so it has to be tested before it is called.
    auto optional = [&](const char* name) { return platform::FindLibraryEntry(module, name); };

    // Bound before the rest because version2 depends on it, and version2 decides how BASS_Init and
    // BASS_MusicLoad are bound further down.
    Bind(BASS_SetConfig, optional("BASS_SetConfig"));
    version2 = BASS_SetConfig != nullptr;
    // Both forms are exported under one name, so the lookup cannot tell them apart. The address
    // goes into one slot only: with version2 set, BASS_Init2 is filled and BASS_Init stays null.
    void* init = need("BASS_Init");
    if (version2)
        Bind(BASS_Init2, init);
    else
        Bind(BASS_Init, init);
    Bind(BASS_Free, need("BASS_Free"));
    Bind(BASS_Stop, need("BASS_Stop"));
    Bind(BASS_Start, need("BASS_Start"));
    Bind(BASS_SetGlobalVolumes, optional("BASS_SetGlobalVolumes"));
    Bind(BASS_SetVolume, optional("BASS_SetVolume"));
    // One way of setting the volume is enough, so this fails only when both slots are null.
    if (BASS_SetGlobalVolumes == nullptr && BASS_SetVolume == nullptr)
        FailLibrary("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
    Bind(BASS_MusicSetAmplify, need("BASS_MusicSetAmplify"));
    Bind(BASS_ChannelStop, need("BASS_ChannelStop"));
    Bind(BASS_ChannelPause, need("BASS_ChannelPause"));
    Bind(BASS_ChannelResume, need("BASS_ChannelResume"));
    Bind(BASS_ChannelSetAttributes, need("BASS_ChannelSetAttributes"));
    Bind(BASS_ChannelSetPosition, need("BASS_ChannelSetPosition"));
    Bind(BASS_ChannelIsActive, need("BASS_ChannelIsActive"));
    void* load = need("BASS_MusicLoad");
    if (version2)
        Bind(BASS_MusicLoad2, load);
    else
        Bind(BASS_MusicLoad, load);
    Bind(BASS_MusicPlay, need("BASS_MusicPlay"));
    Bind(BASS_MusicPlayEx, need("BASS_MusicPlayEx"));
    Bind(BASS_MusicFree, need("BASS_MusicFree"));
    Bind(BASS_StreamCreateFile, need("BASS_StreamCreateFile"));
    Bind(BASS_StreamFree, need("BASS_StreamFree"));
    Bind(BASS_StreamPlay, need("BASS_StreamPlay"));
}

BASS_INSTANCE::~BASS_INSTANCE() { platform::FreeLibraryModule(module); }

FMOD_INSTANCE::FMOD_INSTANCE() {
    module = platform::LoadLibraryModule("fmod.dll");
    if (module == nullptr) FailLibrary("Can't find fmod.dll.");
    auto need = [&](const char* name) {
        void* address = platform::FindLibraryEntry(module, name);
        if (address == nullptr) FailLibrary(std::string("\"") + name + "\" function not found in fmod.dll");
        return address;
    };
    // These are stdcall-decorated names: the number after @ is the size of the arguments in bytes,
    // four for each. FSOUND_Init takes three arguments and ends in @12, FSOUND_Sample_Alloc takes
    // seven and ends in @28. The whole decorated name must match the export.
    Bind(FSOUND_SetBufferSize, need("_FSOUND_SetBufferSize@4"));
    Bind(FSOUND_SetHWND, need("_FSOUND_SetHWND@4"));
    Bind(FSOUND_Init, need("_FSOUND_Init@12"));
    Bind(FSOUND_Close, need("_FSOUND_Close@0"));
    Bind(FSOUND_Sample_Load, need("_FSOUND_Sample_Load@16"));
    Bind(FSOUND_Sample_Alloc, need("_FSOUND_Sample_Alloc@28"));
    Bind(FSOUND_Sample_Free, need("_FSOUND_Sample_Free@4"));
    Bind(FSOUND_Sample_Lock, need("_FSOUND_Sample_Lock@28"));
    Bind(FSOUND_Sample_Unlock, need("_FSOUND_Sample_Unlock@20"));
    Bind(FSOUND_Sample_SetLoopPoints, need("_FSOUND_Sample_SetLoopPoints@12"));
    Bind(FSOUND_Sample_GetLength, need("_FSOUND_Sample_GetLength@4"));
    Bind(FSOUND_Sample_GetDefaults, need("_FSOUND_Sample_GetDefaults@20"));
    Bind(FSOUND_Sample_GetMode, need("_FSOUND_Sample_GetMode@4"));
    Bind(FSOUND_PlaySound, need("_FSOUND_PlaySound@8"));
    Bind(FSOUND_StopSound, need("_FSOUND_StopSound@4"));
    Bind(FSOUND_SetVolume, need("_FSOUND_SetVolume@8"));
    Bind(FSOUND_SetPaused, need("_FSOUND_SetPaused@8"));
    Bind(FSOUND_SetLoopMode, need("_FSOUND_SetLoopMode@8"));
    Bind(FSOUND_IsPlaying, need("_FSOUND_IsPlaying@4"));
    Bind(FSOUND_Stream_OpenFile, need("_FSOUND_Stream_OpenFile@12"));
    Bind(FSOUND_Stream_Close, need("_FSOUND_Stream_Close@4"));
    Bind(FSOUND_Stream_Play, need("_FSOUND_Stream_Play@8"));
    Bind(FMUSIC_LoadSong, need("_FMUSIC_LoadSong@4"));
    Bind(FMUSIC_FreeSong, need("_FMUSIC_FreeSong@4"));
    Bind(FMUSIC_PlaySong, need("_FMUSIC_PlaySong@4"));
    Bind(FMUSIC_StopSong, need("_FMUSIC_StopSong@4"));
    Bind(FMUSIC_SetLooping, need("_FMUSIC_SetLooping@8"));
    Bind(FMUSIC_SetOrder, need("_FMUSIC_SetOrder@8"));
    Bind(FMUSIC_SetPaused, need("_FMUSIC_SetPaused@8"));
    Bind(FMUSIC_SetMasterVolume, need("_FMUSIC_SetMasterVolume@8"));
    Bind(FMUSIC_IsPlaying, need("_FMUSIC_IsPlaying@4"));
}

FMOD_INSTANCE::~FMOD_INSTANCE() { platform::FreeLibraryModule(module); }

BASS_INSTANCE* GetBassInstance() {
    // Raised on every call, not just the one that builds the table. Two Gets and two Releases take
    // the count through 1, 2, 1, 0, and only the last step unloads the library.
    ++bassRefs;
    if (bassTable == nullptr) bassTable = new BASS_INSTANCE;
    return bassTable;
}

void ReleaseBassInstance() {
    if (--bassRefs <= 0) {
        // A surplus release would leave -1 here. Resetting to 0 makes the next Get count from 1
        // again, and deleting the table that is already null does nothing.
        bassRefs = 0;
        delete bassTable;
        bassTable = nullptr;
    }
}

FMOD_INSTANCE* GetFModInstance() {
    ++fmodRefs;
    if (fmodTable == nullptr) fmodTable = new FMOD_INSTANCE;
    return fmodTable;
}

// Counted apart from BASS, so either library can be unloaded while the other stays in use.
void ReleaseFModInstance() {
    if (--fmodRefs <= 0) {
        fmodRefs = 0;
        delete fmodTable;
        fmodTable = nullptr;
    }
}

}  // namespace Plinth
