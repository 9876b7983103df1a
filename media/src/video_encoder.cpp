/*
 * Turns RGBA or YUV 4:2:0 pictures and interleaved stereo floats into an mp4, matroska or webm
 * file through FFmpeg. After open has set up the encoders, the output file and the muxer's header,
 * each add call stamps a frame from its stream's own counter and passes it to send, which moves
 * the finished packets to the muxer. The muxer's bytes reach the output file through the two I/O
 * callbacks. Both streams share one packet and one muxer context. A successful open comes before
 * the add calls, and finish or abandon ends the video.
 */
#include "hokuva_media/video_encoder.h"

#include "hokuva_media/yuv_picture.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "libutils/output_file.h"

namespace hokuva_media {

namespace {

// The text is copied out of the local buffer into the returned string, so it outlives the call.
std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Only `text` is lowered, so `end` must be given in lower case: "A.MP4" matches ".mp4", but
// nothing matches ".MP4".
bool lower_ends_with(const std::string& text, const std::string& end) {
  if (text.size() < end.size()) return false;
  for (std::size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) return false;
  return true;
}

// One encoder with its stream: every packet it gives goes to the muxer.
struct coded_stream_t {
  AVCodecContext* codec = nullptr;
  // Owned by the muxer's context and freed with it, so the destructor leaves it alone.
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  // Counts in the codec's time base: pictures for the video, samples per channel for the sound.
  std::int64_t next_pts = 0;

  ~coded_stream_t() {
    av_frame_free(&frame);
    avcodec_free_context(&codec);
  }
};

}  // namespace

// Goes by the name's ending alone, in either case; any other ending gives nullopt.
std::optional<container_t> container_for(const std::string& path) {
  if (lower_ends_with(path, ".mp4")) return container_t::mp4;
  if (lower_ends_with(path, ".mkv")) return container_t::matroska;
  if (lower_ends_with(path, ".webm")) return container_t::webm;
  return std::nullopt;
}

// These are FFmpeg's short muxer names, which open hands to avformat_alloc_output_context2.
const char* container_name(container_t container) {
  switch (container) {
    case container_t::mp4:
      return "mp4";
    case container_t::matroska:
      return "matroska";
    case container_t::webm:
      return "webm";
  }
  return "mp4";
}

namespace {

// The muxer writes through these into the output file, so that every write
// is checked and a failed one stops the video.
int write_to_output(void* opaque, std::uint8_t* data, int size) {
  auto* file = static_cast<libutils::output_file_t*>(opaque);
  if (file->write(data, static_cast<std::size_t>(size))) return size;
  // A failed write with no errno kept becomes EIO, because AVERROR(0) would be 0 and not read as
  // an error.
  return AVERROR(file->error() ? file->error() : EIO);
}

// A muxer may go back to fill in sizes or offsets it learns only later, so the output must be
// seekable.
std::int64_t seek_output(void* opaque, std::int64_t offset, int whence) {
  const int fd = static_cast<libutils::output_file_t*>(opaque)->fd();
  // AVSEEK_SIZE asks for the file's size and must not move the write position.
  if (whence == AVSEEK_SIZE) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(errno);
  }
  // AVSEEK_FORCE is an extra bit FFmpeg may add to whence; lseek does not know it, so it is masked
  // off.
  const off_t at = ::lseek(fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
}

}  // namespace

// The destructor's body runs before the members are destroyed, so the I/O context that points at
// `file` goes while `file` is still there.
struct video_encoder_t::impl_t {
  video_settings_t settings;
  libutils::output_file_t file;
  AVFormatContext* format = nullptr;
  bool header_written = false;
  // Set by finish and abandon alike; once it is set, finish returns true without touching the
  // muxer.
  bool finished = false;
  coded_stream_t video;
  coded_stream_t sound;
  SwsContext* scaler = nullptr;
  // Reused for both streams: av_interleaved_write_frame takes over the packet's data and leaves it
  // blank for the next one.
  AVPacket* packet = nullptr;
  // Sound samples waiting for a whole encoder frame, interleaved.
  std::vector<float> pending;

