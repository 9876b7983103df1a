// Where rendered frames go: PNG files or a video with its sound track. A
// writer runs on the encoder thread; its files appear only when complete.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "frame_queue.h"
#include "hokuva_media/video_encoder.h"
#include "soundtrack.h"

namespace hokuva_render {

class frame_writer_t {
 public:
  virtual ~frame_writer_t() = default;
  virtual bool open(std::string& reason) = 0;
  // Frames arrive in order: width x height RGBA, bottom row first, or for a
  // video the yuv420p planes the drawing made (hokuva_media/yuv_picture.h).
  virtual bool write(const frame_t& frame, std::string& reason) = 0;
  // Completes the output: the files get their names.
  virtual bool finish(std::string& reason) = 0;
  // Removes whatever is not complete.
  virtual void abandon() = 0;
  // The file a failure is reported against.
  virtual std::string current_name() const = 0;
};

// One picture at `path`, or one per frame at sequence_name(pattern, index).
std::unique_ptr<frame_writer_t> make_png_writer(const std::string& path, bool sequence, int width, int height);

// Takes every frame and keeps nothing.
std::unique_ptr<frame_writer_t> make_discarding_writer();

// A video at `path` from yuv420p frames; `track` gives the sound from the
// first video frame on (null: no sound stream).
std::unique_ptr<frame_writer_t> make_video_writer(const std::string& path, const hokuva_media::video_settings_t& settings,
                                                  std::unique_ptr<soundtrack_t> track);

}  // namespace hokuva_render
