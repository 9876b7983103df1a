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
#include "quiet_backends.h"

namespace libwave {

namespace {
// One buffer in a source's queue, with the caller's context that goes back through OnBufferEnd
// when the buffer is over.
struct pending_t {
  ALuint buffer;
  void* context;
};
}  // namespace

// A voice whose buffers the engine thread takes back by itself. The pending list mirrors the
// OpenAL queue, oldest first, so the buffer that OpenAL unqueues next is the one at the front of
// the list.
struct source_voice_t {
  audio_engine_t* engine = nullptr;
  ALuint source = 0;  // 0 once the output has been closed under the voice
  ALenum format = 0;
  ALsizei rate = 0;
  unsigned frame = 0;
  voice_callback_t* callback = nullptr;
  // What the caller asked for, not what the source is doing: a started voice with an empty queue
  // is silent, and submit() sets it playing when data arrives.
  bool started = false;
  std::deque<pending_t> pending;
};

// A stereo float stream. It isn't in the engine's voice list, so the engine thread leaves it alone
// and its owner must call reclaim() to get finished buffers back. The queued and frames lists grow
// and shrink together, one length for each buffer.
struct stream_voice_t {
  audio_engine_t* engine = nullptr;
  ALuint source = 0;
  ALsizei rate = 0;
  ALenum format = 0;
  std::deque<ALuint> queued;       // buffers in the source's queue, oldest first
  std::deque<std::size_t> frames;  // their lengths
  std::vector<ALuint> spare;       // buffers ready to be filled again
};

struct output_voice_t {
  audio_engine_t* engine = nullptr;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
};

// The mutex guards the voice list, the output, the quit flag and the state of both kinds of voice.
// It isn't recursive and is held while callbacks run, so a callback that calls back into the
// engine would deadlock.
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

// Pops the entry before the callback runs. The buffer must already be off the source, because
// OpenAL refuses to delete one that is still queued.
void end_front(source_voice_t* v) {
  const pending_t p = v->pending.front();
  v->pending.pop_front();
  alDeleteBuffers(1, &p.buffer);
  v->callback->OnBufferEnd(p.context);
}

// Every queued buffer is over: detach them all from the stopped source.
void end_all(source_voice_t* v) {
  // Setting buffer 0 empties the whole queue in one call, which OpenAL allows only when the source
  // is neither playing nor paused.
  if (v->source) alSourcei(v->source, AL_BUFFER, 0);
  while (!v->pending.empty()) end_front(v);
}

void end_processed(source_voice_t* v) {
  ALint processed = 0;
  alGetSourcei(v->source, AL_BUFFERS_PROCESSED, &processed);
  // Unqueues one buffer at a time so that each matches the front of the pending list: with 3
  // pending and 2 processed, the two oldest are reported and the third stays.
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
  // In the initial state nothing has been played yet, so buffers queued ahead of start() are left
  // in place.
  if (state == AL_STOPPED)
    end_all(v);
  else if (state != AL_INITIAL)
    end_processed(v);
}

// Body of the engine thread. It holds the mutex except while waiting, so the voice list can't
// change during a pass.
void run(audio_engine_t* e) {
  lock_t lock(e->mutex);
  while (!e->quit) {
    bool busy = false;
    for (source_voice_t* v : e->voices) {
      reap(v);
      busy = busy || !v->pending.empty();
    }
    // Polling goes on while a voice has buffers pending, even if it is paused. With none pending
    // the thread sleeps until submit() or shutdown() notifies it; both change the state under the
    // mutex first, so no wake-up is lost.
    if (busy)
      e->wake.wait_for(lock, poll_period);
    else
      e->wake.wait(lock);
  }
}

// Silences the voice for good and drops its buffers, each reported as ended.
void release_source(source_voice_t* v) {
  // The source goes to 0 below, so a second call does nothing, and later calls on the voice can
  // tell that its output is gone.
  if (!v->source) return;
  alSourceStop(v->source);
  end_all(v);
  alDeleteSources(1, &v->source);
  v->source = 0;
}

// The caller must hold the engine's mutex. Sources are released first, while the context is still
// current, then the context goes before its device. The voice structs stay in the list until their
// owners destroy them, but the output struct is freed here.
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
    // The lock must end with this block: the thread needs the mutex to leave its wait and see
    // quit, so joining while holding it would hang.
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

// Layouts of 3 or 5 channels have no row and are therefore unsupported. Formats are kept as names
// because the multichannel and float ones are extensions whose values are looked up at run time.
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
  // The rate is later cast to the signed ALsizei, so it must fit in 31 bits.
  if (f.nSamplesPerSec == 0 || f.nSamplesPerSec > 0x7fffffffu) return 0;
  // A frame must be exactly its samples: 16-bit stereo needs 2 * (16 / 8) = 4 bytes. The remainder
  // test refuses widths such as 12 bits, which the division would round down to one byte.
  if (f.nBlockAlign != f.nChannels * (f.wBitsPerSample / 8u) || f.wBitsPerSample % 8) return 0;
  for (const format_row_t& row : s_formats) {
    if (row.tag == f.wFormatTag && row.bits == f.wBitsPerSample && row.channels == f.nChannels) {
      // An unknown name may come back as 0 or as -1; both become 0, the one failure value callers
      // test for.
      const ALenum e = alGetEnumValue(row.name);
      return e == -1 ? 0 : e;
    }
  }
  return 0;
}

