#pragma once
// The audio library's one connection to the sound output: the engine, the
// device list, the output device, and the source voices of the playbacks.
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "libwave/engine.h"
#include "libwave/event.h"

namespace libwave {

// The process's engine; null until MyXAudio2::init creates it.
extern audio_engine_t* pXAudio2;

// Shared by every source voice: any voice's buffer end wakes one waiter.
class VoiceCallback : public voice_callback_t {
 public:
  void OnVoiceProcessingPassStart(std::uint32_t) override {}
  void OnVoiceProcessingPassEnd() override {}
  void OnStreamEnd() override {}
  void OnBufferStart(void*) override {}
  void OnBufferEnd(void*) override;
  void OnLoopEnd(void*) override {}
  void OnVoiceError(void*, hresult_t) override {}

  event_t* m_event = nullptr;
};

class MyXAudio2 {
 public:
  MyXAudio2();
  ~MyXAudio2();
  MyXAudio2(const MyXAudio2&) = delete;
  MyXAudio2& operator=(const MyXAudio2&) = delete;

  bool init();
  std::size_t getdevicelist();
  unsigned listdevices();
  bool master();
  bool master(std::size_t n);
  bool begin(std::size_t n);
  bool source(source_voice_t** voice, const tWAVEFORMATEX& format);
  bool send(source_voice_t** voice, audio_buffer_t& buffer);
  unsigned wait();
  bool stop(source_voice_t** voice);
  void destroysource(source_voice_t** voice);
  bool soundstop(source_voice_t** voice);

  // Buffers of the voice not yet played to their end.
  unsigned queued(source_voice_t* voice) const;
  // Source voices alive on the engine.
  unsigned voices() const;
  // Wakes one waiter as a buffer end would.
  void signal();

  // Device names: entry 0 the default output, then every output.
  std::vector<std::string> m_devices;
  VoiceCallback m_callback;
  // Written by whichever thread made the latest call.
  std::atomic<hresult_t> m_hr{AUDIO_OK};
  output_voice_t* m_master = nullptr;
};

}  // namespace libwave
