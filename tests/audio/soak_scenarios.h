// Long runs of plays at a show's pace, in a process of their own (see
// child_scenarios.cpp): what stays bounded is printed, one sample a line.
#pragma once

namespace audio_test {

// Loads HOKUVA_AUDIO_FILE and plays it at the pace of a show that restarts
// every frame, for HOKUVA_SOAK_SECONDS seconds. Prints "load 0|1", then
// "sample SECOND THREADS VOICES PLAYBACKS RSS_KB" once a second.
int soak();

}  // namespace audio_test