  ~impl_t() {
    sws_freeContext(scaler);
    av_packet_free(&packet);
    if (format) {
      close_io();
      avformat_free_context(format);
    }
  }

  // The buffer is freed through the context because FFmpeg may have replaced the one open
  // allocated, and avio_context_free does not free it. Nothing is flushed here, so finish flushes
  // first. The context pointer ends up null, which makes a second call harmless.
  void close_io() {
    if (!format || !format->pb) return;
    av_freep(&format->pb->buffer);
    avio_context_free(&format->pb);
  }

  bool open_video(std::string& reason);
  bool open_sound(std::string& reason);
  bool send(coded_stream_t& s, AVFrame* frame, std::string& reason);
  bool encode_sound(std::size_t frames, std::string& reason);
};

bool video_encoder_t::impl_t::open_video(std::string& reason) {
  const bool vp9 = settings.container == container_t::webm;
  const AVCodec* codec = avcodec_find_encoder_by_name(vp9 ? "libvpx-vp9" : "libx264");
  if (!codec) {
    reason = vp9 ? "FFmpeg has no VP9 encoder (libvpx-vp9)" : "FFmpeg has no H.264 encoder (libx264)";
    return false;
  }
  video.stream = avformat_new_stream(format, nullptr);
  video.codec = avcodec_alloc_context3(codec);
  if (!video.stream || !video.codec) {
    reason = "out of memory";
    return false;
  }
  AVCodecContext* c = video.codec;
  c->width = settings.width;
  c->height = settings.height;
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  // One tick is one picture: at 30 fps, pts 45 is shown at 1.5 s.
  c->time_base = AVRational{1, settings.fps};
  c->framerate = AVRational{settings.fps, 1};
  // At most two seconds between key frames, 60 pictures at 30 fps, which bounds how far a player
  // must decode after a seek.
  c->gop_size = settings.fps * 2;
  // These four only label the stream and convert nothing; pictures must really be in this range
  // and matrix, or players show the wrong colours.
  c->color_range = AVCOL_RANGE_MPEG;
  c->colorspace = AVCOL_SPC_BT470BG;
  c->color_primaries = AVCOL_PRI_BT470BG;
  c->color_trc = AVCOL_TRC_GAMMA22;
  // Some containers keep the codec's setup data in their own header instead of in the packets. The
  // flag has to be set before avcodec_open2, which produces that data.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* options = nullptr;
  // A negative crf picks the codec's default, 31 for VP9 or 20 for H.264; 0 is a real setting and
  // is kept.
  const int crf = settings.crf >= 0 ? settings.crf : (vp9 ? 31 : 20);
  av_dict_set_int(&options, "crf", crf, 0);
  if (vp9) {
    // Constant quality needs a bit rate of 0; the realtime deadline keeps
    // renders short.
    c->bit_rate = 0;
    av_dict_set(&options, "deadline", "realtime", 0);
    av_dict_set_int(&options, "cpu-used", 8, 0);
    av_dict_set_int(&options, "row-mt", 1, 0);
    av_dict_set_int(&options, "tile-columns", 2, 0);
    c->thread_count = 8;
  } else {
    av_dict_set(&options, "preset", "veryfast", 0);
    // Zero lets the encoder choose its number of threads.
    c->thread_count = 0;
  }
  const int opened = avcodec_open2(c, codec, &options);
  // avcodec_open2 leaves the options it did not use in the dictionary, so it is freed whether or
  // not the open succeeded.
  av_dict_free(&options);
  if (opened < 0) {
    reason = "cannot open the video encoder: " + av_text(opened);
    return false;
  }
  // Copied after the open, since only then are the encoder's final parameters and setup data
  // known.
  avcodec_parameters_from_context(video.stream->codecpar, c);
  // Only a wish: the muxer may choose another time base when it writes the header, which is why
  // send rescales each packet.
  video.stream->time_base = c->time_base;
  video.stream->avg_frame_rate = c->framerate;

  video.frame = av_frame_alloc();
  if (!video.frame) {
    reason = "out of memory";
    return false;
  }
  video.frame->format = c->pix_fmt;
  video.frame->width = c->width;
  video.frame->height = c->height;
  // This one buffer serves picture after picture; the add calls make it writable before they fill
  // it.
  if (av_frame_get_buffer(video.frame, 0) < 0) {
    reason = "out of memory";
    return false;
  }
  scaler = make_rgba_to_yuv420(c->width, c->height);
  if (!scaler) {
    reason = "cannot convert RGBA to yuv420p";
    return false;
  }
  return true;
}

bool video_encoder_t::impl_t::open_sound(std::string& reason) {
  const bool opus = settings.container == container_t::webm;
  const AVCodec* codec = avcodec_find_encoder_by_name(opus ? "libopus" : "aac");
  if (!codec) {
    reason = opus ? "FFmpeg has no Opus encoder (libopus)" : "FFmpeg has no AAC encoder";
    return false;
  }
  sound.stream = avformat_new_stream(format, nullptr);
  sound.codec = avcodec_alloc_context3(codec);
  if (!sound.stream || !sound.codec) {
    reason = "out of memory";
    return false;
  }
  AVCodecContext* c = sound.codec;
  // libopus takes interleaved floats and aac one plane per channel; encode_sound has a branch for
  // each layout.
  c->sample_fmt = opus ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_FLTP;
  c->sample_rate = settings.sample_rate;
  av_channel_layout_default(&c->ch_layout, 2);
  c->bit_rate = opus ? 128000 : 192000;
  c->time_base = AVRational{1, settings.sample_rate};
  if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  const int opened = avcodec_open2(c, codec, nullptr);
  if (opened < 0) {
    reason = "cannot open the sound encoder: " + av_text(opened);
    return false;
  }
  avcodec_parameters_from_context(sound.stream->codecpar, c);
  sound.stream->time_base = c->time_base;
  // Left without a buffer, because encode_sound allocates one to fit each frame's length.
  sound.frame = av_frame_alloc();
  if (!sound.frame) {
    reason = "out of memory";
    return false;
  }
  return true;
}

// Sends one frame (null: the end) and writes every packet it yields.
bool video_encoder_t::impl_t::send(coded_stream_t& s, AVFrame* frame, std::string& reason) {
  int result = avcodec_send_frame(s.codec, frame);
  if (result < 0) {
    reason = "encoding failed: " + av_text(result);
    return false;
  }
  for (;;) {
    result = avcodec_receive_packet(s.codec, packet);
    // EAGAIN means the encoder wants more input, EOF that it is fully drained after a null frame.
    // Emptying it each time leaves it ready to accept the next frame.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) {
      reason = "encoding failed: " + av_text(result);
      return false;
    }
    // From encoder ticks to the muxer's: with 1/30 and 1/15360, pts 3 becomes 1536.
    av_packet_rescale_ts(packet, s.codec->time_base, s.stream->time_base);
    packet->stream_index = s.stream->index;
    result = av_interleaved_write_frame(format, packet);
    // Writes are buffered, so an earlier failure may show only in the I/O context's error and not
    // in this call's result.
    if (result < 0 || format->pb->error < 0) {
      reason = "cannot be written: " + (file.reason().empty() ? av_text(result < 0 ? result : format->pb->error)
                                                               : file.reason());
      return false;
    }
  }
}

