#include "frame_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "hokuva_media/png_writer.h"
#include "hokuva_media/yuv_picture.h"
#include "options.h"
#include "temp_file.h"

namespace hokuva_render {

namespace {

// A still is written beside its name and renamed once whole. A sequence is
// written into a temporary folder beside its first file and each file moved
// to its name only once the last frame is in: an existing sequence is either
// replaced or left as it was.
class png_files_t final : public frame_writer_t {
 public:
  png_files_t(const std::string& path, bool sequence, int width, int height)
      : m_path(path), m_sequence(sequence), m_width(width), m_height(height) {}
  // Covers a sequence dropped before finish(); once finish() has cleared m_folder this does
  // nothing.
  ~png_files_t() override { abandon(); }

  bool open(std::string& reason) override {
    // A pattern names no file itself, so a sequence is tested by the name of its frame 0.
    if (!can_write_beside(m_sequence ? sequence_name(m_path, 0) : m_path, reason)) return false;
    if (!m_sequence) return true;
    m_folder = make_temp_folder_beside(sequence_name(m_path, 0), reason);
    return !m_folder.empty();
  }

  bool write(const frame_t& frame, std::string& reason) override {
    m_current = m_sequence ? sequence_name(m_path, frame.index) : m_path;
    // PNG rows go top first, three bytes a pixel.
    const std::size_t row = static_cast<std::size_t>(m_width) * 3;
    m_rgb.resize(row * m_height);
    for (int y = 0; y < m_height; ++y) {
      const unsigned char* src = frame.pixels.data() + static_cast<std::size_t>(m_height - 1 - y) * m_width * 4;
      unsigned char* dst = m_rgb.data() + static_cast<std::size_t>(y) * row;
      for (int x = 0; x < m_width; ++x, src += 4, dst += 3) dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    }
    // A still takes its name once whole; a sequence's frame waits in the folder.
    if (!hokuva_media::write_png(m_sequence ? held_name(frame.index) : m_current, m_rgb.data(), m_width, m_height,
                                 row, reason))
      return false;
    if (m_sequence) m_frames = frame.index + 1;
    return true;
  }

  bool finish(std::string& reason) override {
    if (!m_sequence) return true;
    for (long i = 0; i < m_frames; ++i) {
      m_current = sequence_name(m_path, i);
      if (!commit_file(held_name(i), written_path(m_current), reason)) return false;
    }
    remove_folder(m_folder);
    m_folder.clear();
    // The frames of a longer sequence that stood here run on from ours:
    // they go too, so that what is left is this sequence alone.
    for (long i = m_frames;; ++i) {
      // Stops at the first number without a regular file, or at one that cannot be removed. After
      // 100 new frames over 150 old ones, 100 to 149 go and 150 ends the loop. symlink_status()
      // does not follow links, so a symbolic link ends it too.
      std::error_code error;
      const std::filesystem::path old = written_path(sequence_name(m_path, i));
      if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(old, error)) || !std::filesystem::remove(old, error))
        break;
    }
    return true;
  }

  void abandon() override {
    if (m_folder.empty()) return;
    remove_folder(m_folder);
    m_folder.clear();
  }

  std::string current_name() const override { return m_current.empty() ? m_path : m_current; }

 private:
  std::string held_name(long index) const { return m_folder + "/" + std::to_string(index) + ".png"; }

  std::string m_path;
  bool m_sequence;
  int m_width;
  int m_height;
  std::string m_current;
  std::string m_folder;  // a sequence's frames until the last is in
  long m_frames = 0;
  std::vector<unsigned char> m_rgb;
};

class video_file_t final : public frame_writer_t {
 public:
  video_file_t(const std::string& path, const hokuva_media::video_settings_t& settings,
               std::unique_ptr<soundtrack_t> track)
      : m_path(path), m_settings(settings), m_track(std::move(track)) {
    m_settings.sound = m_track != nullptr;
  }
  ~video_file_t() override { abandon(); }

  bool open(std::string& reason) override {
    m_opened = true;
    return m_encoder.open(m_path, m_settings, reason);
  }

  bool write(const frame_t& frame, std::string& reason) override {
    // The encoder gets a bare pointer below and cannot see the size, so a wrong one must be caught
    // here.
    if (frame.pixels.size() != hokuva_media::yuv420_bytes(m_settings.width, m_settings.height)) {
      reason = "frame " + std::to_string(frame.index) + " is not a yuv420p picture of the video's size";
      return false;
    }
    if (!m_encoder.add_yuv420_frame(frame.pixels.data(), reason)) return false;
    // The sound of this frame's span of show time, to the sample.
    const std::size_t end = sound_frame(frame.index + 1);
    if (m_settings.sound && end > m_sound_done) {
      const std::vector<float> piece = m_track->next(end - m_sound_done);
      // The samples are interleaved in pairs, so the count passed is half the number of floats.
      if (!m_encoder.add_sound(piece.data(), piece.size() / 2, reason)) return false;
      m_sound_done = end;
    }
    return true;
  }

  bool finish(std::string& reason) override {
    m_opened = false;
    return m_encoder.finish(reason);
  }

  void abandon() override {
    if (!m_opened) return;
    m_opened = false;
    m_encoder.abandon();
  }

  std::string current_name() const override { return m_path; }

 private:
  std::size_t sound_frame(long video_frame) const {
    // Counted from the start of the video and rounded down, so rounding never adds up. At 44100 Hz
    // and 24 fps a frame lasts 1837.5 samples: the ends are 1837 and 3675, the pieces 1837 and
    // 1838. The track's length is the ceiling, and past it write() adds no more sound.
    const std::size_t n = static_cast<std::size_t>(video_frame) * m_settings.sample_rate / m_settings.fps;
    return m_track ? std::min(n, m_track->frames()) : 0;
  }

  std::string m_path;
  hokuva_media::video_settings_t m_settings;
  std::unique_ptr<soundtrack_t> m_track;
  hokuva_media::video_encoder_t m_encoder;
  std::size_t m_sound_done = 0;
  bool m_opened = false;
};

class discard_t final : public frame_writer_t {
 public:
  bool open(std::string&) override { return true; }
  bool write(const frame_t&, std::string&) override { return true; }
  bool finish(std::string&) override { return true; }
  void abandon() override {}
  std::string current_name() const override { return "discarded frames"; }
};

}  // namespace

std::unique_ptr<frame_writer_t> make_discarding_writer() { return std::make_unique<discard_t>(); }

std::unique_ptr<frame_writer_t> make_png_writer(const std::string& path, bool sequence, int width, int height) {
  return std::make_unique<png_files_t>(path, sequence, width, height);
}

std::unique_ptr<frame_writer_t> make_video_writer(const std::string& path, const hokuva_media::video_settings_t& settings,
                                                  std::unique_ptr<soundtrack_t> track) {
  return std::make_unique<video_file_t>(path, settings, std::move(track));
}

}  // namespace hokuva_render
