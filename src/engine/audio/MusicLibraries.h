/*
 * Declares the tables through which BASS and FMOD are called after a lookup at run time, and the
 * functions that share them. A caller takes a table from its Get function, calls through the
 * members and gives it back with the matching Release. Every pointer starts null and is filled by
 * the constructor, so a BASS member that is still null afterwards marks an entry the loaded
 * library lacks or offers in its other form. Two small helpers read the sample layout out of an
 * FMOD mode value.
 */
#pragma once
// Entry tables of the two music libraries, each loaded once and shared by reference count.
#include <atomic>

#include "platform/music/bass.h"
#include "platform/music/fmod.h"
#include "platform/music/library.h"

namespace Plinth {

namespace bass = platform::bass;
namespace fmod = platform::fmod;

// Copying is deleted because the destructor frees module, and a copy would free it a second time.
// The signatures below are all the binding code has to go by, so each must agree with the
// library's own declaration.
struct BASS_INSTANCE {
    BASS_INSTANCE();  // loads "bass.dll"; a missing library or entry ends the program
    virtual ~BASS_INSTANCE();
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

    platform::LibraryHandle module = nullptr;
    bool version2 = false;  // BASS_SetConfig exists: Init and MusicLoad take their newer forms
    // After construction one of BASS_Init and BASS_Init2 is set and the other is null. Test
    // version2 before choosing; the newer form takes one more pointer at the end.
    bass::BOOL (*BASS_Init)(int, bass::DWORD, bass::DWORD, void*) = nullptr;
    bass::BOOL (*BASS_Init2)(int, bass::DWORD, bass::DWORD, void*, const void*) = nullptr;
    bass::BOOL (*BASS_Free)() = nullptr;
    bass::BOOL (*BASS_Stop)() = nullptr;
    bass::BOOL (*BASS_Start)() = nullptr;
    // This or BASS_SetVolume may be null, but not both. This one takes three volumes in a call,
    // the other a single value.
    void (*BASS_SetGlobalVolumes)(int, int, int) = nullptr;
    bass::BOOL (*BASS_SetVolume)(bass::DWORD) = nullptr;
    bass::BOOL (*BASS_MusicSetAmplify)(bass::HMUSIC, bass::DWORD) = nullptr;
    // Null when the library does not export it, which is also what leaves version2 false.
    bass::DWORD (*BASS_SetConfig)(bass::DWORD, bass::DWORD) = nullptr;
    // The channel functions take a plain DWORD, so both HMUSIC and HSTREAM handles can be passed
    // to them.
    bass::BOOL (*BASS_ChannelStop)(bass::DWORD) = nullptr;
    bass::BOOL (*BASS_ChannelPause)(bass::DWORD) = nullptr;
    bass::BOOL (*BASS_ChannelResume)(bass::DWORD) = nullptr;
    bass::BOOL (*BASS_ChannelSetAttributes)(bass::DWORD, int, int, int) = nullptr;
    bass::BOOL (*BASS_ChannelSetPosition)(bass::DWORD, bass::QWORD) = nullptr;
    bass::DWORD (*BASS_ChannelIsActive)(bass::DWORD) = nullptr;
    // Paired with BASS_MusicLoad2 in the same way as the two Init forms: version2 tells which one
    // is set.
    bass::HMUSIC (*BASS_MusicLoad)(bass::BOOL, const void*, bass::DWORD, bass::DWORD, bass::DWORD) = nullptr;
    bass::HMUSIC (*BASS_MusicLoad2)(bass::BOOL, const void*, bass::DWORD, bass::DWORD, bass::DWORD,
                                    bass::DWORD) = nullptr;
    bass::BOOL (*BASS_MusicPlay)(bass::HMUSIC) = nullptr;
    bass::BOOL (*BASS_MusicPlayEx)(bass::HMUSIC, bass::DWORD, int, bass::BOOL) = nullptr;
    bass::BOOL (*BASS_MusicFree)(bass::HMUSIC) = nullptr;
    bass::HSTREAM (*BASS_StreamCreateFile)(bass::BOOL, const void*, bass::DWORD, bass::DWORD,
                                           bass::DWORD) = nullptr;
    bass::BOOL (*BASS_StreamFree)(bass::HSTREAM) = nullptr;
    bass::BOOL (*BASS_StreamPlay)(bass::HSTREAM, bass::BOOL, bass::DWORD) = nullptr;
};

// Unlike the BASS table, this one has no optional entries: construction succeeds only when all of
// them were found, so callers need no null tests.
struct FMOD_INSTANCE {
    FMOD_INSTANCE();  // loads "fmod.dll"; a missing library or entry ends the program
    virtual ~FMOD_INSTANCE();
    FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
    FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;

