#pragma once

namespace zelvo::plinth {

// A step's answer that differs from run to run (the clock's, whether a frame was drawn): a demo
// being recorded keeps it and one being played back gives the recorded answer in its place, so a
// replay takes the same steps as its recording. Outside a demo, the answer itself.
bool as_recorded(bool answer);

}  // namespace zelvo::plinth
