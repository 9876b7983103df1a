// A video file with an optional sound track: H.264 (yuv420p) with AAC in MP4
// or Matroska, VP9 with Opus in WebM. Frames and sound arrive in show order
// from one thread.
#pragma once
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace hokuva_media {

enum class container_t { mp4, matroska, webm };

// The container a file name asks for by its extension (.mp4, .mkv, .webm,
// any case); none for other names.
std::optional<container_t> container_for(const std::string& path);
const char* container_name(container_t container);

struct video_settings_t {
  container_t container = container_t::mp4;
  // Both even: yuv420p halves the chroma planes.
  int width = 1280;
  int height = 720;
  int fps = 30;
  // Constant quality; a negative value keeps the codec's own default.
  int crf = -1;
  bool sound = true;
  // Interleaved stereo float samples at this rate.
  int sample_rate = 48000;
};

class video_encoder_t {
 public:
  video_encoder_t();
  ~video_encoder_t();
  video_encoder_t(const video_encoder_t&) = delete;
  video_encoder_t& operator=(const video_encoder_t&) = delete;

  // Starts the file at path (its name need not tell the container) and
  // writes the header. The file is written beside path and takes its name
  // only when finish has written it whole; every write is checked.
  bool open(const std::string& path, const video_settings_t& settings, std::string& reason);
  // One picture of width x height pixels, four bytes each (RGBA), rows
  // `stride` bytes apart, bottom row first as OpenGL reads them.
  bool add_frame(const unsigned char* rgba, std::size_t stride, std::string& reason);
  // One picture already in yuv420p (see yuv_picture.h), converted by the
  // caller: the encoder's thread then only copies it.
  bool add_yuv420_frame(const unsigned char* planes, std::string& reason);
  // Sound frames (left, right) following the previous ones.
  bool add_sound(const float* stereo, std::size_t frames, std::string& reason);
  // Flushes the encoders and writes the trailer; the file is complete and
  // has its name. On a failure the file is removed.
  bool finish(std::string& reason);
  // Stops without finishing: the file is removed.
  void abandon();

  // The codecs chosen, as FFmpeg names them.
  std::string video_codec() const;
  std::string sound_codec() const;

 private:
  struct impl_t;
  std::unique_ptr<impl_t> m;
};

}  // namespace hokuva_media