// Encodes the first `frames` pending sound frames as one encoder frame.
bool video_encoder_t::impl_t::encode_sound(std::size_t frames, std::string& reason) {
  AVFrame* f = sound.frame;
  // Drops this frame's hold on the last buffer, which the encoder may still be using, and resets
  // the fields, so all of them are set again below.
  av_frame_unref(f);
  f->format = sound.codec->sample_fmt;
  f->sample_rate = sound.codec->sample_rate;
  av_channel_layout_copy(&f->ch_layout, &sound.codec->ch_layout);
  f->nb_samples = static_cast<int>(frames);
  if (av_frame_get_buffer(f, 0) < 0) {
    reason = "out of memory";
    return false;
  }
  if (f->format == AV_SAMPLE_FMT_FLT) {
    std::copy(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(2 * frames),
              reinterpret_cast<float*>(f->data[0]));
  } else {
    float* left = reinterpret_cast<float*>(f->data[0]);
    float* right = reinterpret_cast<float*>(f->data[1]);
    // Splits L0 R0 L1 R1 into L0 L1 and R0 R1.
    for (std::size_t i = 0; i < frames; ++i) {
      left[i] = pending[2 * i];
      right[i] = pending[2 * i + 1];
    }
  }
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(2 * frames));
  // Stamped with the samples sent before it: frames of 1024 get 0, 1024, 2048.
  f->pts = sound.next_pts;
  sound.next_pts += static_cast<std::int64_t>(frames);
  return send(sound, f, reason);
}