// A double-NUL-terminated list of names.
std::vector<std::string> split_list(const ALCchar* list) {
  std::vector<std::string> names;
  // For "A", NUL, "BC", NUL, NUL the pointer moves on by 2, then by 3, and stops at the final NUL.
  // A null list gives no names.
  for (const ALCchar* p = list; p && *p; p += names.back().size() + 1) names.emplace_back(p);
  return names;
}

bool enumerate_all() { return alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT") == ALC_TRUE; }

// A new source heard as it is: at the listener, not placed or attenuated in
// space. False when OpenAL has no source left.
bool new_listener_source(ALuint& source) {
  // Clears any older error, so that the check below speaks for alGenSources alone.
  alGetError();
  source = 0;
  alGenSources(1, &source);
  if (alGetError() != AL_NO_ERROR) return false;
  alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
  alSourcef(source, AL_ROLLOFF_FACTOR, 0.f);
  return true;
}

}  // namespace

namespace engine {

hresult_t create(audio_engine_t** engine) {
  if (!engine) return AUDIO_E_INVALID_CALL;
  // There is one engine for the process: the first call builds it and its thread, later calls hand
  // out the same pointer.
  if (!s_engine) {
    libwave::quiet_backend_logs();
    s_engine = new audio_engine_t;
    s_engine->thread = std::thread(run, s_engine);
    std::atexit(shutdown);
  }
  *engine = s_engine;
  return AUDIO_OK;
}

// Leaves name untouched on failure. It prefers the same extension as outputs(), so both take their
// names from the same kind of list.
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

// A null name opens the default device. Only one output can be open at a time, and none can be
// opened once shutdown() has set quit.
hresult_t open_output(audio_engine_t* e, const char* name, output_voice_t** output) {
  if (!e) return AUDIO_E_NO_ENGINE;
  if (!output) return AUDIO_E_INVALID_CALL;
  lock_t lock(e->mutex);
  if (e->output || e->quit) return AUDIO_E_INVALID_CALL;
  ALCdevice* device = alcOpenDevice(name);
  if (!device) return AUDIO_E_DEVICE_NOT_FOUND;
  ALCcontext* context = alcCreateContext(device, nullptr);
  // Covers two failures: no context at all, or one that can't be made current, which has to be
  // destroyed before the device is closed.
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

// Needs an open output. The callback is kept as a pointer and must outlive the voice. The new
// voice isn't started, so submitted buffers wait for start().
hresult_t create_source(audio_engine_t* e, source_voice_t** voice, const tWAVEFORMATEX& format,
                        voice_callback_t* callback) {
  if (!e) return AUDIO_E_NO_ENGINE;
  if (!voice || !callback) return AUDIO_E_INVALID_CALL;
  lock_t lock(e->mutex);
  if (!e->output) return AUDIO_E_NO_OUTPUT;
  const ALenum al = al_format(format);
  if (!al) return AUDIO_E_UNSUPPORTED_FORMAT;
  ALuint source = 0;
  if (!new_listener_source(source)) return AUDIO_E_OUT_OF_VOICES;
  auto* v = new source_voice_t;
  v->engine = e;
  v->source = source;
  v->format = al;
  v->rate = static_cast<ALsizei>(format.nSamplesPerSec);
  v->frame = format.nBlockAlign;
  v->callback = callback;
  // Added only when all fields are set, and under the mutex, so the engine thread never sees a
  // half-built voice.
  e->voices.push_back(v);
  *voice = v;
  return AUDIO_OK;
}

hresult_t start(source_voice_t* v) {
  if (!v) return AUDIO_E_INVALID_CALL;
  lock_t lock(v->engine->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  v->started = true;
  // The state check matters because alSourcePlay on a playing source starts it again from the
  // first queued buffer. A paused source resumes where it stood.
  if (!v->pending.empty() && source_state(v) != AL_PLAYING) alSourcePlay(v->source);
  return AUDIO_OK;
}

// Copies the data into a new OpenAL buffer and queues it, so the caller may reuse its memory after
// the return. Finished buffers are reaped on the way, so the callback can run on the caller's
// thread.
hresult_t submit(source_voice_t* v, const audio_buffer_t& buffer) {
  if (!v) return AUDIO_E_INVALID_CALL;
  audio_engine_t* e = v->engine;
  lock_t lock(e->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  // Only whole frames are accepted: with 4-byte frames, 4096 bytes pass and 4098 don't. The frame
  // size can't be 0, since al_format() accepts only formats with at least one channel and 8 bits.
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
  // Must come before the new buffer is queued: on a stopped source reap() ends everything pending,
  // and would take the new buffer with it.
  reap(v);
  alSourceQueueBuffers(v->source, 1, &b);
  v->pending.push_back({b, buffer.pContext});
  if (v->started) {
    // The source may have run dry while the buffer went in: then everything
    // but the new buffer has played, and playing must start at the new one.
    if (source_state(v) == AL_STOPPED && v->pending.size() > 1) {
      // A stopped source plays its queue from the beginning, so old buffers left in it would be
      // heard twice. With A, B and the new one pending, all three are detached, A and B are
      // reported as ended, and the new one is queued again alone.
      alSourcei(v->source, AL_BUFFER, 0);
      const pending_t fresh = v->pending.back();
      v->pending.pop_back();
      while (!v->pending.empty()) end_front(v);
      alSourceQueueBuffers(v->source, 1, &fresh.buffer);
      v->pending.push_back(fresh);
    }
    if (source_state(v) != AL_PLAYING) alSourcePlay(v->source);
  }
  // Unlocked before notifying, so that the woken thread doesn't run straight into a held mutex.
  lock.unlock();
  e->wake.notify_all();
  return AUDIO_OK;
}

// Pauses instead of stopping, so the queue and the position within it survive for the next
// start().
hresult_t stop(source_voice_t* v) {
  if (!v) return AUDIO_E_INVALID_CALL;
  lock_t lock(v->engine->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  v->started = false;
  if (source_state(v) == AL_PLAYING) alSourcePause(v->source);
  return AUDIO_OK;
}

// Drops everything queued and reports each buffer as ended. The started flag stays as it was, so
// on a started voice the next submit() plays at once.
hresult_t flush(source_voice_t* v) {
  if (!v) return AUDIO_E_INVALID_CALL;
  lock_t lock(v->engine->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  alSourceStop(v->source);
  end_all(v);
  return AUDIO_OK;
}

// Unlike flush(), this drops pending buffers without calling the callback. The voice leaves the
// list under the mutex before it is freed, so the engine thread can't reach it afterwards.
void destroy(source_voice_t* v) {
  if (!v) return;
  audio_engine_t* e = v->engine;
  lock_t lock(e->mutex);
  if (v->source) {
    alSourceStop(v->source);
    // Buffers must be detached before they are deleted.
    alSourcei(v->source, AL_BUFFER, 0);
    for (const pending_t& p : v->pending) alDeleteBuffers(1, &p.buffer);
    alDeleteSources(1, &v->source);
  }
  e->voices.erase(std::remove(e->voices.begin(), e->voices.end(), v), e->voices.end());
  delete v;
}

// Reaps first, so buffers that finished since the last poll aren't counted. Their callbacks then
// run on the calling thread.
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

// The device's latency in seconds, or 0 when there is no output or OpenAL can't tell. It arrives
// in nanoseconds: 20000000 becomes 0.02.
double output_latency(audio_engine_t* e) {
  if (!e) return 0;
  lock_t lock(e->mutex);
  if (!e->output || !alcIsExtensionPresent(e->output->device, "ALC_SOFT_device_clock")) return 0;
  using get_t = void(ALC_APIENTRY*)(ALCdevice*, ALCenum, ALCsizei, ALCint64SOFT*);
  const auto get = reinterpret_cast<get_t>(alcGetProcAddress(e->output->device, "alcGetInteger64vSOFT"));
  if (!get) return 0;
  ALCint64SOFT ns = 0;
  get(e->output->device, ALC_DEVICE_LATENCY_SOFT, 1, &ns);
  return static_cast<double>(ns) / 1e9;
}

// Heard only on voices that place() has put into space; the others sit at the listener wherever it
// goes. Forward comes first in the orientation array, then up.
hresult_t set_listener(audio_engine_t* e, const place_t& at, const place_t& forward, const place_t& up) {
  if (!e) return AUDIO_E_NO_ENGINE;
  lock_t lock(e->mutex);
  if (!e->output) return AUDIO_E_NO_OUTPUT;
  alListener3f(AL_POSITION, at.x, at.y, at.z);
  const ALfloat orientation[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, orientation);
  return AUDIO_OK;
}

// Undoes the settings of new_listener_source(). Under OpenAL's default distance model, with a
// rolloff of 1, the gain beyond the reference distance is reference / distance: with reference 2,
// a source 4 away plays at half gain.
hresult_t place(source_voice_t* v, const place_t& at, float reference) {
  if (!v) return AUDIO_E_INVALID_CALL;
  lock_t lock(v->engine->mutex);
  if (!v->source) return AUDIO_E_NO_OUTPUT;
  alSourcei(v->source, AL_SOURCE_RELATIVE, AL_FALSE);
  alSource3f(v->source, AL_POSITION, at.x, at.y, at.z);
  alSourcef(v->source, AL_REFERENCE_DISTANCE, reference);
  alSourcef(v->source, AL_ROLLOFF_FACTOR, 1.f);
  // By default OpenAL Soft places only mono buffers in space; this includes stereo and wider ones.
  if (alIsExtensionPresent("AL_SOFT_source_spatialize")) alSourcei(v->source, AL_SOURCE_SPATIALIZE_SOFT, AL_TRUE);
  return AUDIO_OK;
}

hresult_t create_stream(audio_engine_t* e, stream_voice_t** stream, unsigned rate) {
  if (!e) return AUDIO_E_NO_ENGINE;
  // A zero rate is refused here because stream_clock() divides by it.
  if (!stream || rate == 0) return AUDIO_E_INVALID_CALL;
  lock_t lock(e->mutex);
  if (!e->output) return AUDIO_E_NO_OUTPUT;
  const ALenum format = alGetEnumValue("AL_FORMAT_STEREO_FLOAT32");
  if (format == 0 || format == -1) return AUDIO_E_UNSUPPORTED_FORMAT;
  ALuint source = 0;
  if (!new_listener_source(source)) return AUDIO_E_OUT_OF_VOICES;
  *stream = new stream_voice_t{e, source, static_cast<ALsizei>(rate), format, {}, {}, {}};
  return AUDIO_OK;
}

void destroy_stream(stream_voice_t* st) {
  if (!st) return;
  lock_t lock(st->engine->mutex);
  // Without an output there is no current context for these calls, and only the struct is left to
  // free.
  if (st->engine->output) {
    alSourceStop(st->source);
    alSourcei(st->source, AL_BUFFER, 0);
    for (ALuint b : st->queued) alDeleteBuffers(1, &b);
    for (ALuint b : st->spare) alDeleteBuffers(1, &b);
    alDeleteSources(1, &st->source);
  }
  delete st;
}

// Moves played buffers to the spare list and returns how many frames they held. The caller has to
// add these to its own time base, because the source's offset counts from the oldest buffer still
// queued: after two buffers of 4096 frames go, the offset falls by 8192 frames.
std::uint64_t reclaim(stream_voice_t* st) {
  if (!st) return 0;
  lock_t lock(st->engine->mutex);
  if (!st->engine->output) return 0;
  ALint processed = 0;
  alGetSourcei(st->source, AL_BUFFERS_PROCESSED, &processed);
  std::uint64_t frames = 0;
  for (ALint i = 0; i < processed && !st->queued.empty(); ++i) {
    ALuint b = 0;
    alSourceUnqueueBuffers(st->source, 1, &b);
    st->spare.push_back(st->queued.front());
    st->queued.pop_front();
    frames += st->frames.front();
    st->frames.pop_front();
  }
  return frames;
}

// The count is in stereo frames, so 4096 frames take 4096 * 2 * 4 = 32768 bytes. The samples are
// copied. Feeding doesn't start the source; play_stream() does.
hresult_t feed(stream_voice_t* st, const float* frames, std::size_t count) {
  if (!st || !frames || count == 0) return AUDIO_E_INVALID_CALL;
  lock_t lock(st->engine->mutex);
  if (!st->engine->output) return AUDIO_E_NO_OUTPUT;
  alGetError();
  ALuint b = 0;
  if (!st->spare.empty()) {
    b = st->spare.back();
    st->spare.pop_back();
  } else {
    alGenBuffers(1, &b);
    if (alGetError() != AL_NO_ERROR) return AUDIO_E_BACKEND;
  }
  alBufferData(b, st->format, frames, static_cast<ALsizei>(count * 2 * sizeof(float)), st->rate);
  if (alGetError() != AL_NO_ERROR) {
    // The buffer itself is still good, so it is kept for the next feed() instead of being lost.
    st->spare.push_back(b);
    return AUDIO_E_BACKEND;
  }
  alSourceQueueBuffers(st->source, 1, &b);
  st->queued.push_back(b);
  st->frames.push_back(count);
  return AUDIO_OK;
}

// Counts buffers not yet reclaimed, including those already played, so call reclaim() first to
// learn how much is really waiting.
unsigned fed(stream_voice_t* st) {
  if (!st) return 0;
  lock_t lock(st->engine->mutex);
  return static_cast<unsigned>(st->queued.size());
}

hresult_t play_stream(stream_voice_t* st) {
  if (!st) return AUDIO_E_INVALID_CALL;
  lock_t lock(st->engine->mutex);
  if (!st->engine->output) return AUDIO_E_NO_OUTPUT;
  ALint state = AL_STOPPED;
  alGetSourcei(st->source, AL_SOURCE_STATE, &state);
  // May be called over and over: it leaves a playing source alone, and sets one that ran dry going
  // again once there is something queued.
  if (state != AL_PLAYING && !st->queued.empty()) alSourcePlay(st->source);
  return AUDIO_OK;
}

hresult_t pause_stream(stream_voice_t* st) {
  if (!st) return AUDIO_E_INVALID_CALL;
  lock_t lock(st->engine->mutex);
  if (!st->engine->output) return AUDIO_E_NO_OUTPUT;
  ALint state = AL_STOPPED;
  alGetSourcei(st->source, AL_SOURCE_STATE, &state);
  if (state == AL_PLAYING) alSourcePause(st->source);
  return AUDIO_OK;
}

hresult_t rewind_stream(stream_voice_t* st) {
  if (!st) return AUDIO_E_INVALID_CALL;
  lock_t lock(st->engine->mutex);
  if (!st->engine->output) return AUDIO_E_NO_OUTPUT;
  alSourceStop(st->source);
  alSourcei(st->source, AL_BUFFER, 0);
  for (ALuint b : st->queued) st->spare.push_back(b);
  st->queued.clear();
  st->frames.clear();
  // Returns the source to its initial state. In the stopped state OpenAL counts all queued buffers
  // as processed, so data fed before the next play would be reclaimed unheard.
  alSourceRewind(st->source);
  return AUDIO_OK;
}

hresult_t set_stream_gain(stream_voice_t* st, float gain) {
  if (!st) return AUDIO_E_INVALID_CALL;
  lock_t lock(st->engine->mutex);
  if (!st->engine->output) return AUDIO_E_NO_OUTPUT;
  alSourcef(st->source, AL_GAIN, gain);
  return AUDIO_OK;
}

// Gives the position in seconds from the start of the oldest buffer not yet reclaimed; a caller
// adds the time of what it has reclaimed already.
hresult_t stream_clock(stream_voice_t* st, stream_clock_t& clock) {
  if (!st) return AUDIO_E_INVALID_CALL;
  lock_t lock(st->engine->mutex);
  if (!st->engine->output) return AUDIO_E_NO_OUTPUT;
  ALint state = AL_STOPPED;
  alGetSourcei(st->source, AL_SOURCE_STATE, &state);
  clock = {};
  clock.playing = state == AL_PLAYING;
  using get_t = void(AL_APIENTRY*)(ALuint, ALenum, ALdouble*);
  static const auto get = alIsExtensionPresent("AL_SOFT_source_latency")
                              ? reinterpret_cast<get_t>(alGetProcAddress("alGetSourcedvSOFT"))
                              : nullptr;
  // The extension reads offset and latency in one call, so the two belong to the same moment.
  // Without it only the offset is known.
  if (get) {
    ALdouble v[2] = {0, 0};
    get(st->source, AL_SEC_OFFSET_LATENCY_SOFT, v);
    clock.offset = v[0];
    clock.latency = v[1];
  } else {
    ALfloat offset = 0;
    alGetSourcef(st->source, AL_SEC_OFFSET, &offset);
    clock.offset = offset;
  }
  // A stream that ran dry has played everything queued.
  if (state == AL_STOPPED) {
    // A stopped source reports offset 0, which would make the clock jump back. The sum of the
    // queued lengths stands in: two buffers of 4096 frames at 48000 Hz give 8192 / 48000, about
    // 0.171 s. Once they are reclaimed the same amount moves into the caller's base.
    std::size_t all = 0;
    for (std::size_t f : st->frames) all += f;
    clock.offset = static_cast<double>(all) / st->rate;
  }
  return AUDIO_OK;
}

}  // namespace engine
}  // namespace libwave
