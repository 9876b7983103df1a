// A soundtrack decoded piece by piece: any file FFmpeg's libraries read,
// delivered as interleaved stereo float frames at one fixed rate, never held
// whole in memory.
#pragma once
#include <cstddef>
#include <memory>
#include <string>

namespace hokuva_media {

class soundtrack_t {
 public:
  static constexpr int rate = 48000;
  static constexpr int channels = 2;

  soundtrack_t();
  ~soundtrack_t();
  soundtrack_t(const soundtrack_t&) = delete;
  soundtrack_t& operator=(const soundtrack_t&) = delete;

  // Opens the file and its first audio stream; false after one line on the
  // standard error stream naming the file and what is wrong with it.
  bool open(const std::string& path);
  // Up to `frames` frames into out (2 floats each); fewer only at the end of
  // the track or after a decode error (then failed() is set and one line
  // says so). 0 once nothing is left.
  std::size_t read(float* out, std::size_t frames);
  // The next read starts at this time (seconds from the start, clamped at 0);
  // false when the file cannot seek there.
  bool seek(double seconds);
  bool failed() const;
  // Length from the container, 0 when unknown.
  double duration() const;
  const std::string& path() const;

 private:
  struct impl_t;
  std::unique_ptr<impl_t> m;
};

}  // namespace hokuva_media
