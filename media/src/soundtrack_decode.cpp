#include <algorithm>
#include <cstring>
#include <iostream>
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

namespace hokuva_media {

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

  ~impl_t() {
    swr_free(&resampler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }

  bool fail(const std::string& what) {
    libutils::error();
    std::cerr << path << ": " << what << std::endl;
    return false;
  }

  static std::string text(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return buf;
  }

  bool open() {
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
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    err = swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_FLT, rate, &codec->ch_layout, codec->sample_fmt,
                              codec->sample_rate, 0, nullptr);
    if (err < 0 || swr_init(resampler) < 0) return fail("cannot convert its samples to stereo floats.");
    packet = av_packet_alloc();
    frame = av_frame_alloc();
    if (!packet || !frame) return fail("out of memory.");
    return true;
  }

  // Converts one decoded frame (or the resampler's tail, for null) into pending.
  void convert(const AVFrame* in) {
    const int in_frames = in ? in->nb_samples : 0;
    const int room = swr_get_out_samples(resampler, in_frames);
    if (room <= 0) return;
    const std::size_t old = pending.size();
    pending.resize(old + static_cast<std::size_t>(room) * channels);
    auto* out = reinterpret_cast<std::uint8_t*>(pending.data() + old);
    const int got = swr_convert(resampler, &out, room, in ? const_cast<const std::uint8_t**>(in->extended_data) : nullptr,
                                in_frames);
    pending.resize(old + static_cast<std::size_t>(std::max(got, 0)) * channels);
  }

  // Decodes until some frames are pending or the track is over.
  void refill() {
    pending.clear();
    pending_at = 0;
    while (pending.empty() && !done) {
      int err = avcodec_receive_frame(codec, frame);
      if (err == 0) {
        if (seeking) land(frame);
        convert(frame);
        av_frame_unref(frame);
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
      if (m->done && m->pending.empty()) break;
      m->refill();
      if (m->pending.empty()) break;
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
