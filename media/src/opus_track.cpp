/*
 * Turns a music file into an Ogg Opus stream held in memory. encode_opus_track pulls stereo float
 * frames from a soundtrack_t in encoder-sized pieces and hands them to opus_writer_t, which
 * encodes each piece and muxes the resulting packets into a growing FFmpeg buffer. The writer must
 * be opened, then fed, then finished once; finish copies the buffer out to the caller, and the
 * destructor frees whatever remains, also after a failure halfway.
 */
#include "hokuva_media/opus_track.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
}

#include "hokuva_media/soundtrack.h"

namespace hokuva_media {

namespace {

std::string av_text(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// The encoder and the muxer writing into memory, freed together.
struct opus_writer_t {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  std::int64_t next_pts = 0;
  // A non-null pb means finish did not take the memory buffer; it is closed before the format
  // context, which does not free it.
  ~opus_writer_t() {
    if (format && format->pb) {
      std::uint8_t* buffer = nullptr;
      avio_close_dyn_buf(format->pb, &buffer);
      av_free(buffer);
    }
    avformat_free_context(format);
    avcodec_free_context(&codec);
    av_frame_free(&frame);
    av_packet_free(&packet);
  }

  bool open(int kbps, std::string& reason) {
    const AVCodec* opus = avcodec_find_encoder_by_name("libopus");
    // The comma operator stores the reason and makes the whole expression false; the other
    // failures here use the same form.
    if (!opus) return reason = "FFmpeg has no Opus encoder (libopus)", false;
    if (avformat_alloc_output_context2(&format, nullptr, "ogg", nullptr) < 0 || !format)
      return reason = "FFmpeg has no Ogg muxer", false;
    stream = avformat_new_stream(format, nullptr);
    codec = avcodec_alloc_context3(opus);
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!stream || !codec || !frame || !packet) return reason = "out of memory", false;
    codec->sample_fmt = AV_SAMPLE_FMT_FLT;
    codec->sample_rate = soundtrack_t::rate;
    av_channel_layout_default(&codec->ch_layout, soundtrack_t::channels);
    codec->bit_rate = static_cast<std::int64_t>(kbps) * 1000;
    codec->time_base = AVRational{1, soundtrack_t::rate};
    // Must be set before avcodec_open2, for muxers that want the codec's headers apart from the
    // packets.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (const int r = avcodec_open2(codec, opus, nullptr); r < 0)
      return reason = "cannot open the Opus encoder: " + av_text(r), false;
    // Follows avcodec_open2, because opening the encoder fills in fields the muxer needs, such as
    // the extradata.
    avcodec_parameters_from_context(stream->codecpar, codec);
    stream->time_base = codec->time_base;
    if (avio_open_dyn_buf(&format->pb) < 0) return reason = "out of memory", false;
    if (const int r = avformat_write_header(format, nullptr); r < 0)
      return reason = "cannot start the Ogg stream: " + av_text(r), false;
    return true;
  }

  // Sends one frame (null: the end) and muxes every packet it yields.
  bool send(AVFrame* f, std::string& reason) {
    if (const int r = avcodec_send_frame(codec, f); r < 0) return reason = "encoding failed: " + av_text(r), false;
    for (;;) {
      const int r = avcodec_receive_packet(codec, packet);
      // EAGAIN means the encoder wants another frame, EOF that it is drained after the null frame;
      // both end this round normally.
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
      if (r < 0) return reason = "encoding failed: " + av_text(r), false;
      // avformat_write_header may have changed the stream's time base, so packet times are
      // converted rather than assumed equal.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (const int w = av_interleaved_write_frame(format, packet); w < 0)
        return reason = "cannot be muxed: " + av_text(w), false;
    }
  }

  bool add(const float* stereo, int frames, std::string& reason) {
    // The encoder may still hold the previous buffer, so each frame gets a new one; unref also
    // resets the fields, hence they are set again.
    av_frame_unref(frame);
    frame->format = codec->sample_fmt;
    frame->sample_rate = codec->sample_rate;
    av_channel_layout_copy(&frame->ch_layout, &codec->ch_layout);
    frame->nb_samples = frames;
    if (av_frame_get_buffer(frame, 0) < 0) return reason = "out of memory", false;
    std::copy(stereo, stereo + 2 * frames, reinterpret_cast<float*>(frame->data[0]));
    // Counted in samples, matching the 1/48000 time base: with pieces of 960 frames, the third
    // starts at 1920, or 40 ms.
    frame->pts = next_pts;
    next_pts += frames;
    return send(frame, reason);
  }

  bool finish(std::string& bytes, std::string& reason) {
    if (!send(nullptr, reason)) return false;
    if (const int r = av_write_trailer(format); r < 0) return reason = "cannot end the Ogg stream: " + av_text(r), false;
    std::uint8_t* buffer = nullptr;
    const int size = avio_close_dyn_buf(format->pb, &buffer);
    // Cleared so that the destructor does not close the same buffer again.
    format->pb = nullptr;
    bytes.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size > 0 ? size : 0));
    av_free(buffer);
    return true;
  }
};

}  // namespace

bool encode_opus_track(const std::string& path, int kbps, std::string& bytes, std::string& reason) {
  soundtrack_t music;
  // The reason is left empty because soundtrack_t::open has already printed its own line.
  if (!music.open(path)) return reason.clear(), false;
  opus_writer_t writer;
  if (!writer.open(kbps, reason)) return false;
  // libopus takes frames of one size (20 ms); the last one is padded.
  const int size = writer.codec->frame_size > 0 ? writer.codec->frame_size : 960;
  std::vector<float> piece(2 * static_cast<std::size_t>(size));
  for (;;) {
    const std::size_t got = music.read(piece.data(), static_cast<std::size_t>(size));
    if (got == 0) break;
    // Two floats a frame: 500 frames read of 960 leave indices 1000 to 1919 to silence,
    // overwriting the previous piece's samples.
    if (got < static_cast<std::size_t>(size)) std::fill(piece.begin() + 2 * got, piece.end(), 0.0f);
    if (!writer.add(piece.data(), size, reason)) return false;
    if (got < static_cast<std::size_t>(size)) break;
  }
  // Music cut short or damaged ends where it breaks (the decoder said so), as it plays on the desktop.
  return writer.finish(bytes, reason);
}

}  // namespace hokuva_media
