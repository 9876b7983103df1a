#pragma once
// SMPTE timecode: labels of frames and a linear-timecode (LTC) audio signal.
// Rates: 24, 25, 30, and 29.97 with drop-frame labels (frame numbers 0 and
// 1 skipped at each minute except every tenth, so labels follow the clock).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace hokuva {

struct timecode_t {
  int m_hours = 0;
  int m_minutes = 0;
  int m_seconds = 0;
  int m_frames = 0;
};

// The rate as a whole number of frame labels per second (24, 25 or 30), and
// whether it is 29.97 drop frame. False for any other rate.
bool timecode_rate(double fps, int& nominal, bool& drop_frame);
// Frames per second of real time: 30000/1001 for 29.97.
double timecode_frames_per_second(double fps);

// The label of frame number `frame` counted from 00:00:00:00; hours wrap at 24.
timecode_t timecode_of_frame(int64_t frame, double fps);
// The inverse of timecode_of_frame.
int64_t frame_of_timecode(const timecode_t& timecode, double fps);
// Seconds to the nearest frame's label.
timecode_t timecode_of_seconds(double seconds, double fps);
// "HH:MM:SS:FF" of the frame nearest to `seconds` (negative times clamp to 0).
std::string format_timecode(double seconds, double fps);
std::string format_timecode(const timecode_t& timecode);
// The label as firing scripts write it: "HH:MM:SS:FF", and "HH:MM:SS;FF" at
// 29.97 drop frame, whose labels skip numbers.
std::string timecode_label(double seconds, double fps);

// Writes LTC one frame at a time, from a starting frame label on, as 8-bit
// unsigned samples around 128 (libltc's encoder).
class ltc_generator_t {
 public:
  ltc_generator_t(double sample_rate, double fps, const timecode_t& start);
  ~ltc_generator_t();
  ltc_generator_t(const ltc_generator_t&) = delete;
  ltc_generator_t& operator=(const ltc_generator_t&) = delete;

  // False when the rate is not supported or the encoder could not be made.
  bool valid() const { return m_encoder != nullptr; }
  // Appends one frame of signal (sample_rate / fps samples, give or take the
  // one that keeps the rounding even) and steps to the next label.
  void next_frame(std::vector<uint8_t>& out);

 private:
  struct encoder_t;
  std::unique_ptr<encoder_t> m_encoder;
};

}  // namespace hokuva
