#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "engine/resources/SoundManager.h"
#include "platform/dsound/dsound.h"

namespace Plinth {

class DSoundManager;
struct FMOD_INSTANCE;

class DSoundInstance : public SoundInstance {
public:
    // Without a sound object (sound off) the instance is silent: every operation is accepted.
    DSoundInstance(DSoundManager* manager, platform::SoundBuffer* source);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Discard() override;
    void SetDefaultVolume(double volume) override;
    void SetDefaultPan(int pan) override;
    void ShiftPitch(double steps) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Start(bool looping, bool autoDiscard) override;
    void Halt() override;
    bool IsSounding() override;
    bool IsDiscarded() override;
    double GetVolume() override;

    // Applies the volume formula with the manager's master volume.
    void RehupVolume();
    // Halts without clearing auto-discard, so a halted effect is still reclaimed later.
    void HaltKeepingAutoDiscard();
    platform::SoundBuffer* Buffer() const { return mBuffer; }
    uint32_t BaseFrequency() const { return mBaseFrequency; }

private:
    void ApplyPan();

    DSoundManager* mManager;
    platform::SoundBuffer* mSource;
    platform::SoundBuffer* mBuffer = nullptr;
    bool mAutoDiscard = false;
    bool mHasStarted = false;
    bool mDiscarded = false;
    int mBasePan = 0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    double mVolume = 1.0;
    uint32_t mBaseFrequency = 44100;
};

// The DirectSound volume (hundredths of a dB) of a volume product: 1 -> 0, 0.5 -> -605, below
// about 0.0431 -> -10000.
int32_t SoundVolumeToDirectSound(double product);

class DSoundManager : public SoundManager {
public:
    static constexpr int kSlotCount = 256;
    static constexpr int kInstanceCount = 32;

    // window: the main window, null when sound is off. useFMod: MP3 decoding through the FMOD
    // library is allowed.
    DSoundManager(AudioWindow window, bool useFMod);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool IsReady() override;
    int FindOrLoadSound(const std::string& fileName) override;
    bool LoadSound(int id, const std::string& fileName) override;
    void ReleaseSound(int id) override;
    void SetVolume(double volume) override;
    bool SetSoundDefaultVolume(int id, double volume) override;
    bool SetSoundDefaultPan(int id, int pan) override;
    SoundInstance* CreateInstance(int id) override;
    void ReleaseAllSounds() override;
    void ReleaseAllInstances() override;
    double GetSystemWaveVolume() override;
    void SetSystemWaveVolume(double volume) override;
    void NoOperation() override;
    void SetCooperativeWindow(AudioWindow window, bool windowed) override;
    void HaltAllInstances() override;

    // Loaders: each fills the slot's buffer and records its data size.
    bool LoadWavFile(int id, const std::string& path);
    bool LoadOggFile(int id, const std::string& path);
    bool LoadAuFile(int id, const std::string& path);
    bool LoadFModSample(int id, const std::string& path);
    bool WriteWavCache(int id, const std::string& cachePath, const std::string& sourcePath);
    // Where the decoded copy of a relative sound name is kept; empty for absolute names.
    static std::string CachePathFor(const std::string& name);
    // The shared application-data folder the cache lives under (with a trailing separator); the
    // application sets it at start-up. Defaults to the platform's shared data folder.
    static void SetAppDataFolder(const std::string& folder);
    static const std::string& AppDataFolder();

    double MasterVolume() const { return mMasterVolume; }
    platform::DirectSound* Sound() const { return mSound; }
    platform::SoundBuffer* SourceBuffer(int id) const;
    uint32_t DataSize(int id) const;
    const std::string& FileName(int id) const;

private:
    // Creates the slot's buffer and locks all of it; null on failure.
    uint8_t* CreateSlotBuffer(int id, uint16_t channels, uint32_t rate, uint16_t bits, uint32_t bytes);
    // Unlocks what CreateSlotBuffer locked and records the data size; false when the unlock fails.
    bool FinishSlotBuffer(int id, uint8_t* data, uint32_t bytes);
    void DropSlotBuffer(int id);

    std::array<platform::SoundBuffer*, kSlotCount> mSources{};
    std::array<std::string, kSlotCount> mFileNames;
    platform::SoundBuffer* mPrimary = nullptr;
    std::array<uint32_t, kSlotCount> mDataSizes{};
    std::array<double, kSlotCount> mBaseVolumes;
    std::array<int32_t, kSlotCount> mBasePans{};
    std::array<DSoundInstance*, kInstanceCount> mInstances{};
    double mMasterVolume = 1.0;
    uint32_t mLastReclaimTime = 0;
    platform::DirectSound* mSound = nullptr;
    bool mUseFMod = false;
    FMOD_INSTANCE* mFmod = nullptr;  // a reference on the shared table when FMOD is in use
};

// The 16-bit sample of an 8-bit mu-law byte.
int16_t MuLawToPcm16(uint8_t code);

}  // namespace Plinth
