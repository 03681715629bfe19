/*
 * Sends a yes-or-no answer through the application's demo as one byte; without an application it
 * returns unchanged.
 */
#include "framework/plinth/DemoAnswer.h"

#include <cstdint>

#include "engine/app/PlinthAppBase.h"

namespace zelvo::plinth {

bool as_recorded(bool answer) {
    uint8_t value = answer ? 1 : 0;
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current()) app->RecordOrReplayByte(value);
    return value != 0;
}

}  // namespace zelvo::plinth
