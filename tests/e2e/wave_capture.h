// Reading back what OpenAL Soft's wave-file backend wrote.
#pragma once
#include <string>
#include <vector>

namespace e2e {

struct capture {
  int rate = 0;
  std::vector<float> mono;  // the channels averaged, -1 to 1
};

// The capture in the file; empty when it cannot be read. A data chunk whose
// size was never written (the program did not close its device) runs to the
// end of the file.
capture read_capture(const std::string& path);

// One channel (1 is the left) of a stereo capture, split out by sox as a
// peer; empty when sox fails.
capture read_capture_channel(const std::string& path, int channel);

// Start times in seconds of the sounds in the capture: where the loudness
// over 10 ms windows jumps well above both silence and the tail before it.
std::vector<double> sound_onsets(const capture& c);

}  // namespace e2e
