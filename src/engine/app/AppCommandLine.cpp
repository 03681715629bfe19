/*
 * Turns the process's command line into settings on the app and its demo object. The program's own
 * name is cut off, then the rest is split in one pass into names and values, and each pair is
 * acted on as soon as it ends. Options so take effect from left to right, and a later one can
 * overwrite what an earlier one set. The numbered demo options first look at which .dmo files are
 * already on disk.
 */
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "engine/util/Paths.h"
#include "engine/util/Strings.h"
#include "platform/system/command_line.h"
#include "platform/system/file.h"

namespace Plinth {

void PlinthAppBase::ReadCommandLine() {
    mCommandLineRead = true;
    const std::string line = platform::ProcessCommandLine();
    size_t pos = 0;
    if (!line.empty() && line[0] == '"') {
        const size_t close = line.find('"', 1);
        if (close == std::string::npos) return;
        pos = close + 1;
    }
    // The search starts after a quoted program path, so spaces inside that path do not count:
    // "C:\My Games\a.exe" -play leaves -play.
    const size_t space = line.find(' ', pos);
    if (space == std::string::npos) return;
    ParseCommandLineArgs(line.substr(space + 1));
}

// Characters go to the name until an equals sign, then to the value: -recnum=3 gives "-recnum" and
// "3".
void PlinthAppBase::ParseCommandLineArgs(const std::string& text) {
    bool inQuotes = false;
    bool inValue = false;
    std::string name;
    std::string value;
    auto finish = [&] {
        HandleCommandLineOption(name, value);
        name.clear();
        value.clear();
        inValue = false;
    };
    for (char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            if (!inQuotes) finish();  // a closing quote ends the argument
        } else if (c == ' ' && !inQuotes) {
            finish();
        } else if (c == '=') {
            inValue = true;
        } else if (inValue) {
            value += c;
        } else {
            name += c;
        }
    }
    // The last argument has no space after it to end it.
    finish();
}

// Returns the highest number in use, or 0 when there is none. The numbers are taken to be in
// rising order. At most one file is deleted a call: with keep 5 and files 3 to 7, five is more
// than four, so 3 goes and leaves room for the new one.
int PlinthAppBase::FindDemoFiles(const std::string& prefix, int keep, bool deleteOldest) {
    const size_t cut = prefix.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? "." : prefix.substr(0, cut);
    const std::string base = cut == std::string::npos ? prefix : prefix.substr(cut + 1);
    const std::vector<int> numbers = NumberedFilesIn(folder, base, ".dmo");
    if (numbers.empty()) return 0;
    if (deleteOldest && static_cast<int>(numbers.size()) > keep - 1)
        platform::DeleteFile(platform::NativePath(prefix + std::to_string(numbers.front()) + ".dmo"));
    return numbers.back();
}

// Playing and recording exclude each other: a branch that turns one on turns the other off.
void PlinthAppBase::HandleCommandLineOption(const std::string& name, const std::string& value) {
    int number = 0;
    if (name == "-play") {
        mDemo->mPlaying = true;
        mDemo->mRecording = false;
    } else if (name == "-recnum") {
        if (!ParseInteger(value, number) || number <= 0) number = 5;
        const int n = FindDemoFiles(mDemo->mFilePrefix, number, true);
        mDemo->mFileName = mDemo->mFilePrefix + FormatText("%d.dmo", n + 1);
        mDemo->mRecording = true;
        mDemo->mPlaying = false;
    } else if (name == "-playnum") {
        ParseInteger(value, number);
        const int count = number > 1 ? number - 1 : 0;  // any value up to 1 plays the newest
        const int n = FindDemoFiles(mDemo->mFilePrefix, count, false);
        // Counts back from the newest: with 7 as the newest, -playnum=3 gives count 2 and plays
        // number 5.
        mDemo->mFileName = mDemo->mFilePrefix + FormatText("%d.dmo", n - count);
        mDemo->mPlaying = true;
        mDemo->mRecording = false;
    } else if (name == "-record") {
        mDemo->mRecording = true;
        mDemo->mPlaying = false;
    } else if (name == "-demofile") {
        mDemo->mFileName = value;
    } else if (name == "-screensaver") {
        mScreenSaverMode = true;
    } else {
        // A failing status, so that a script or a launcher that passed it sees the run did not happen.
        ShowFatalError("Invalid Command Line Param: " + name);
        ExitWithCode(EXIT_FAILURE);
    }
}

}  // namespace Plinth
