/*
 * Hands out one heap-allocated log channel that no static destructor ever touches.
 */
#include "game/app/GameLog.h"

#include "zelvo/log_stream.h"

namespace zelvo::kandrel {

LogChannel& game_log() {
    static LogChannel* channel = new LogChannel(log_info, 0);
    return *channel;
}

}  // namespace zelvo::kandrel
