// Demo files: read, then played back to the end as the application would, every record decoded
// and every outside answer taken by the operation that consumes it.
#include <string>

#include "engine/app/DemoRecorder.h"
#include "fuzz/fuzz_target.h"

using Plinth::DemoEvent;
using Plinth::DemoRecorder;

namespace {

constexpr int kMaxUpdates = 1 << 16;

// Takes the record an operation would consume at this point, by its command.
void ConsumeOperationRecord(DemoRecorder& demo) {
    uint8_t room[256];
    int length = 0;
    uint32_t type = 0;
    int result = 0;
    std::string content;
    Plinth::Buffer buffer;
    switch (demo.mNextCommand) {
        case DemoRecorder::kCmdSettingRead: demo.ReplaySettingRead(type, room, sizeof room, length); break;
        case DemoRecorder::kCmdSettingWrite: demo.ReplaySettingWrite(); break;
        case DemoRecorder::kCmdFileRead: demo.ReadFileThrough("unused", buffer, false); break;
        case DemoRecorder::kCmdBuffer: demo.RecordOrReplayBuffer(buffer); break;
        default:
            // A transfer record names its transfer; one that no transfer asks for ends the replay.
            if (!demo.TakeTransferRecord(0, result, content)) demo.EndAsDesync("no transfer took its record");
            break;
    }
}

}  // namespace

KANDREL_FUZZ_TARGET(demo) {
    const std::string path = kandrel::fuzz::WriteInputFile(data, size, ".dmo");
    int updateCount = 0;
    DemoRecorder demo(updateCount);
    demo.mFileName = path;
    uint32_t seed = 0;
    if (!demo.ReadFile("1.0", seed, nullptr)) return 0;
    demo.mPlaying = true;
    for (int frameTime : {1, 10, 1000}) {
        demo.PendingMarkerLines(frameTime);
        demo.JumpTargetForText("1:30", frameTime);
        demo.TargetBeforeEnd(120000, frameTime);
        demo.RemainingMs(frameTime);
    }
    DemoEvent event;
    for (; updateCount < kMaxUpdates && !demo.PlaybackEnded(); ++updateCount) {
        while (demo.NextDueEvent(event)) {}
        if (!demo.PlaybackEnded() && !demo.mNeedHeader && demo.mLastRecordUpdate == updateCount)
            ConsumeOperationRecord(demo);
    }
    return 0;
}
