#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "hokuva_media/soundtrack.h"
#include "libutils/error.h"
#include "libutils/regular_file.h"

namespace hokuva_media {

namespace {

// The rates a sound device plays, as the WAVE reader has them: beyond them a
// header is more likely damaged than true, and the conversion's filter or
// output would grow without bound.
constexpr int s_lowest_rate = 1000;
constexpr int s_highest_rate = 768000;
// Converted frames made at a time: a decoded frame is converted in pieces of
// about this much output, so memory does not follow the rate's ratio.
constexpr int s_piece_frames = 4096;

}  // namespace

struct soundtrack_t::impl_t {
  std::string path;
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* resampler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  bool draining = false;  // the demuxer is at its end; the decoder empties
  bool done = false;
  bool failed = false;
  // Frames converted and not yet read, interleaved.
  std::vector<float> pending;
  std::size_t pending_at = 0;
  // Frames to drop after a seek, which lands on a packet before the target.
  std::int64_t skip = 0;
  // Set by a seek: the first frame decoded after it says how many to drop.
  bool seeking = false;
  double seek_to = 0;
  // Input samples of `frame` already converted; the frame is held until all are.
  int frame_at = 0;
  bool holding = false;
  // The track time of the next frame read, to tell a file that ends early.
  std::int64_t position = 0;
  bool told_end = false;

  ~impl_t() {
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  bool fail(const std::string& what) {
    libutils::report("%s: %s", path.c_str(), what.c_str());
    return false;
  }

  static std::string text(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
  }

  bool open() {
    // A FIFO would block the decoder's open, a device feed it for ever.
    // (A file that does not open at all is the decoder's to name, as it always was.)
    if (const std::string problem = libutils::regular_file_problem(path, libutils::music_file);
        problem.rfind("is ", 0) == 0)
      return fail(problem + ".");
    int err = avformat_open_input(&format, path.c_str(), nullptr, nullptr);
    if (err < 0) return fail("cannot open the soundtrack: " + text(err) + ".");
    // A file cut short may end before the probe is done; its streams still play.
    err = avformat_find_stream_info(format, nullptr);
    if (err < 0 && format->nb_streams == 0) return fail("not a sound file: " + text(err) + ".");
    const AVCodec* decoder = nullptr;
    stream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) return fail("not a sound file: it holds no audio stream.");
    codec = avcodec_alloc_context3(decoder);
    if (!codec || avcodec_parameters_to_context(codec, format->streams[stream]->codecpar) < 0)
      return fail("cannot read the audio stream's parameters.");
    err = avcodec_open2(codec, decoder, nullptr);
    if (err < 0) return fail("cannot open the audio decoder: " + text(err) + ".");
    if (codec->sample_rate <= 0 || codec->ch_layout.nb_channels <= 0)
      return fail("not a sound file: the audio stream has no rate or no channels.");
    if (codec->sample_rate < s_lowest_rate || codec->sample_rate > s_highest_rate)
      return fail("sample rate " + std::to_string(codec->sample_rate) + " Hz is outside " +
                  std::to_string(s_lowest_rate) + " to " + std::to_string(s_highest_rate) + " Hz.");
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    err = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, rate, &codec->ch_layout, codec->sample_fmt,
                              codec->sample_rate, 0, nullptr);
    if (err < 0 || swr_init(resampler) < 0) return fail("cannot convert its samples to stereo floats.");
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) return fail("out of memory.");
    return true;
  }

  // Converts the next piece of the held frame (or the resampler's tail, for
  // null) into pending; the rest of the frame waits for the next call.
  void convert(const AVFrame* in) {
    int in_frames = 0;
    const std::uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
    const std::uint8_t** in_data = nullptr;
    if (in) {
      const int piece = std::max<int>(1, static_cast<int>(static_cast<std::int64_t>(s_piece_frames) * codec->sample_rate / rate));
      in_frames = std::min(piece, in->nb_samples - frame_at);
      const auto format = static_cast<AVSampleFormat>(in->format);
      const int bytes = av_get_bytes_per_sample(format);
      const int count = in->ch_layout.nb_channels;
      if (av_sample_fmt_is_planar(format)) {
        std::vector<const std::uint8_t*>& all = plane_list;
        all.resize(static_cast<std::size_t>(count));
        for (int c = 0; c < count; ++c) all[static_cast<std::size_t>(c)] = in->extended_data[c] + static_cast<std::size_t>(frame_at) * bytes;
        in_data = all.data();
      } else {
        planes[0] = in->extended_data[0] + static_cast<std::size_t>(frame_at) * bytes * count;
        in_data = planes;
      }
      frame_at += in_frames;
    }
    const int room = swr_get_out_samples(resampler, in_frames);
    if (room <= 0) return;
    const std::size_t old = pending.size();
    pending.resize(old + static_cast<std::size_t>(room) * channels);
    auto* out = reinterpret_cast<std::uint8_t*>(pending.data() + old);
    const int got = swr_convert(resampler, &out, room, in_data, in_frames);
    pending.resize(old + static_cast<std::size_t>(std::max(got, 0)) * channels);
    // A damaged or hostile file may hold NaN or infinite samples: silence,
    // before they reach a mixer, a limiter or a device.
    for (std::size_t i = old; i < pending.size(); ++i)
      if (!std::isfinite(pending[i])) pending[i] = 0.0f;
  }

  // Decodes until some frames are pending or the track is over.
  void refill() {
    pending.clear();
    pending_at = 0;
    while (pending.empty() && !done) {
      if (holding) {
        convert(frame);
        if (frame_at >= frame->nb_samples) {
          av_frame_unref(frame);
          holding = false;
        }
        continue;
      }
      int err = avcodec_receive_frame(codec, frame);
      if (err == 0) {
        if (seeking) land(frame);
        holding = true;
        frame_at = 0;
        continue;
      }
      if (err == AVERROR_EOF) {
        convert(nullptr);
        done = true;
        break;
      }
      if (err != AVERROR(EAGAIN)) {
        end_with_error(err);
        break;
      }
      if (draining) {
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      err = av_read_frame(format, packet);
      if (err == AVERROR_EOF) {
        draining = true;
        avcodec_send_packet(codec, nullptr);
        continue;
      }
      if (err < 0) {
        end_with_error(err);
        break;
      }
      if (packet->stream_index == stream) {
        err = avcodec_send_packet(codec, packet);
        // A damaged packet: the decoder gives up on the track.
        if (err < 0 && err != AVERROR(EAGAIN)) {
          av_packet_unref(packet);
          end_with_error(err);
          break;
        }
      }
      av_packet_unref(packet);
    }
  }

  void land(const AVFrame* f) {
    seeking = false;
    const std::int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE) return;
    const double at = pts * av_q2d(format->streams[stream]->time_base);
    skip = std::max<std::int64_t>(0, static_cast<std::int64_t>((seek_to - at) * rate + 0.5));
  }

  void end_with_error(int err) {
    failed = done = true;
    fail("decoding stopped: " + text(err) + "; the music ends here.");
  }

  // Once the last frame is read: a file that ends well before the length
  // its header announces was cut short, and says so.
  void tell_end() {
    if (told_end || failed) return;
    told_end = true;
    if (!format || stream < 0 || format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE) return;
    const AVStream* s = format->streams[stream];
    double announced = 0;
    if (s->duration != AV_NOPTS_VALUE && s->duration > 0)
      announced = static_cast<double>(s->duration) * av_q2d(s->time_base);
    else if (format->duration != AV_NOPTS_VALUE && format->duration > 0)
      announced = static_cast<double>(format->duration) / AV_TIME_BASE;
    const double ended = static_cast<double>(position) / rate;
    if (announced <= 0 || ended >= announced - std::max(0.1, 0.01 * announced)) return;
    char line[160];
    std::snprintf(line, sizeof line, "cut short: it ends at %.1f s of the %.1f s it announces; the music stops there.",
                  ended, announced);
    fail(line);
  }

  std::vector<const std::uint8_t*> plane_list;
};

