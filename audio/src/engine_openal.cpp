// The audio engine over OpenAL Soft: the only file that calls al* and alc*.
// A source voice is an OpenAL source fed with queued OpenAL buffers; the
// engine's thread polls the sources, unqueues finished buffers and reports
// each one through the voice's callback.
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

#include "libwave/engine.h"

namespace libwave {

namespace {
struct pending_t {
  ALuint buffer;
  void* context;
};
}  // namespace

struct source_voice_t {
  audio_engine_t* engine = nullptr;
  ALuint source = 0;  // 0 once the output has been closed under the voice
  ALenum format = 0;
  ALsizei rate = 0;
  unsigned frame = 0;
  voice_callback_t* callback = nullptr;
  bool started = false;
  std::deque<pending_t> pending;
};

struct output_voice_t {
  audio_engine_t* engine = nullptr;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

struct audio_engine_t {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<source_voice_t*> voices;
  output_voice_t* output = nullptr;
  bool quit = false;
  std::thread thread;
};

namespace {

using lock_t = std::unique_lock<std::mutex>;

// A finished buffer is noticed within this time.
constexpr auto poll_period = std::chrono::milliseconds(5);

audio_engine_t* s_engine = nullptr;

ALint source_state(const source_voice_t* v) {
  ALint state = AL_STOPPED;
  alGetSourcei(v->source, AL_SOURCE_STATE, &state);
  return state;
}

void end_front(source_voice_t* v) {
  const pending_t p = v->pending.front();
  v->pending.pop_front();
  alDeleteBuffers(1, &p.buffer);
  v->callback->OnBufferEnd(p.context);
}

// Every queued buffer is over: detach them all from the stopped source.
void end_all(source_voice_t* v) {
  if (v->source) alSourcei(v->source, AL_BUFFER, 0);
  while (!v->pending.empty()) end_front(v);
}

void end_processed(source_voice_t* v) {
  ALint processed = 0;
  alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
  for (ALint i = 0; i < processed && !v->pending.empty(); ++i) {
    ALuint b = 0;
    alSourceUnqueueBuffers(v->source, 1, &b);
    end_front(v);
  }
}

// A stopped source has played all its buffers; a paused or playing one
// reports how many it has finished.
void reap(source_voice_t* v) {
  if (!v->source || v->pending.empty()) return;
  const ALint state = source_state(v);
  if (state == AL_STOPPED)
    end_all(v);
  else if (state != AL_INITIAL)
    end_processed(v);
}

void run(audio_engine_t* e) {
  lock_t lock(e->mutex);
  while (!e->quit) {
    bool busy = false;
    for (source_voice_t* v : e->voices) {
      reap(v);
      busy = busy || !v->pending.empty();
    }
    if (busy)
      e->wake.wait_for(lock, poll_period);
    else
      e->wake.wait(lock);
  }
}

// Silences the voice for good and drops its buffers, each reported as ended.
void release_source(source_voice_t* v) {
  if (!v->source) return;
  alSourceStop(v->source);
  end_all(v);
  alDeleteSources(1, &v->source);
  v->source = 0;
}

void close_locked(output_voice_t* o) {
  audio_engine_t* e = o->engine;
  for (source_voice_t* v : e->voices) release_source(v);
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(o->context);
  alcCloseDevice(o->device);
  if (e->output == o) e->output = nullptr;
  delete o;
}

// At exit the device is closed (a wave-file capture gets its final sizes)
// and the thread ends before OpenAL Soft tears itself down.
void shutdown() {
  audio_engine_t* e = s_engine;
  {
    lock_t lock(e->mutex);
    if (e->output) close_locked(e->output);
    e->quit = true;
  }
  e->wake.notify_all();
  if (e->thread.joinable()) e->thread.join();
}

struct format_row_t {
  std::uint16_t tag;
  std::uint16_t bits;
  std::uint16_t channels;
  const char* name;
};

constexpr format_row_t s_formats[] = {
    {WAVE_FORMAT_PCM, 8, 1, "AL_FORMAT_MONO8"},           {WAVE_FORMAT_PCM, 8, 2, "AL_FORMAT_STEREO8"},
    {WAVE_FORMAT_PCM, 8, 4, "AL_FORMAT_QUAD8"},           {WAVE_FORMAT_PCM, 8, 6, "AL_FORMAT_51CHN8"},
    {WAVE_FORMAT_PCM, 8, 7, "AL_FORMAT_61CHN8"},          {WAVE_FORMAT_PCM, 8, 8, "AL_FORMAT_71CHN8"},
    {WAVE_FORMAT_PCM, 16, 1, "AL_FORMAT_MONO16"},         {WAVE_FORMAT_PCM, 16, 2, "AL_FORMAT_STEREO16"},
    {WAVE_FORMAT_PCM, 16, 4, "AL_FORMAT_QUAD16"},         {WAVE_FORMAT_PCM, 16, 6, "AL_FORMAT_51CHN16"},
    {WAVE_FORMAT_PCM, 16, 7, "AL_FORMAT_61CHN16"},        {WAVE_FORMAT_PCM, 16, 8, "AL_FORMAT_71CHN16"},
    {WAVE_FORMAT_IEEE_FLOAT, 32, 1, "AL_FORMAT_MONO_FLOAT32"},
    {WAVE_FORMAT_IEEE_FLOAT, 32, 2, "AL_FORMAT_STEREO_FLOAT32"},
    {WAVE_FORMAT_IEEE_FLOAT, 32, 4, "AL_FORMAT_QUAD32"},  {WAVE_FORMAT_IEEE_FLOAT, 32, 6, "AL_FORMAT_51CHN32"},
    {WAVE_FORMAT_IEEE_FLOAT, 32, 7, "AL_FORMAT_61CHN32"}, {WAVE_FORMAT_IEEE_FLOAT, 32, 8, "AL_FORMAT_71CHN32"},
};

// The OpenAL buffer format for a format block, or 0 when OpenAL cannot play it.
ALenum al_format(const tWAVEFORMATEX& f) {
  if (f.nSamplesPerSec == 0 || f.nSamplesPerSec > 0x7fffffffu) return 0;
  if (f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8u) || f.wBitsPerSample % 8) return 0;
  for (const format_row_t& row : s_formats) {
    if (row.tag == f.wFormatTag && row.bits == f.wBitsPerSample && row.channels == f.nChannels) {
      const ALenum e = alGetEnumValue(row.name);
      return e == -1 ? 0 : e;
    }
  }
  return 0;
}

// A double-NUL-terminated list of names.
std::vector<std::string> split_list(const ALCchar* list) {
  std::vector<std::string> names;
  for (const ALCchar* p = list; p && *p; p += names.back().size() + 1) names.emplace_back(p);
  return names;
}

bool enumerate_all() { return alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE; }

}  // namespace

namespace engine {

hresult_t create(audio_engine_t** engine) {
  if (!engine) return AUDIO_E_INVALID_CALL;
  if (!s_engine) {
    s_engine = new audio_engine_t;
    s_engine->thread = std::thread(run, s_engine);
    std::atexit(shutdown);
  }
  *engine = s_engine;
  return AUDIO_OK;
}

hresult_t default_output(std::string& name) {
  const ALCchar* s = nullptr;
  if (enumerate_all())
    s = alcGetString(nullptr, ALC_DEFAULT_ALL_DEVICES_SPECIFIER);
  else if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == ALC_TRUE)
    s = alcGetString(nullptr, ALC_DEFAULT_DEVICE_SPECIFIER);
  else
    return AUDIO_E_NO_ENUMERATION;
  if (!s || !*s) return AUDIO_E_DEVICE_NOT_FOUND;
  name = s;
  return AUDIO_OK;
}

hresult_t outputs(std::vector<std::string>& names) {
  names.clear();
  if (enumerate_all())
    names = split_list(alcGetString(nullptr, ALC_ALL_DEVICES_SPECIFIER));
  else if (alcIsExtensionPresent(nullptr, "ALC_ENUMERATION_EXT") == ALC_TRUE)
    names = split_list(alcGetString(nullptr, ALC_DEVICE_SPECIFIER));
  else
    return AUDIO_E_NO_ENUMERATION;
  return AUDIO_OK;
}

hresult_t open_output(audio_engine_t* e, const char* name, output_voice_t** output) {
  if (!e) return AUDIO_E_NO_ENGINE;
  if (!output) return AUDIO_E_INVALID_CALL;
  lock_t lock(e->mutex);
  if (e->output || e->quit) return AUDIO_E_INVALID_CALL;
  ALCdevice* device = alcOpenDevice(name);
  if (!device) return AUDIO_E_DEVICE_NOT_FOUND;
  ALCcontext* context = alcCreateContext(device, nullptr);
  if (!context || alcMakeContextCurrent(context) != ALC_TRUE) {
    if (context) alcDestroyContext(context);
    alcCloseDevice(device);
    return AUDIO_E_BACKEND;
  }
  e->output = new output_voice_t{e, device, context};
  *output = e->output;
  return AUDIO_OK;
}

void close_output(output_voice_t* output) {
  if (!output) return;
  lock_t lock(output->engine->mutex);
  close_locked(output);
}

hresult_t create_source(audio_engine_t* e, source_voice_t** voice, const tWAVEFORMATEX& format,
                        voice_callback_t* callback) {
  if (!e) return AUDIO_E_NO_ENGINE;
  if (!voice || !callback) return AUDIO_E_INVALID_CALL;
  lock_t lock(e->mutex);
  if (!e->output) return AUDIO_E_NO_OUTPUT;
  const ALenum al = al_format(format);
  if (!al) return AUDIO_E_UNSUPPORTED_FORMAT;
  alGetError();
  ALuint source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return AUDIO_E_OUT_OF_VOICES;
  // Heard as it is: at the listener, not placed or attenuated in space.
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
  auto* v = new source_voice_t;
  v->engine = e;
  v->source = source;
  v->format = al;
  v->rate = static_cast<ALsizei>(format.nSamplesPerSec);
  v->frame = format.nBlockAlign;
  v->callback = callback;
  e->voices.push_back(v);
  *voice = v;
  return AUDIO_OK;
}

hresult_t start(source_voice_t* v) {
  if (!v) return AUDIO_E_INVALID_CALL;
  lock_t lock(v->engine->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  v->started = true;
  if (!v->pending.empty() && source_state(v) != AL_PLAYING) alSourcePlay(v->source);
  return AUDIO_OK;
}

hresult_t submit(source_voice_t* v, const audio_buffer_t& buffer) {
  if (!v) return AUDIO_E_INVALID_CALL;
  audio_engine_t* e = v->engine;
  lock_t lock(e->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  if (!buffer.pAudioData || buffer.AudioBytes == 0 || buffer.AudioBytes % v->frame) return AUDIO_E_INVALID_CALL;
  alGetError();
  ALuint b = 0;
  alGenBuffers(1, &b);
  if (alGetError() != AL_NO_ERROR) return AUDIO_E_BACKEND;
  alBufferData(b, v->format, buffer.pAudioData, static_cast<ALsizei>(buffer.AudioBytes), v->rate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &b);
    return AUDIO_E_BACKEND;
  }
  reap(v);
  alSourceQueueBuffers(v->source, 1, &b);
  v->pending.push_back({b, buffer.pContext});
  if (v->started) {
    // The source may have run dry while the buffer went in: then everything
    // but the new buffer has played, and playing must start at the new one.
    if (source_state(v) == AL_STOPPED && v->pending.size() > 1) {
      alSourcei(v->source, AL_BUFFER, 0);
      const pending_t fresh = v->pending.back();
      v->pending.pop_back();
      while (!v->pending.empty()) end_front(v);
      alSourceQueueBuffers(v->source, 1, &fresh.buffer);
      v->pending.push_back(fresh);
    }
    if (source_state(v) != AL_PLAYING) alSourcePlay(v->source);
  }
  lock.unlock();
  e->wake.notify_all();
  return AUDIO_OK;
}

hresult_t stop(source_voice_t* v) {
  if (!v) return AUDIO_E_INVALID_CALL;
  lock_t lock(v->engine->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  v->started = false;
  if (source_state(v) == AL_PLAYING) alSourcePause(v->source);
  return AUDIO_OK;
}

hresult_t flush(source_voice_t* v) {
  if (!v) return AUDIO_E_INVALID_CALL;
  lock_t lock(v->engine->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  alSourceStop(v->source);
  end_all(v);
  return AUDIO_OK;
}

void destroy(source_voice_t* v) {
  if (!v) return;
  audio_engine_t* e = v->engine;
  lock_t lock(e->mutex);
  if (v->source) {
    alSourceStop(v->source);
    alSourcei(v->source, AL_BUFFER, 0);
    for (const pending_t& p : v->pending) alDeleteBuffers(1, &p.buffer);
    alDeleteSources(1, &v->source);
  }
  e->voices.erase(std::remove(e->voices.begin(), e->voices.end(), v), e->voices.end());
  delete v;
}

unsigned queued(source_voice_t* v) {
  if (!v) return 0;
  lock_t lock(v->engine->mutex);
  reap(v);
  return static_cast<unsigned>(v->pending.size());
}

unsigned voice_count(audio_engine_t* e) {
  if (!e) return 0;
  lock_t lock(e->mutex);
  return static_cast<unsigned>(e->voices.size());
}

}  // namespace engine
}  // namespace libwave
