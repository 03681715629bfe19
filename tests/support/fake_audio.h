/*
 * Answers the engine's audio calls from plain public fields instead of playing anything. A lookup
 * notes its key and gives an id, CreateInstance hands out an object whose flags tell how it was
 * used, and opening, starting or releasing a track adds a line to a log. A test reads these fields
 * afterwards, or sets them to steer what the code under test sees next.
 */
#pragma once
// Recording stand-ins for the engine's sound manager and music interface.
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/DSoundManager.h"
#include "engine/audio/MusicInterface.h"

namespace kandrel::test {

class FakeInstance : public Plinth::SoundInstance {
public:
    // Only marks the instance. The object stays in FakeSounds::made, so its flags can still be
    // read after the discard.
    void Discard() override { discarded = true; }
    void SetDefaultVolume(double) override {}
    void SetDefaultPan(int) override {}
    void ShiftPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int) override {}
    bool Start(bool loop, bool autoDiscard) override {
        started = true;
        looping = loop;
        auto_discard = autoDiscard;
        return true;
    }
    void Halt() override { sounding = false; }
    bool IsSounding() override { return sounding; }
    bool IsDiscarded() override { return discarded; }
    double GetVolume() override { return 1; }

    // sounding is true from construction and Start leaves it alone, so a sound seems to play on
    // until Halt or the test clears it.
    bool started = false, looping = false, auto_discard = true, sounding = true, discarded = false;
};

// Sounds whose key holds "missing" cannot be loaded; every lookup is recorded.
class FakeSounds : public Plinth::DSoundManager {
public:
    FakeSounds() : Plinth::DSoundManager(nullptr, false) {}
    int FindOrLoadSound(const std::string& key) override {
        lookups.push_back(key);
        // Each key that loads gets the same id and CreateInstance ignores it, so lookups, not the
        // instances, tell which sound was asked for.
        return key.find("missing") == std::string::npos ? 7 : -1;
    }
    Plinth::SoundInstance* CreateInstance(int) override {
        made.emplace_back();
        return &made.back();
    }
    std::vector<std::string> lookups;
    // Owns the instances. A deque, because emplace_back must not move the earlier ones: callers
    // hold pointers to them.
    std::deque<FakeInstance> made;
};

// Tracks whose name holds "bad" fail to open; the test ends tracks by clearing `playing`.
class FakeMusic : public Plinth::MusicInterface {
public:
    bool OpenTrack(int id, const std::string& file) override {
        log.push_back("open " + std::to_string(id) + " " + file);
        return file.find("bad") == std::string::npos;
    }
    void StartTrack(int id, int offset, bool noLoop) override {
        // Track 2 started at offset 0 without looping is logged as "start 2 0 once".
        log.push_back("start " + std::to_string(id) + " " + std::to_string(offset) + (noLoop ? " once" : ""));
        playing[id] = true;
    }
    void Halt(int id) override { playing[id] = false; }
    void Release(int id) override { log.push_back("release " + std::to_string(id)); }
    // An id never started is added to the map as false, so it counts as not playing.
    bool IsPlaying(int id) override { return playing[id]; }
    std::vector<std::string> log;
    std::map<int, bool> playing;
};

}  // namespace kandrel::test