video_encoder_t::video_encoder_t() : m(std::make_unique<impl_t>()) {}
video_encoder_t::~video_encoder_t() = default;

// The encoders are opened before the output file, so a missing encoder fails before the file is
// touched. Both streams must exist before the header is written, as it describes them. After a
// failure the destructor releases whatever was made.
bool video_encoder_t::open(const std::string& path, const video_settings_t& settings, std::string& reason) {
  m->settings = settings;
  // The encoders' chatter would bury the tool's own lines.
  av_log_set_level(AV_LOG_ERROR);
  // The chroma planes are half the width and height, so an odd size would not divide evenly.
  if (settings.width <= 0 || settings.height <= 0 || settings.width % 2 || settings.height % 2) {
    reason = "the picture size must be even for yuv420p";
    return false;
  }
  const int made =
      avformat_alloc_output_context2(&m->format, nullptr, container_name(settings.container), path.c_str());
  if (made < 0 || !m->format) {
    reason = "cannot make a " + std::string(container_name(settings.container)) + " file: " + av_text(made);
    return false;
  }
  m->packet = av_packet_alloc();
  if (!m->packet) {
    reason = "out of memory";
    return false;
  }
  if (!m->open_video(reason)) return false;
  if (settings.sound && !m->open_sound(reason)) return false;
  if (!m->file.open(path)) {
    reason = "cannot be written: " + m->file.reason();
    return false;
  }
  constexpr int io_buffer_bytes = 1 << 16;
  // It must come from av_malloc, as FFmpeg may free or reallocate it.
  auto* buffer = static_cast<unsigned char*>(av_malloc(io_buffer_bytes));
  m->format->pb = buffer ? avio_alloc_context(buffer, io_buffer_bytes, 1, &m->file, nullptr, write_to_output, seek_output)
                         : nullptr;
  if (!m->format->pb) {
    av_free(buffer);
    reason = "out of memory";
    return false;
  }
  AVDictionary* options = nullptr;
  // The file carries no encoder version or time, so the same render gives the same file.
  m->format->flags |= AVFMT_FLAG_BITEXACT;
  const int header = avformat_write_header(m->format, &options);
  av_dict_free(&options);
  if (header < 0) {
    reason = "cannot be written: " + av_text(header);
    return false;
  }
  m->header_written = true;
  return true;
}

bool video_encoder_t::add_frame(const unsigned char* rgba, std::size_t stride, std::string& reason) {
  AVFrame* f = m->video.frame;
  // The encoder may still hold the previous picture's buffer; in that case the frame gets a new
  // one, so that picture is not overwritten.
  if (av_frame_make_writable(f) < 0) {
    reason = "out of memory";
    return false;
  }
  // Start at the top row and walk up through memory: the picture is upright.
  const int height = m->settings.height;
  // The rows come bottom row first. With 4 rows of 100 bytes, reading starts at byte 300 and steps
  // by -100 down to 0.
  const std::uint8_t* rows[1] = {rgba + stride * static_cast<std::size_t>(height - 1)};
  const int strides[1] = {-static_cast<int>(stride)};
  sws_scale(m->scaler, rows, strides, 0, height, f->data, f->linesize);
  f->pts = m->video.next_pts++;
  return m->send(m->video, f, reason);
}

