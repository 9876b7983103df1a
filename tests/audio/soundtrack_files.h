// Soundtrack files made at test time: clicks at whole seconds, converted to
// other formats by ffmpeg, and the detection of the clicks in decoded frames.
#pragma once
#include <string>
#include <vector>

namespace audio_test {

// A 16-bit stereo WAVE file at `rate` Hz, `seconds` long: a faint hum and a
// 2 ms click at the start of every second.
std::string click_wav(const std::string& name, int seconds, unsigned rate = 44100);
// The file converted by ffmpeg to `name` (its extension picks the format).
std::string converted(const std::string& wav, const std::string& name);
// Times (seconds) where a click begins in interleaved stereo frames.
std::vector<double> click_onsets(const std::vector<float>& frames, unsigned rate);

}  // namespace audio_test
