// A long soundtrack in a process of its own (see child_scenarios.cpp).
#pragma once

namespace audio_test {

// Decodes HOKUVA_AUDIO_FILE from end to end in pieces, then streams it
// through a music stream: a second at the start, a seek near the end and on
// to the end. Prints "frames N", "ended 0|1" and "peak_kb K" (peak resident).
int long_music();
// Opens HOKUVA_AUDIO_FILE and reads it to its end, nothing more; prints
// "opened 0|1", "frames N" and "peak_kb K".
int read_music();

}  // namespace audio_test