// `planes` holds Y, U and V one after another with no padding between rows: a 4x2 picture is 8 + 2
// + 2 = 12 bytes.
bool video_encoder_t::add_yuv420_frame(const unsigned char* planes, std::string& reason) {
  AVFrame* f = m->video.frame;
  if (av_frame_make_writable(f) < 0) {
    reason = "out of memory";
    return false;
  }
  const int widths[3] = {m->settings.width, m->settings.width / 2, m->settings.width / 2};
  const int heights[3] = {m->settings.height, m->settings.height / 2, m->settings.height / 2};
  for (int p = 0; p < 3; ++p) {
    // The frame's rows may be padded wider than the picture, so the copy goes row by row with
    // separate strides.
    av_image_copy_plane(f->data[p], f->linesize[p], planes, widths[p], widths[p], heights[p]);
    planes += static_cast<std::size_t>(widths[p]) * static_cast<std::size_t>(heights[p]);
  }
  f->pts = m->video.next_pts++;
  return m->send(m->video, f, reason);
}

bool video_encoder_t::add_sound(const float* stereo, std::size_t frames, std::string& reason) {
  // For a video without sound, samples are accepted and dropped, so the caller need not ask first.
  if (!m->sound.codec) return true;
  m->pending.insert(m->pending.end(), stereo, stereo + 2 * frames);
  const std::size_t size = static_cast<std::size_t>(m->sound.codec->frame_size);
  // With a frame size of 1024, 2500 new frames give two encoder frames, and 452 wait for the next
  // call or for finish.
  while (size > 0 && m->pending.size() >= 2 * size)
    if (!m->encode_sound(size, reason)) return false;
  // A frame size of 0 means the encoder takes any length, so everything pending goes at once.
  if (size == 0 && !m->pending.empty()) return m->encode_sound(m->pending.size() / 2, reason);
  return true;
}

// Drains both encoders before the trailer, because no packet may follow it, and commits the file
// only once every buffered byte has been written without error.
bool video_encoder_t::finish(std::string& reason) {
  if (m->finished) return true;
  m->finished = true;
  if (!m->send(m->video, nullptr, reason)) return false;
  if (m->sound.codec) {
    // The last frame may be short; the encoder pads it.
    if (!m->pending.empty() && !m->encode_sound(m->pending.size() / 2, reason)) return false;
    if (!m->send(m->sound, nullptr, reason)) return false;
  }
  const int trailer = av_write_trailer(m->format);
  if (trailer < 0) {
    reason = "cannot be written: " + (m->file.reason().empty() ? av_text(trailer) : m->file.reason());
    return false;
  }
  // Pushes the last buffered bytes through write_to_output; the error is read next, before
  // close_io frees the context that holds it.
  avio_flush(m->format->pb);
  const int io_error = m->format->pb->error;
  m->close_io();
  if (io_error < 0 || !m->file.commit()) {
    reason = "cannot be written: " + (m->file.reason().empty() ? av_text(io_error) : m->file.reason());
    m->file.discard();
    return false;
  }
  return true;
}

// Bytes still in the I/O buffer are dropped, not written, and the I/O context goes before the file
// it points at.
void video_encoder_t::abandon() {
  // No trailer: the file is removed, and a muxer writing on after a failed
  // write has nothing worth finishing.
  m->finished = true;
  m->close_io();
  m->file.discard();
}

// The name of the FFmpeg encoder, such as "libx264", not of the format; empty until open has made
// the encoder.
std::string video_encoder_t::video_codec() const {
  return m->video.codec ? m->video.codec->codec->name : "";
}

// Also empty when the settings asked for no sound.
std::string video_encoder_t::sound_codec() const {
  return m->sound.codec ? m->sound.codec->codec->name : "";
}

}  // namespace hokuva_media