    platform::LibraryHandle module = nullptr;
    // FMOD returns its yes-or-no results as signed char; zero means failure.
    signed char (*FSOUND_SetBufferSize)(int) = nullptr;
    signed char (*FSOUND_SetHWND)(void*) = nullptr;
    signed char (*FSOUND_Init)(int, int, unsigned) = nullptr;
    void (*FSOUND_Close)() = nullptr;
    fmod::FSOUND_SAMPLE* (*FSOUND_Sample_Load)(int, const char*, unsigned, int) = nullptr;
    fmod::FSOUND_SAMPLE* (*FSOUND_Sample_Alloc)(int, int, unsigned, int, int, int, int) = nullptr;
    void (*FSOUND_Sample_Free)(fmod::FSOUND_SAMPLE*) = nullptr;
    // Gives back two pointer and length pairs because the locked range can run past the sample's
    // end and go on at its start. Both pairs have to be handed to FSOUND_Sample_Unlock again.
    signed char (*FSOUND_Sample_Lock)(fmod::FSOUND_SAMPLE*, int, int, void**, void**, unsigned*,
                                      unsigned*) = nullptr;
    signed char (*FSOUND_Sample_Unlock)(fmod::FSOUND_SAMPLE*, void*, void*, unsigned, unsigned) = nullptr;
    signed char (*FSOUND_Sample_SetLoopPoints)(fmod::FSOUND_SAMPLE*, int, int) = nullptr;
    unsigned (*FSOUND_Sample_GetLength)(fmod::FSOUND_SAMPLE*) = nullptr;
    signed char (*FSOUND_Sample_GetDefaults)(fmod::FSOUND_SAMPLE*, int*, int*, int*, int*) = nullptr;
    unsigned (*FSOUND_Sample_GetMode)(fmod::FSOUND_SAMPLE*) = nullptr;
    // Returns the channel the sound plays on. That number, not the sample, is what
    // FSOUND_StopSound, FSOUND_SetVolume, FSOUND_SetPaused and FSOUND_IsPlaying expect.
    int (*FSOUND_PlaySound)(int, fmod::FSOUND_SAMPLE*) = nullptr;
    signed char (*FSOUND_StopSound)(int) = nullptr;
    signed char (*FSOUND_SetVolume)(int, int) = nullptr;
    signed char (*FSOUND_SetPaused)(int, signed char) = nullptr;
    signed char (*FSOUND_SetLoopMode)(int, unsigned) = nullptr;
    signed char (*FSOUND_IsPlaying)(int) = nullptr;
    fmod::FSOUND_STREAM* (*FSOUND_Stream_OpenFile)(const char*, unsigned, int) = nullptr;
    signed char (*FSOUND_Stream_Close)(fmod::FSOUND_STREAM*) = nullptr;
    int (*FSOUND_Stream_Play)(int, fmod::FSOUND_STREAM*) = nullptr;
    // Songs are controlled through the module pointer returned here rather than through a channel
    // number.
    fmod::FMUSIC_MODULE* (*FMUSIC_LoadSong)(const char*) = nullptr;
    signed char (*FMUSIC_FreeSong)(fmod::FMUSIC_MODULE*) = nullptr;
    signed char (*FMUSIC_PlaySong)(fmod::FMUSIC_MODULE*) = nullptr;
    signed char (*FMUSIC_StopSong)(fmod::FMUSIC_MODULE*) = nullptr;
    signed char (*FMUSIC_SetLooping)(fmod::FMUSIC_MODULE*, unsigned char) = nullptr;
    signed char (*FMUSIC_SetOrder)(fmod::FMUSIC_MODULE*, int) = nullptr;
    signed char (*FMUSIC_SetPaused)(fmod::FMUSIC_MODULE*, signed char) = nullptr;
    signed char (*FMUSIC_SetMasterVolume)(fmod::FMUSIC_MODULE*, int) = nullptr;
    signed char (*FMUSIC_IsPlaying)(fmod::FMUSIC_MODULE*) = nullptr;
};

// The layout a sample's mode gives: mono or stereo, 8 or 16 bits.
inline int SampleChannels(unsigned mode) { return (mode & fmod::FSOUND_MONO) ? 1 : 2; }
// A mode with neither flag reads as 16-bit stereo, which makes 2 * 16 / 8 = 4 bytes for each
// sample frame; with both flags set it is 1 byte.
inline int SampleBits(unsigned mode) { return (mode & fmod::FSOUND_8BITS) ? 8 : 16; }

// Shared tables: the first call builds the table; every call raises its reference count, every
// release lowers it, and the last release frees the library.
BASS_INSTANCE* GetBassInstance();
void ReleaseBassInstance();
FMOD_INSTANCE* GetFModInstance();
void ReleaseFModInstance();

}  // namespace Plinth
