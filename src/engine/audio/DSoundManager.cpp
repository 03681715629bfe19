/*
 * Plays sound effects through DirectSound. LoadSound fills numbered slots with one source buffer
 * each, and CreateInstance duplicates a slot's buffer into a DSoundInstance, so one sound can play
 * several times at once with separate volume, pan and pitch. Loading tries the wav cache, then a
 * plain wav, then the decoders, whose result is written back to the cache. Every loader gets
 * locked memory from CreateSlotBuffer and returns it through FinishSlotBuffer. Without a
 * DirectSound object, LoadSound reports success for a valid id and instances are silent. Discarded
 * instances are deleted later, inside CreateInstance.
 */
#include "engine/audio/DSoundManager.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/audio/MusicLibraries.h"
#include "platform/dsound/audio_device.h"
#include "platform/dsound/wave_file.h"
#include "platform/music/decoders.h"
#include "platform/system/clock.h"
#include "platform/system/debug.h"
#include "platform/system/file.h"
#include "platform/system/folders.h"
#include "platform/system/msgbox.h"

namespace Plinth {

using namespace platform;

namespace {

// DirectSound accepts SetVolume, SetPan and SetFrequency just on buffers created with the matching
// control flag, so dropping one here would disable that call for every instance. GLOBALFOCUS keeps
// sounds audible while another window has the focus.
constexpr uint32_t kBufferFlags = DSBCAPS_STATIC | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLFREQUENCY |
                                  DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS;  // 0x80EA

void LogSound(const std::string& text) { DebugOutput("sound: " + text + "\n"); }

bool ValidId(int id) { return id >= 0 && id < DSoundManager::kSlotCount; }

// Null for a code not listed, in which case the DSoundInstance constructor exits without a message
// box.
const char* DuplicateErrorName(HRESULT hr) {
    switch (hr) {
        case DSERR_INVALIDPARAM: return "DSERR_INVALIDPARAM";
        case DSERR_OUTOFMEMORY: return "DSERR_OUTOFMEMORY";
        case DSERR_ALLOCATED: return "DSERR_ALLOCATED";
        case DSERR_INVALIDCALL: return "DSERR_INVALIDCALL";
        case DSERR_UNINITIALIZED: return "DSERR_UNINITIALIZED";
        default: return nullptr;
    }
}

// Creates every missing folder on the way to a file.
void CreateFoldersFor(const std::string& filePath) {
    const size_t cut = filePath.find_last_of("/\\");
    // The cut > 0 test skips a file directly under the root, whose folder part would be empty.
    if (cut != std::string::npos && cut > 0) CreateDirectories(filePath.substr(0, cut));
}

// Cache files mirror the name's folders: real names are a few levels deep, and a deeper or longer
// one would make a folder per level.
constexpr size_t kMaxCachedFolderLevels = 16;
constexpr size_t kMaxCachedNameLength = 255;

// Looks at the name step by step between slashes of either kind and matches a step that is exactly
// "..". So "a/../b" and "a/.." match, while "a..b/c" does not.
bool HasParentStep(const std::string& name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

// Reads a big-endian number, so 00 00 00 18 gives 24. The bytes are widened first because a plain
// uint8_t becomes a signed int, and shifting 0x80 up by 24 would run into its sign bit.
uint32_t Be32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Built on first use and handed out by reference, so SetAppDataFolder can overwrite it. The text
// has to end with a separator, because CachePathFor appends "cached" straight after it.
std::string& AppDataFolderStore() {
    static std::string folder = SharedAppDataFolder() + "/";
    return folder;
}

}  // namespace

// Maps a linear volume onto DirectSound's scale of hundredths of a decibel, where 0 is full
// volume. For 1.0, log10(10) - 1 is 0; for 0.5, log10(5.5) - 1 is about -0.2596, which gives -605.
// Products below about 0.043 fall under -2000 and become silence, and products above 1 are held at
// full volume.
int32_t SoundVolumeToDirectSound(double product) {
    // Written as a negated test so that NaN also ends up silent.
    if (!(product > 0.0)) return DSBVOLUME_MIN;
    const double v = std::trunc((std::log10(product * 9.0 + 1.0) - 1.0) * 2333.0);
    if (v < -2000.0) return DSBVOLUME_MIN;
    return v > 0.0 ? DSBVOLUME_MAX : static_cast<int32_t>(v);
}

// Setting the top bit folds both signs onto the same ranges, and the step doubles from one range
// to the next. Code 200 gives l = 200, m = (221 - 200) * 16 = 336 and the result 1344; code 72
// also gives l = 200 but comes out as -1344.
int16_t MuLawToPcm16(uint8_t code) {
    const int sign = code >= 128 ? 1 : -1;
    const int l = code | 128;
    int m = 0;
    if (l >= 240)
        m = (255 - l) * 2;
    else if (l >= 224)
        m = (247 - l) * 4;
    else if (l >= 208)
        m = (235 - l) * 8;
    else if (l >= 192)
        m = (221 - l) * 16;
    else if (l >= 176)
        m = (206 - l) * 32;
    else if (l >= 160)
        m = 12192 - l * 64;
    else if (l >= 144)
        m = 22368 - l * 128;
    else if (l >= 129)
        m = 40672 - l * 256;
    else
        m = 8031;  // the loudest code: 4 x 8031 = 32124
    return static_cast<int16_t>(4 * sign * m);
}

// ---- DSoundInstance ----

DSoundInstance::DSoundInstance(DSoundManager* manager, SoundBuffer* source)
    : mManager(manager), mSource(source) {
    DirectSound* sound = mManager->Sound();
    // The instance then has no buffer. The other methods test for that, so it can be used like a
    // normal one but makes no sound.
    if (sound == nullptr || mSource == nullptr) return;
    const HRESULT hr = sound->DuplicateSoundBuffer(mSource, &mBuffer);
    if (FAILED(hr)) {
        // A sound that cannot be duplicated means the sound system is broken beyond use.
        if (const char* name = DuplicateErrorName(hr)) ShowMessageBox(name, "Hey", MB_OK);
        std::exit(0);
    }
    uint32_t frequency = 0;
    // Kept because SetFrequency takes an absolute rate, so ShiftPitch needs the original one to
    // scale from.
    if (SUCCEEDED(mBuffer->GetFrequency(&frequency))) mBaseFrequency = frequency;
    RehupVolume();
}

DSoundInstance::~DSoundInstance() {
    // Releases the duplicate alone; the source buffer belongs to the manager's slot.
    if (mBuffer != nullptr) mBuffer->Release();
}

// Marks the instance for deletion by a later CreateInstance, so a caller must drop its pointer
// after this.
void DSoundInstance::Discard() {
    Halt();
    mDiscarded = true;
}

void DSoundInstance::RehupVolume() {
    if (mBuffer == nullptr) return;
    // Three factors multiply: the manager's master volume, this instance's volume and the slot's
    // default. With 0.5, 0.5 and 1.0 the product is 0.25. Whoever changes one of them has to call
    // this for the change to be heard.
    mBuffer->SetVolume(SoundVolumeToDirectSound(mManager->MasterVolume() * mVolume * mBaseVolume));
}

void DSoundInstance::ApplyPan() {
    // The two pans add up: a default of -1000 with a pan of 500 sets -500.
    if (mBuffer != nullptr) mBuffer->SetPan(mBasePan + mPan);
}

void DSoundInstance::SetDefaultVolume(double volume) {
    mBaseVolume = volume;
    RehupVolume();
}

void DSoundInstance::SetDefaultPan(int pan) {
    mBasePan = pan;
    ApplyPan();
}

void DSoundInstance::ShiftPitch(double steps) {
    if (mBuffer == nullptr) return;
    // The factor is the twelfth root of 2, so a step is a semitone and 12 steps turn 22050 into
    // 44100. Scaling from the base rate keeps repeated calls from adding up.
    double f = mBaseFrequency * std::pow(1.0594630943592953, steps);
    // Clamped while still a double, since a large step count could exceed what uint32_t holds.
    f = std::clamp(f, static_cast<double>(DSBFREQUENCY_MIN), static_cast<double>(DSBFREQUENCY_MAX));
    mBuffer->SetFrequency(static_cast<uint32_t>(f));
}

void DSoundInstance::SetVolume(double volume) {
    mVolume = volume;
    RehupVolume();
}

void DSoundInstance::SetPan(int pan) {
    mPan = pan;
    ApplyPan();
}

bool DSoundInstance::Start(bool looping, bool autoDiscard) {
    // Rewinds the buffer so that Start plays from the beginning. It also clears mAutoDiscard, so
    // that flag must be set after this call.
    Halt();
    mHasStarted = true;
    mAutoDiscard = autoDiscard;
    if (mBuffer == nullptr) return false;
    return SUCCEEDED(mBuffer->Play(0, 0, looping ? uint32_t{DSBPLAY_LOOPING} : 0u));
}

void DSoundInstance::Halt() {
    if (mBuffer != nullptr) {
        mBuffer->Stop();
        mBuffer->SetCurrentPosition(0);
    }
    // A halted instance is no longer reclaimed by itself, so its holder can start it again.
    mAutoDiscard = false;
}

// For halting instances nobody may hold any more: if the flag were lost, IsDiscarded would stay
// false for them and their places would not be freed.
void DSoundInstance::HaltKeepingAutoDiscard() {
    const bool keep = mAutoDiscard;
    Halt();
    mAutoDiscard = keep;
}

bool DSoundInstance::IsSounding() {
    if (!mHasStarted || mBuffer == nullptr) return false;
    uint32_t status = 0;
    return SUCCEEDED(mBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING) != 0;
}

// Not a pure query: an auto-discard instance that was started and has gone quiet is discarded
// here. One that was never started is left alone, so it survives between CreateInstance and Start.
bool DSoundInstance::IsDiscarded() {
    if (!mDiscarded && mAutoDiscard && mHasStarted && !IsSounding()) Discard();
    return mDiscarded;
}

double DSoundInstance::GetVolume() { return mVolume; }

// ---- DSoundManager ----

DSoundManager::DSoundManager(AudioWindow window, bool useFMod) : mUseFMod(useFMod) {
    // The default is a factor in RehupVolume, so a 0 here would mute every sound without its own
    // setting.
    mBaseVolumes.fill(1.0);
    // mSound stays null, and IsReady reports false.
    if (window == nullptr) return;
    if (FAILED(DirectSoundCreate(nullptr, &mSound, nullptr))) {
        mSound = nullptr;
        return;
    }
    if (mUseFMod) {
        mFmod = GetFModInstance();
        mFmod->FSOUND_SetHWND(window);
        mFmod->FSOUND_SetBufferSize(200);
        mFmod->FSOUND_Init(44100, 64, 2);
    }
    if (FAILED(mSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        mSound->SetCooperativeLevel(window, DSSCL_NORMAL);
        // Changing the primary buffer's format needs at least the priority level, so with the
        // normal level that part is left out.
        return;
    }
    // A primary buffer is described with size 0 and no format; the format is set on it afterwards.
    SoundBufferDesc desc{20, DSBCAPS_PRIMARYBUFFER, 0, nullptr};
    if (SUCCEEDED(mSound->CreateSoundBuffer(desc, &mPrimary))) {
        // The derived fields have to agree: 2 channels of 16 bits make 4 bytes per frame, and
        // 44100 frames make 176400 bytes per second.
        const WaveFormat format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16};
        mPrimary->SetFormat(format);
    }
}

// Instances and slot buffers go before the DirectSound object that made them, and FMOD is closed
// before its instance is given up.
DSoundManager::~DSoundManager() {
    ReleaseAllInstances();
    ReleaseAllSounds();
    if (mPrimary != nullptr) mPrimary->Release();
    if (mSound != nullptr) {
        if (mFmod != nullptr) mFmod->FSOUND_Close();
        mSound->Release();
        if (mFmod != nullptr) ReleaseFModInstance();
    }
}

void DSoundManager::SetAppDataFolder(const std::string& folder) { AppDataFolderStore() = folder; }
const std::string& DSoundManager::AppDataFolder() { return AppDataFolderStore(); }

// Turns "sounds/click" into the data folder plus "cached\sounds/click.wav". An empty result means
// "no cache" to LoadSound. Absolute names and names with a drive letter are refused, and the
// length test comes first so that name[1] can be read.
std::string DSoundManager::CachePathFor(const std::string& name) {
    if (name.size() < 3 || name[0] == '\\' || name[0] == '/' || name[1] == ':') return {};
    // A name climbing out of its folder would put the cache file anywhere: such names get no cache.
    if (HasParentStep(name)) return {};
    if (name.size() > kMaxCachedNameLength ||
        static_cast<size_t>(std::count_if(name.begin(), name.end(), [](char c) {
            return c == '/' || c == '\\';
        })) > kMaxCachedFolderLevels) {
        LogSound("no cache for '" + name.substr(0, 64) + "...': too long or deep");
        return {};
    }
    return AppDataFolder() + "cached\\" + name + ".wav";
}

bool DSoundManager::IsReady() { return mSound != nullptr; }

SoundBuffer* DSoundManager::SourceBuffer(int id) const { return ValidId(id) ? mSources[id] : nullptr; }
uint32_t DSoundManager::DataSize(int id) const { return ValidId(id) ? mDataSizes[id] : 0; }
const std::string& DSoundManager::FileName(int id) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return ValidId(id) ? mFileNames[id] : none;
}

// Names are compared exactly, so two spellings that differ in case take two slots. A new sound
// goes into the highest free slot, where free means neither a buffer nor a name. The result is -1
// when no slot is free or the load fails.
int DSoundManager::FindOrLoadSound(const std::string& fileName) {
    for (int i = 0; i < kSlotCount; ++i) {
        if (!mFileNames[i].empty() && mFileNames[i] == fileName) return i;
    }
    for (int i = kSlotCount - 1; i >= 0; --i) {
        if (mSources[i] == nullptr && mFileNames[i].empty()) return LoadSound(i, fileName) ? i : -1;
    }
    return -1;
}

// The name comes without an extension, as each attempt adds its own. A cached wav wins over every
// source file. The slot's former sound is released first, even if the new one then fails to load.
bool DSoundManager::LoadSound(int id, const std::string& fileName) {
    if (!ValidId(id)) return false;
    ReleaseSound(id);
    if (mSound == nullptr) return true;
    mFileNames[id] = fileName;
    const std::string cachePath = CachePathFor(fileName);
    if (!cachePath.empty()) {
        if (LoadWavFile(id, cachePath)) return true;
        // Done before decoding, so that WriteWavCache finds its folder in place.
        CreateFoldersFor(NativePath(cachePath));
    }
    if (LoadWavFile(id, fileName + ".wav")) return true;
    const char* decoded[] = {".mp3", ".ogg", ".au"};
    for (const char* ext : decoded) {
        const std::string source = fileName + ext;
        bool loaded = false;
        if (std::strcmp(ext, ".mp3") == 0)
            loaded = mUseFMod && LoadFModSample(id, source);
        else if (std::strcmp(ext, ".ogg") == 0)
            loaded = LoadOggFile(id, source);
        else
            loaded = LoadAuFile(id, source);
        if (loaded) {
            // The result is ignored on purpose of the flow: the sound is already in its slot, and
            // without a cache file it is simply decoded again next time.
            if (!cachePath.empty()) WriteWavCache(id, cachePath, source);
            return true;
        }
    }
    // Leave the slot truly empty so the next lookup of this name loads again (or falls back).
    ReleaseSound(id);
    LogSound("cannot load '" + fileName + "'");
    return false;
}

void DSoundManager::ReleaseSound(int id) {
    if (!ValidId(id)) return;
    DropSlotBuffer(id);
    mFileNames[id].clear();
}

// Leaves the file name alone, unlike ReleaseSound: CreateSlotBuffer calls this in the middle of
// LoadSound, when the new name is already stored.
void DSoundManager::DropSlotBuffer(int id) {
    if (mSources[id] != nullptr) mSources[id]->Release();
    mSources[id] = nullptr;
    mDataSizes[id] = 0;
}

void DSoundManager::SetVolume(double volume) {
    mMasterVolume = volume;
    for (DSoundInstance* instance : mInstances) {
        // Instances made later read the new master volume in their constructor.
        if (instance != nullptr && instance->Buffer() != nullptr) instance->RehupVolume();
    }
}

bool DSoundManager::SetSoundDefaultVolume(int id, double volume) {
    if (!ValidId(id)) return false;
    // Picked up by instances created from now on; existing ones keep the default they were given.
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetSoundDefaultPan(int id, int pan) {
    if (!ValidId(id)) return false;
    mBasePans[id] = pan;
    return true;
}

// The manager owns the returned instance, so callers discard it and do not delete it. Null means a
// bad id, an empty slot while DirectSound is running, or no free place.
SoundInstance* DSoundManager::CreateInstance(int id) {
    if (!ValidId(id)) return nullptr;
    const uint32_t now = TickCount();
    // Sweeps all instances at most about once a second. The unsigned subtraction stays right when
    // the tick count wraps: 200 minus 4294966996 gives 500.
    if (now - mLastReclaimTime > 1000) {
        mLastReclaimTime = now;
        for (DSoundInstance*& instance : mInstances) {
            if (instance != nullptr && instance->IsDiscarded()) {
                delete instance;
                instance = nullptr;
            }
        }
    }
    int place = -1;
    for (int i = 0; i < kInstanceCount && place < 0; ++i) {
        if (mInstances[i] == nullptr) {
            // Between sweeps, the first empty or discarded place is still reused, so a full table
            // frees up without waiting for the next one.
            place = i;
        } else if (mInstances[i]->IsDiscarded()) {
            delete mInstances[i];
            mInstances[i] = nullptr;
            place = i;
        }
    }
    if (place < 0) return nullptr;
    if (mSound != nullptr && mSources[id] == nullptr) return nullptr;
    auto* instance = new DSoundInstance(this, mSound != nullptr ? mSources[id] : nullptr);
    instance->SetDefaultPan(mBasePans[id]);
    instance->SetDefaultVolume(mBaseVolumes[id]);
    mInstances[place] = instance;
    return instance;
}

void DSoundManager::ReleaseAllSounds() {
    for (int i = 0; i < kSlotCount; ++i) DropSlotBuffer(i);
}

// Deletes instances that are still playing too, so pointers callers hold are invalid afterwards.
void DSoundManager::ReleaseAllInstances() {
    for (DSoundInstance*& instance : mInstances) {
        delete instance;
        instance = nullptr;
    }
}

double DSoundManager::GetSystemWaveVolume() { return GetWaveOutVolume() / 65535.0; }

void DSoundManager::SetSystemWaveVolume(double volume) {
    // The clamp comes before the cast because converting a negative double to uint32_t is
    // undefined. A volume of 0.5 becomes 32767.
    SetWaveOutVolume(static_cast<uint32_t>(std::clamp(volume, 0.0, 1.0) * 65535.0));
}

void DSoundManager::NoOperation() {}

void DSoundManager::SetCooperativeWindow(AudioWindow window, bool) {
    if (mSound != nullptr) mSound->SetCooperativeLevel(window, DSSCL_NORMAL);
}

void DSoundManager::HaltAllInstances() {
    for (DSoundInstance* instance : mInstances) {
        if (instance == nullptr) continue;
        instance->HaltKeepingAutoDiscard();
    }
}

// ---- loaders ----

uint8_t* DSoundManager::CreateSlotBuffer(int id, uint16_t channels, uint32_t rate, uint16_t bits,
                                         uint32_t bytes) {
    DropSlotBuffer(id);
    WaveFormat format;
    format.channels = channels;
    format.samplesPerSec = rate;
    format.bitsPerSample = bits;
    format.blockAlign = static_cast<uint16_t>(channels * bits / 8);
    format.avgBytesPerSec = format.blockAlign * rate;
    SoundBufferDesc desc{20, kBufferFlags, bytes, &format};
    if (FAILED(mSound->CreateSoundBuffer(desc, &mSources[id]))) {
        mSources[id] = nullptr;
        return nullptr;
    }
    void* part1 = nullptr;
    uint32_t bytes1 = 0;
    // A shorter first part is refused because the loaders write all the bytes through this one
    // pointer.
    if (FAILED(mSources[id]->Lock(0, bytes, &part1, &bytes1, nullptr, nullptr, 0)) || bytes1 != bytes) {
        DropSlotBuffer(id);
        return nullptr;
    }
    return static_cast<uint8_t*>(part1);
}

bool DSoundManager::FinishSlotBuffer(int id, uint8_t* data, uint32_t bytes) {
    if (FAILED(mSources[id]->Unlock(data, bytes, nullptr, 0))) return false;
    // Set after a successful unlock, so a size of 0 tells WriteWavCache that there is nothing to
    // save.
    mDataSizes[id] = bytes;
    return true;
}

bool DSoundManager::LoadWavFile(int id, const std::string& path) {
    if (!ValidId(id) || mSound == nullptr) return false;
    NativeFile file;
    if (!file.Open(path, FileAccess::Read, FileCreation::OpenExisting, false)) return false;
    WavHeader header;
    const WavStatus status = ReadWavHeader(file, header);
    if (status != WavStatus::Ok) {
        LogSound("'" + path + "': " + WavStatusText(status));
        return false;
    }
    // A cache file names the source it was decoded from and that file's write time. If the time
    // differs the cache is stale, and returning false makes LoadSound go on to the source and
    // rewrite it. A wav without this chunk is taken as it is.
    if (header.hasDependency && FileWriteTime(header.dependencyPath) != header.dependencyTime) return false;
    uint8_t* data =
        CreateSlotBuffer(id, header.channels, header.samplesPerSec, header.bitsPerSample, header.dataSize);
    if (data == nullptr) {
        LogSound("'" + path + "': unsupported sound format");
        return false;
    }
    const bool whole = file.Read(data, header.dataSize) == header.dataSize;
    // The unlock stands first in the condition so that it also runs after a short read. LoadSound
    // clears what a failed attempt leaves in the slot.
    return FinishSlotBuffer(id, data, header.dataSize) && whole;
}

bool DSoundManager::LoadOggFile(int id, const std::string& path) {
    if (!ValidId(id) || mSound == nullptr) return false;
    auto decoder = OpenOggDecoder(path);
    if (decoder == nullptr) return false;
    const int64_t frames = decoder->TotalFrames();
    // Decoded samples are 16 bits wide, so stereo takes 4 bytes a frame and 44100 frames need
    // 176400 bytes.
    const int64_t blockAlign = decoder->Channels() * 2;
    // An unknown (negative) or absurd length cannot size a buffer.
    if (frames <= 0 || frames * blockAlign > DSBSIZE_MAX) {
        LogSound("'" + path + "': bad length");
        return false;
    }
    const auto bytes = static_cast<uint32_t>(frames * blockAlign);
    uint8_t* data =
        CreateSlotBuffer(id, static_cast<uint16_t>(decoder->Channels()), decoder->Rate(), 16, bytes);
    if (data == nullptr) return false;
    uint32_t filled = 0;
    while (filled < bytes) {
        const int want = static_cast<int>(std::min<uint32_t>(bytes - filled, 65536));
        // A read may return less than asked, so the loop continues until the buffer is full. A
        // result of 0 or less ends it early, and the load then counts as failed.
        const long got = decoder->Read(data + filled, want);
        if (got <= 0) break;
        filled += static_cast<uint32_t>(got);
    }
    return FinishSlotBuffer(id, data, bytes) && filled == bytes;
}

// Accepts encoding 1, mu-law widened to 16 bits, and encoding 2, signed 8-bit samples. The
// header's sizes are checked against the real file before a buffer is made.
bool DSoundManager::LoadAuFile(int id, const std::string& path) {
    if (!ValidId(id) || mSound == nullptr) return false;
    NativeFile file;
    if (!file.Open(path, FileAccess::Read, FileCreation::OpenExisting, false)) return false;
    uint8_t head[24];
    if (file.Read(head, 24) != 24 || std::memcmp(head, ".snd", 4) != 0) return false;
    const uint32_t offset = Be32(head + 4);
    uint32_t size = Be32(head + 8);
    const uint32_t encoding = Be32(head + 12);
    const uint32_t rate = Be32(head + 16);
    const uint32_t channels = Be32(head + 20);
    if (encoding != 1 && encoding != 2) return false;
    const int64_t fileSize = file.Size();
    if (offset > fileSize || file.Seek(offset, 0) != offset) return false;
    // Capped before the cast, so a file beyond 4 GB does not wrap to a small number.
    const auto available = static_cast<uint32_t>(std::min<int64_t>(fileSize - offset, UINT32_MAX));
    if (size == 0xFFFFFFFFu) size = available;  // "unknown": the rest of the file
    if (size > available || channels == 0 || channels > 2) return false;
    const uint16_t bits = encoding == 1 ? 16 : 8;
    // Each mu-law byte becomes two, so 1000 bytes need 2000. Computed in 64 bits because size * 16
    // can overflow 32.
    const uint64_t bytes64 = static_cast<uint64_t>(size) * bits / 8;
    if (bytes64 > DSBSIZE_MAX) return false;
    const auto bytes = static_cast<uint32_t>(bytes64);
    uint8_t* data = CreateSlotBuffer(id, static_cast<uint16_t>(channels), rate, bits, bytes);
    if (data == nullptr) return false;
    bool whole = true;
    if (encoding == 2) {
        whole = file.Read(data, size) == size;
        // Flipping the top bit shifts the range by 128: -128 becomes 0 and silence moves from 0 to
        // 128.
        for (uint32_t i = 0; i < size; ++i) data[i] ^= 0x80;  // signed samples into an unsigned buffer
    } else {
        // Read into separate memory because the decoded samples take twice the room of the codes.
        std::string raw(size, '\0');
        whole = file.Read(raw.data(), size) == size;
        for (uint32_t i = 0; i < size; ++i) {
            const int16_t s = MuLawToPcm16(static_cast<uint8_t>(raw[i]));
            // Low byte first, as wave data is little-endian.
            data[2 * i] = static_cast<uint8_t>(s & 0xFF);
            data[2 * i + 1] = static_cast<uint8_t>((s >> 8) & 0xFF);
        }
    }
    return FinishSlotBuffer(id, data, bytes) && whole;
}

// FMOD serves as a decoder here: its sample is copied into a DirectSound buffer and then freed, so
// playback works as for any other slot.
bool DSoundManager::LoadFModSample(int id, const std::string& path) {
    if (!ValidId(id) || mSound == nullptr || mFmod == nullptr) return false;
    FMOD_INSTANCE* f = mFmod;
    fmod::FSOUND_SAMPLE* sample = f->FSOUND_Sample_Load(fmod::FSOUND_FREE, path.c_str(), 0, 0);
    if (sample == nullptr) return false;
    const unsigned mode = f->FSOUND_Sample_GetMode(sample);
    const auto channels = static_cast<uint16_t>(SampleChannels(mode));
    const auto bits = static_cast<uint16_t>(SampleBits(mode));
    int rate = 0;
    f->FSOUND_Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    // The length counts sample frames, so 44100 of them in 16-bit stereo make 176400 bytes.
    const uint64_t bytes64 = static_cast<uint64_t>(f->FSOUND_Sample_GetLength(sample)) * channels * bits / 8;
    bool ok = false;
    if (rate > 0 && bytes64 <= DSBSIZE_MAX) {
        const auto bytes = static_cast<uint32_t>(bytes64);
        if (uint8_t* data = CreateSlotBuffer(id, channels, static_cast<uint32_t>(rate), bits, bytes)) {
            void* p1 = nullptr;
            void* p2 = nullptr;
            unsigned n1 = 0, n2 = 0;
            if (f->FSOUND_Sample_Lock(sample, 0, static_cast<int>(bytes), &p1, &p2, &n1, &n2)) {
                // Bounded by the slot buffer's size, so a longer locked part cannot write past its
                // end.
                std::memcpy(data, p1, std::min<uint32_t>(n1, bytes));
                f->FSOUND_Sample_Unlock(sample, p1, p2, n1, n2);
            }
            ok = FinishSlotBuffer(id, data, bytes);
        }
    }
    f->FSOUND_Sample_Free(sample);
    return ok;
}

// Saves what the slot's buffer holds, so it works the same after any decoder. It has to run after
// FinishSlotBuffer, which unlocks the buffer and records the size used here.
bool DSoundManager::WriteWavCache(int id, const std::string& cachePath, const std::string& sourcePath) {
    if (cachePath.empty() || !ValidId(id) || mSources[id] == nullptr) return false;
    SoundBuffer* buffer = mSources[id];
    const uint32_t size = mDataSizes[id];
    void* p1 = nullptr;
    uint32_t n1 = 0;
    if (size == 0 || FAILED(buffer->Lock(0, size, &p1, &n1, nullptr, nullptr, 0))) return false;
    WaveFormat format;
    buffer->GetFormat(&format);
    // The file this one was decoded from and its write time, to tell when the cache is stale.
    const size_t n = std::min<size_t>(sourcePath.size(), 0xFFFF);
    std::string dep;
    AppendLe(dep, n, 2);
    dep.append(sourcePath, 0, n);
    AppendLe(dep, FileWriteTime(sourcePath), 8);
    // Built before Unlock, as p1 is valid just while the buffer is locked.
    const std::string out = WavFileBytes(format.channels, format.samplesPerSec, format.bitsPerSample,
                                         RiffChunkBytes("dep ", dep), p1, n1);
    buffer->Unlock(p1, n1, nullptr, 0);
    if (!WriteFileAtomically(NativePath(cachePath), out)) {
        LogSound("cannot write the cache file '" + cachePath + "'");
        return false;
    }
    return true;
}

}  // namespace Plinth