soundtrack_t::soundtrack_t() = default;
soundtrack_t::~soundtrack_t() = default;

bool soundtrack_t::open(const std::string& path) {
  m = std::make_unique<impl_t>();
  m->path = path;
  av_log_set_level(AV_LOG_QUIET);
  if (m->open()) return true;
  const std::string keep = path;
  m = std::make_unique<impl_t>();
  m->path = keep;
  m->done = true;
  return false;
}

std::size_t soundtrack_t::read(float* out, std::size_t frames) {
  if (!m) return 0;
  std::size_t written = 0;
  while (written < frames) {
    if (m->pending_at >= m->pending.size()) {
      if (m->done && m->pending.empty()) {
        m->tell_end();
        break;
      }
      m->refill();
      if (m->pending.empty()) {
        m->tell_end();
        break;
      }
    }
    std::size_t avail = (m->pending.size() - m->pending_at) / channels;
    if (m->skip > 0) {
      const std::size_t dropped = std::min<std::size_t>(avail, static_cast<std::size_t>(m->skip));
      m->pending_at += dropped * channels;
      m->skip -= static_cast<std::int64_t>(dropped);
      continue;
    }
    const std::size_t n = std::min(avail, frames - written);
    std::memcpy(out + written * channels, m->pending.data() + m->pending_at, n * channels * sizeof(float));
    m->pending_at += n * channels;
    written += n;
  }
  m->position += static_cast<std::int64_t>(written);
  return written;
}

bool soundtrack_t::seek(double seconds) {
  if (!m || !m->codec) return false;
  if (!(seconds > 0)) seconds = 0;
  const AVStream* s = m->format->streams[m->stream];
  const std::int64_t target = av_rescale_q(static_cast<std::int64_t>(seconds * AV_TIME_BASE), AV_TIME_BASE_Q, s->time_base);
  // Backward to the packet at or before the target, then decode up to it.
  const int err = av_seek_frame(m->format, m->stream, target, AVSEEK_FLAG_BACKWARD);
  if (err < 0) return false;
  avcodec_flush_buffers(m->codec);
  swr_close(m->resampler);
  swr_init(m->resampler);
  m->pending.clear();
  m->pending_at = 0;
  m->draining = m->done = false;
  m->skip = 0;
  m->seeking = true;
  m->seek_to = seconds;
  av_frame_unref(m->frame);
  m->holding = false;
  m->frame_at = 0;
  // told_end stays: a track played to its end again is not named again.
  m->position = static_cast<std::int64_t>(std::llround(seconds * rate));
  return true;
}

bool soundtrack_t::failed() const { return m && m->failed; }

double soundtrack_t::duration() const {
  if (!m || !m->format || m->format->duration == AV_NOPTS_VALUE) return 0;
  return static_cast<double>(m->format->duration) / AV_TIME_BASE;
}

const std::string& soundtrack_t::path() const {
  static const std::string none;
  return m ? m->path : none;
}

}  // namespace hokuva_media
