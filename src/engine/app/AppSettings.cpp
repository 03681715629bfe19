/*
 * Keeps the application's settings in the registry store, below a key taken from its properties.
 * Typed reads and writes all pass through one raw reader and one raw writer, which is where demo
 * recording and playback step in: playback answers from the demo and leaves the store alone.
 * Without a registry key every access fails and the defaults stay. Loading marks the run as in
 * progress, and saving clears that mark.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/app/PlinthAppBase.h"
#include "platform/system/registry.h"

namespace Plinth {

using namespace platform;

namespace {

// Moves any path inside the name over to the key and leaves the bare value name behind. With
// registryKey "Foo" and name "Scores\Best", the result is "SOFTWARE\Foo\Scores" and name becomes
// "Best"; callers therefore pass a copy.
std::string SettingsKey(const std::string& registryKey, std::string& name) {
    std::string key = "SOFTWARE\\" + registryKey;
    while (!key.empty() && (key.back() == '\\' || key.back() == '/')) key.pop_back();
    const size_t cut = name.find_last_of('\\');
    if (cut != std::string::npos) {
        key += "\\" + name.substr(0, cut);
        name = name.substr(cut + 1);
    }
    return key;
}

}  // namespace

bool PlinthAppBase::WriteRegistryValue(const std::string& name, uint32_t type, const void* data, int length) {
    if (mRegistryKey.empty()) return false;
    // Playback returns the recorded outcome, so the program takes the same path as when recorded
    // and the player's own settings stay untouched.
    if (mDemo->mPlaying) return mDemo->ReplaySettingWrite();
    std::string n = name;
    const std::string key = SettingsKey(mRegistryKey, n);
    const std::string bytes(static_cast<const char*>(data), static_cast<size_t>(std::max(length, 0)));
    const bool written = RegistryStore().Write(key, n, type, bytes);
    if (mDemo->mRecording) mDemo->RecordSettingWrite(written);
    return written;
}

bool PlinthAppBase::WriteRegistryText(const std::string& name, const std::string& text) {
    return WriteRegistryValue(name, REG_SZ, text.data(), static_cast<int>(text.size()));
}

bool PlinthAppBase::WriteRegistryInt(const std::string& name, int value) {
    uint8_t bytes[4];
    // Lowest byte first, whatever the machine's own order: 258 is stored as 2, 1, 0, 0.
    // ReadRegistryInt puts the bytes together the same way.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    return WriteRegistryValue(name, REG_DWORD, bytes, 4);
}

// On entry length is the room in data, on success the size read. A live read that fails leaves
// type, data and length as they were.
bool PlinthAppBase::ReadRegistryValue(const std::string& name, uint32_t& type, void* data, int& length) {
    if (mRegistryKey.empty()) return false;
    const int room = std::max(length, 0);
    if (mDemo->mPlaying) return mDemo->ReplaySettingRead(type, data, room, length);
    std::string n = name;
    const std::string key = SettingsKey(mRegistryKey, n);
    std::string bytes;
    uint32_t storedType = REG_NONE;
    // A value larger than the caller's room is not read at all.
    const bool found =
        RegistryStore().Read(key, n, storedType, bytes) && bytes.size() <= static_cast<size_t>(room);
    if (found) {
        type = storedType;
        if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
        length = static_cast<int>(bytes.size());
    }
    if (mDemo->mRecording) mDemo->RecordSettingRead(found, storedType, bytes);
    return found;
}

bool PlinthAppBase::ReadRegistryInt(const std::string& name, int& value) {
    uint8_t bytes[4] = {};
    uint32_t type = REG_NONE;
    int length = 4;
    // A value of another type or size counts as absent, and the caller's variable keeps its
    // default.
    if (!ReadRegistryValue(name, type, bytes, length) || type != REG_DWORD || length != 4) return false;
    // The top byte is widened to unsigned before its shift, since 128 or more shifted by 24 would
    // not fit a signed int.
    value = static_cast<int>(bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) |
                             (static_cast<uint32_t>(bytes[3]) << 24));
    return true;
}

void PlinthAppBase::EraseRegistryValue(const std::string& name) { EraseSetting(name); }

bool PlinthAppBase::ReadSettingDword(const std::string& name, uint32_t& value) {
    int v = 0;
    if (!ReadRegistryInt(name, v)) return false;
    value = static_cast<uint32_t>(v);
    return true;
}

bool PlinthAppBase::WriteSettingDword(const std::string& name, uint32_t value) {
    return WriteRegistryInt(name, static_cast<int>(value));
}

bool PlinthAppBase::EraseSetting(const std::string& name) {
    if (mRegistryKey.empty()) return false;
    std::string n = name;
    const std::string key = SettingsKey(mRegistryKey, n);
    return RegistryStore().Erase(key, n);
}

void PlinthAppBase::LoadSettings() {
    mSettingsLoaded = true;
    mRegistryKey = GetStringProperty("RegistryKey", mRegistryKey);
    if (mRegistryKey.empty()) return;
    int v = 0;
    // Volumes are stored as whole percentages, so 85 becomes 0.85. Only the fields are set here;
    // nothing is applied to the sound yet.
    if (ReadRegistryInt("MusicVolume", v)) mMusicVolume = v * 0.01;
    if (ReadRegistryInt("SfxVolume", v)) mEffectsVolume = v * 0.01;
    if (ReadRegistryInt("Muted", v)) mMuteCount = v;
    if (ReadRegistryInt("ScreenMode", v)) mWindowed = v == 0;
    if (ReadRegistryInt("PreferredX", v)) mPreferredX = v;
    if (ReadRegistryInt("PreferredY", v)) mPreferredY = v;
    if (ReadRegistryInt("CustomCursors", v)) {
        mCustomCursors = v != 0;
        ApplyCursor();
    }
    if (ReadRegistryInt("WaitForVSync", v)) mWaitForVSync = v != 0;
    // Still 1 when the last run never reached SaveSettings. It has to be read before the line
    // below sets it for this run.
    if (ReadRegistryInt("InProgress", v)) mLastRunEndedCleanly = v == 0;
    if (!mScreenSaverMode) WriteRegistryInt("InProgress", 1);
}

void PlinthAppBase::SaveSettings() {
    if (mRegistryKey.empty()) return;
    WriteRegistryInt("MusicVolume", static_cast<int>(std::trunc(mMusicVolume * 100)));
    WriteRegistryInt("SfxVolume", static_cast<int>(std::trunc(mEffectsVolume * 100)));
    // Automatic mutes are taken off: minimized with no other mute gives 1 - 1 and saves 0, while a
    // plain mute as well gives 2 - 1 and saves 1.
    WriteRegistryInt("Muted", mMuteCount - mAutoMuteCount > 0 ? 1 : 0);
    WriteRegistryInt("ScreenMode", mWindowed ? 0 : 1);
    WriteRegistryInt("PreferredX", mPreferredX);
    WriteRegistryInt("PreferredY", mPreferredY);
    WriteRegistryInt("CustomCursors", mCustomCursors ? 1 : 0);
    WriteRegistryInt("InProgress", 0);
    WriteRegistryInt("WaitForVSync", mWaitForVSync ? 1 : 0);
}

}  // namespace Plinth
