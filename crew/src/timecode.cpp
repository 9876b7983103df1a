/*
 * Converts between seconds, frame counts and hour, minute, second and frame labels. The
 * conversions ask timecode_rate for the whole number of frames in a labelled second and whether
 * labels are dropped. Seconds become frames at the true rate, and frames become labels at the
 * nominal one.
 */
#include "hokuva/crew/timecode.h"

#include <cmath>
#include <cstdio>

namespace hokuva {

namespace {
// Ten minutes at 30 hold 18000 labels; two are dropped in nine of those minutes, which leaves
// 17982. A minute with a drop holds 1800 - 2 = 1798.
constexpr int64_t k_drop_frames_per_10_minutes = 17982;
constexpr int64_t k_drop_frames_per_minute = 1798;
}  // namespace

// For an unknown rate it returns false but still sets 30 without drop, which callers that ignore
// the result then use.
bool timecode_rate(double fps, int& nominal, bool& drop_frame) {
  drop_frame = false;
  if (std::fabs(fps - 29.97) < 0.005) {
    nominal = 30;
    drop_frame = true;
    return true;
  }
  for (int rate : {24, 25, 30}) {
    if (std::fabs(fps - rate) < 0.005) {
      nominal = rate;
      return true;
    }
  }
  nominal = 30;
  return false;
}

double timecode_frames_per_second(double fps) {
  int nominal = 30;
  bool drop = false;
  if (!timecode_rate(fps, nominal, drop)) return fps;
  return drop ? 30000.0 / 1001.0 : nominal;
}

timecode_t timecode_of_frame(int64_t frame, double fps) {
  int nominal = 30;
  bool drop = false;
  timecode_rate(fps, nominal, drop);
  const int64_t per_day = drop ? 24 * 6 * k_drop_frames_per_10_minutes : int64_t{24} * 3600 * nominal;
  // Labels wrap after 24 hours, and frame -1 becomes the last frame of the day.
  frame %= per_day;
  if (frame < 0) frame += per_day;
  if (drop) {
    // Count the labels skipped so far and number as if none were.
    const int64_t tens = frame / k_drop_frames_per_10_minutes;
    // The first minute of ten keeps its two labels, hence the - 2. Frame 1799 gains nothing and
    // reads 00:00:59:29; frame 1800 gains 2 and reads 00:01:00:02.
    const int64_t rest = frame % k_drop_frames_per_10_minutes;
    frame += 18 * tens + (rest > 1 ? 2 * ((rest - 2) / k_drop_frames_per_minute) : 0);
  }
  timecode_t t;
  t.m_frames = static_cast<int>(frame % nominal);
  int64_t seconds = frame / nominal;
  t.m_seconds = static_cast<int>(seconds % 60);
  t.m_minutes = static_cast<int>(seconds / 60 % 60);
  t.m_hours = static_cast<int>(seconds / 3600 % 24);
  return t;
}

int64_t frame_of_timecode(const timecode_t& t, double fps) {
  int nominal = 30;
  bool drop = false;
  timecode_rate(fps, nominal, drop);
  const int64_t minutes = int64_t{60} * t.m_hours + t.m_minutes;
  int64_t frame = (minutes * 60 + t.m_seconds) * nominal + t.m_frames;
  // Undoes that shift: 00:01:00:02 counts as 1802, less 2 * (1 - 0), giving 1800.
  if (drop) frame -= 2 * (minutes - minutes / 10);
  return frame;
}

timecode_t timecode_of_seconds(double seconds, double fps) {
  // Rounds to the nearest frame: 1.01 s at 25 is 25.25, so frame 25.
  const int64_t frame = std::llround(seconds * timecode_frames_per_second(fps));
  return timecode_of_frame(frame, fps);
}

std::string format_timecode(const timecode_t& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", t.m_hours, t.m_minutes, t.m_seconds,
                t.m_frames);
  return text;
}

std::string format_timecode(double seconds, double fps) {
  // Negative times show as zero; unclamped they would wrap to the end of the day.
  return format_timecode(timecode_of_seconds(seconds < 0 ? 0 : seconds, fps));
}

std::string timecode_label(double seconds, double fps) {
  std::string label = format_timecode(seconds, fps);
  int nominal = 30;
  bool drop = false;
  // The third character from the end is the colon before the frames; a semicolon there marks
  // drop-frame.
  if (timecode_rate(fps, nominal, drop) && drop) label[label.size() - 3] = ';';
  return label;
}

}  // namespace hokuva
