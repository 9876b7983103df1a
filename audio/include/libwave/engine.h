#pragma once
// The audio engine under the device layer: output devices, source voices fed
// with queued buffers, and a callback on the engine's own thread whenever a
// voice has finished a buffer. Its one implementation sits over OpenAL Soft;
// nothing above this header sees OpenAL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace libwave {

#pragma pack(push, 1)
struct tWAVEFORMATEX {
  std::uint16_t wFormatTag;
  std::uint16_t nChannels;
  std::uint32_t nSamplesPerSec;
  std::uint32_t nAvgBytesPerSec;
  std::uint16_t nBlockAlign;
  std::uint16_t wBitsPerSample;
  std::uint16_t cbSize;
};
struct tWAVEFORMATEXTENSIBLE {
  tWAVEFORMATEX Format;
  std::uint16_t Samples;
  std::uint32_t dwChannelMask;
  unsigned char SubFormat[16];
};
#pragma pack(pop)
static_assert(sizeof(tWAVEFORMATEX) == 18);
static_assert(sizeof(tWAVEFORMATEXTENSIBLE) == 40);

inline constexpr std::uint16_t WAVE_FORMAT_PCM = 1;
inline constexpr std::uint16_t WAVE_FORMAT_IEEE_FLOAT = 3;
inline constexpr std::uint16_t WAVE_FORMAT_IMA_ADPCM = 0x11;
inline constexpr std::uint16_t WAVE_FORMAT_EXTENSIBLE = 0xfffe;

// One buffer handed to a voice. The engine copies the bytes when the buffer
// is submitted, so the caller's memory is free again once submit returns.
struct audio_buffer_t {
  std::uint32_t Flags;
  std::uint32_t AudioBytes;
  const unsigned char* pAudioData;
  std::uint32_t PlayBegin;
  std::uint32_t PlayLength;
  std::uint32_t LoopBegin;
  std::uint32_t LoopLength;
  std::uint32_t LoopCount;
  void* pContext;
};

// Result codes: negative is a failure.
using hresult_t = std::int32_t;
inline bool succeeded(hresult_t hr) { return hr >= 0; }
inline constexpr hresult_t AUDIO_OK = 0;
inline constexpr hresult_t AUDIO_E_INVALID_CALL = static_cast<hresult_t>(0x8a570001u);
inline constexpr hresult_t AUDIO_E_NO_ENGINE = static_cast<hresult_t>(0x8a570002u);
inline constexpr hresult_t AUDIO_E_NO_OUTPUT = static_cast<hresult_t>(0x8a570003u);
inline constexpr hresult_t AUDIO_E_DEVICE_NOT_FOUND = static_cast<hresult_t>(0x8a570004u);
inline constexpr hresult_t AUDIO_E_UNSUPPORTED_FORMAT = static_cast<hresult_t>(0x8a570005u);
inline constexpr hresult_t AUDIO_E_OUT_OF_VOICES = static_cast<hresult_t>(0x8a570006u);
inline constexpr hresult_t AUDIO_E_NO_ENUMERATION = static_cast<hresult_t>(0x8a570007u);
inline constexpr hresult_t AUDIO_E_BACKEND = static_cast<hresult_t>(0x8a570008u);

// Called on the engine's thread; the callee must not call the engine back.
class voice_callback_t {
 public:
  virtual void OnVoiceProcessingPassStart(std::uint32_t bytes_required) = 0;
  virtual void OnVoiceProcessingPassEnd() = 0;
  virtual void OnStreamEnd() = 0;
  virtual void OnBufferStart(void* context) = 0;
  virtual void OnBufferEnd(void* context) = 0;
  virtual void OnLoopEnd(void* context) = 0;
  virtual void OnVoiceError(void* context, hresult_t error) = 0;

 protected:
  ~voice_callback_t() = default;
};

struct audio_engine_t;
struct output_voice_t;
struct source_voice_t;
struct stream_voice_t;

// A point in the show's space (x, y, z), metres.
struct place_t {
  float x = 0, y = 0, z = 0;
};

namespace engine {

// The process's engine with its callback thread; one per process.
hresult_t create(audio_engine_t** engine);
// Names of the default output device and of every output device.
hresult_t default_output(std::string& name);
hresult_t outputs(std::vector<std::string>& names);
// Opens the named output (null: the default); one output at a time.
hresult_t open_output(audio_engine_t* engine, const char* name, output_voice_t** output);
// Closes the output; voices left on it fall silent and end their buffers.
void close_output(output_voice_t* output);
hresult_t create_source(audio_engine_t* engine, source_voice_t** voice, const tWAVEFORMATEX& format,
                        voice_callback_t* callback);
hresult_t start(source_voice_t* voice);
hresult_t submit(source_voice_t* voice, const audio_buffer_t& buffer);
// Pauses the voice; its buffers stay queued.
hresult_t stop(source_voice_t* voice);
// Drops every queued buffer, each reported as ended.
hresult_t flush(source_voice_t* voice);
// After this no callback names the voice and none of its buffers is read.
void destroy(source_voice_t* voice);
// Buffers submitted to the voice and not yet ended.
unsigned queued(source_voice_t* voice);
// Source voices alive on the engine.
unsigned voice_count(audio_engine_t* engine);

// Seconds from the mixer to the listener's ear on the open output (0 when
// the device cannot tell).
double output_latency(audio_engine_t* engine);

// The listener of placed voices: where it stands, where it looks, which way is up.
hresult_t set_listener(audio_engine_t* engine, const place_t& at, const place_t& forward, const place_t& up);
// From now on the voice sounds from this point, fainter with distance
// (inverse distance beyond `reference` metres) and panned by the listener's
// orientation; a voice with several channels is mixed down for it. Voices
// that are never placed are heard at the listener, as they are.
hresult_t place(source_voice_t* voice, const place_t& at, float reference);

// A streamed stereo voice of 32-bit float frames for a long sound fed piece
// by piece: a small ring of buffers that its feeder refills as they play.
hresult_t create_stream(audio_engine_t* engine, stream_voice_t** stream, unsigned rate);
void destroy_stream(stream_voice_t* stream);
// Frames of the buffers played to their end since the last call; their
// buffers are free again.
std::uint64_t reclaim(stream_voice_t* stream);
// Queues frames (2 floats each) behind those queued; they play when the
// stream plays, and a stream that ran dry starts again with them.
hresult_t feed(stream_voice_t* stream, const float* frames, std::size_t count);
// Buffers queued and not yet reclaimed.
unsigned fed(stream_voice_t* stream);
hresult_t play_stream(stream_voice_t* stream);
hresult_t pause_stream(stream_voice_t* stream);
// Drops every queued buffer; the next frames fed play first.
hresult_t rewind_stream(stream_voice_t* stream);
hresult_t set_stream_gain(stream_voice_t* stream, float gain);
struct stream_clock_t {
  double offset = 0;   // seconds into the frames queued and not reclaimed
  double latency = 0;  // seconds from the mixer to the listener's ear
  bool playing = false;
};
// Read together: how far the stream is, and how late the device hears it.
hresult_t stream_clock(stream_voice_t* stream, stream_clock_t& clock);

}  // namespace engine
}  // namespace libwave
