/*
 * Plays a loaded sound through one engine shared by all sounds, with several playbacks of the same
 * sound able to overlap. load turns the file's format into the one the device gets, and play adds
 * an entry to m_queue with its own voice and worker thread. The workers feed their voices through
 * buffer_t::send and mark themselves done. Entries leave from the front of the queue, their worker
 * joined first and their voice destroyed next. m_stop is shared by all playbacks of a sound, while
 * cancel ends a single one.
 */
#include "libwave/xaudio2.h"

#include <chrono>
#include <iostream>
#include <thread>
#include <vector>

#include "libutils/error.h"
#include "libwave/report.h"

namespace libwave {

MyXAudio2* s_pxaudio = nullptr;

wave_t* wave_dispatch(std::size_t device) { return new xaudio2_t(device); }

xaudio2_t::xaudio2_t(std::size_t device) { init(device); }

// Every worker is joined and every voice destroyed before the image goes.
xaudio2_t::~xaudio2_t() { retire_all(); }

// The engine is made once for all sounds, so the device of the first call counts and later calls
// return true without using theirs.
bool xaudio2_t::init(std::size_t device) {
  if (s_pxaudio) return true;
  s_pxaudio = new MyXAudio2;
  s_pxaudio->begin(device);
  return true;
}

bool xaudio2_t::clear() { return true; }

unsigned xaudio2_t::listdevices() { return s_pxaudio ? s_pxaudio->listdevices() : 0; }

bool xaudio2_t::load(const char* filename) {
  if (!s_pxaudio) init(0);
  // Playbacks read the image and the decoder that this load replaces.
  retire_all();
  m_playable = false;
  if (!wave_t::load(filename)) return false;
  const std::uint32_t rate = samples_per_sec();
  if (rate < lowest_rate || rate > highest_rate) {
    libutils::report("%s: sample rate %u Hz is outside %u to %u Hz.", filename, static_cast<unsigned>(rate),
                     static_cast<unsigned>(lowest_rate), static_cast<unsigned>(highest_rate));
    return false;
  }

  m_format = {};
  tWAVEFORMATEX& f = m_format.Format;
  f.nChannels = channels();
  f.nSamplesPerSec = samples_per_sec();
  f.nAvgBytesPerSec = avg_bytes_per_sec();
  f.nBlockAlign = block_align();
  m_format.dwChannelMask = f.nChannels;
  const std::uint16_t bits = bits_per_sample();
  switch (effective_tag()) {
    case WAVE_FORMAT_IEEE_FLOAT:
      if (bits != 16 && bits != 32) {
        libutils::report("not supported format.(id=%x && bits=%u)", static_cast<unsigned>(format_tag()),
                         static_cast<unsigned>(bits));
        return false;
      }
      f.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
      f.wBitsPerSample = bits;
      m_format.Samples = static_cast<std::uint16_t>((f.nBlockAlign / (bits / 8)) / f.nChannels);
      break;
    case WAVE_FORMAT_IMA_ADPCM:
      if (bits != 4) {
        libutils::report("%u: IMA/DVI ADPCM decoder is not supported bits.", static_cast<unsigned>(bits));
        return false;
      }
      // The device gets the decoder's output: interleaved 16-bit frames.
      f.wFormatTag = WAVE_FORMAT_PCM;
      f.wBitsPerSample = static_cast<std::uint16_t>(m_decoder->bits());
      // The rates describe decoded output, not the file: stereo at 44100 Hz gives 176400 bytes a
      // second and 4 bytes a frame.
      f.nAvgBytesPerSec = (16u * (f.nChannels * f.nSamplesPerSec)) / 8u;
      f.cbSize = 0;
      f.nBlockAlign = static_cast<std::uint16_t>(2u * f.nChannels);
      break;
    default:
      f.wFormatTag = effective_tag();
      f.wBitsPerSample = bits;
      m_format.Samples = static_cast<std::uint16_t>((f.nBlockAlign / (bits / 8)) / f.nChannels);
      break;
  }
  m_playable = true;
  return true;
}

bool xaudio2_t::play(bool loop) {
  if (!m_playable || !m_decoder || !s_pxaudio) {
    report("play: no sound loaded.");
    return false;
  }
  retire_finished();
  while (m_queue.size() >= max_playbacks) retire_oldest();
  // The worker and m_latest keep this entry's address, so the container must not move entries
  // while others are added or removed.
  m_queue.emplace_back(this);
  buffer_t& sink = m_queue.back();
  if (!s_pxaudio->source(&sink.m_voice, m_format.Format)) {
    if (sink.m_voice) s_pxaudio->destroysource(&sink.m_voice);
    m_queue.pop_back();
    return false;
  }
  // Placed before the worker feeds it, so that not a sample sounds unplaced.
  if (m_place) engine::place(sink.m_voice, *m_place, m_reference);
  if (m_delay > 0) lead_in(sink, m_delay);
  wave_t::play(loop);
  if (m_thread.create(worker, static_cast<send_t*>(&sink)) != 0) {
    report("play: no worker thread.");
    sink.m_done = true;
    return false;
  }
  // The next play reuses m_thread, so the entry keeps its own handle for finish to join; m_running
  // says that this join is still due.
  sink.m_worker = m_thread;
  sink.m_running = true;
  m_latest = &sink;
  return true;
}

bool xaudio2_t::play_from(const place_t& at, float reference, double delay) {
  m_place = &at;
  m_reference = reference;
  // The cap bounds the silence that lead_in allocates: ten seconds at 48000 Hz and 4 bytes a frame
  // are 1920000 bytes. A delay of zero or less adds none.
  m_delay = delay < 10 ? delay : 10;
  const bool ok = play(false);
  m_place = nullptr;
  m_delay = 0;
  return ok;
}

// A buffer of silence ahead of the sound: it starts to the sample, not at
// the frame that asks for it. The engine copies it at once.
void xaudio2_t::lead_in(buffer_t& sink, double seconds) {
  const tWAVEFORMATEX& f = m_format.Format;
  const std::size_t frames = static_cast<std::size_t>(seconds * f.nSamplesPerSec + 0.5);
  if (frames == 0 || f.nBlockAlign == 0) return;
  const unsigned char silence = f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample == 8 ? 0x80 : 0;
  std::vector<unsigned char> bytes(frames * f.nBlockAlign, silence);
  audio_buffer_t buffer{};
  buffer.AudioBytes = static_cast<std::uint32_t>(bytes.size());
  buffer.pAudioData = bytes.data();
  // Goes straight to the engine, not through sink.send, so m_first stays set and the worker's
  // first buffer is still queued without a wait.
  s_pxaudio->send(&sink.m_voice, buffer);
}

double output_latency() { return engine::output_latency(pXAudio2); }

bool listen_from(const place_t& at, const place_t& forward, const place_t& up) {
  return succeeded(engine::set_listener(pXAudio2, at, forward, up));
}

// Stops the voice of the oldest playback but joins the newest worker first, then the oldest. With
// a single playback both are the same entry, and the second finish returns at once. If the voice
// cannot be stopped, m_stop gets its former value back.
bool xaudio2_t::stop() {
  const bool playing = !m_stop;
  buffer_t* front = m_queue.empty() ? nullptr : &m_queue.front();
  // Raised first, so that a worker woken by the flush below ends.
  m_stop = true;
  if (front && front->m_voice && !s_pxaudio->stop(&front->m_voice)) {
    m_stop = !playing;
    return false;
  }
  bool r = true;
  if (playing && m_latest) r = finish(*m_latest) == nullptr;
  if (r && front) {
    finish(*front);
    pop_front();
  }
  return r;
}

void* xaudio2_t::worker(void* arg) {
  // play passed the entry as a send_t pointer, so the void pointer must go back through that same
  // type before the downcast.
  auto* sink = static_cast<buffer_t*>(static_cast<send_t*>(arg));
  void* result = support(arg);
  sink->m_done = true;
  return result;
}

void* xaudio2_t::finish(buffer_t& sink) {
  if (!sink.m_running) return nullptr;
  sink.cancel();
  // A looping worker may wait for a buffer end that its stopped voice will
  // never give; the wake-ups stand in for it.
  while (!sink.m_done) {
    s_pxaudio->signal();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  void* result = nullptr;
  sink.m_worker.join(&result);
  sink.m_running = false;
  return result;
}

// The queue must not be empty and the front worker must have been joined, since it works on this
// entry and its voice.
void xaudio2_t::pop_front() {
  buffer_t& front = m_queue.front();
  if (front.m_voice) s_pxaudio->destroysource(&front.m_voice);
  if (&front == m_latest) m_latest = nullptr;
  m_queue.pop_front();
}

void xaudio2_t::retire_finished() {
  while (!m_queue.empty()) {
    buffer_t& front = m_queue.front();
    // A worker ends once its last buffer is queued, which may still be sounding. Finished entries
    // behind a busy one wait for a later call.
    if (!front.m_done || (front.m_voice && s_pxaudio->queued(front.m_voice) != 0)) break;
    finish(front);
    // The newest playback is over, so nothing plays and nothing is left to join.
    if (&front == m_latest) m_stop = true;
    pop_front();
  }
}

void xaudio2_t::retire_oldest() {
  buffer_t& front = m_queue.front();
  front.cancel();
  if (front.m_voice) s_pxaudio->stop(&front.m_voice);
  finish(front);
  pop_front();
}

void xaudio2_t::retire_all() {
  m_stop = true;
  // All voices are stopped before the first join, so the workers wind down together instead of one
  // after another.
  for (buffer_t& sink : m_queue)
    if (sink.m_voice) s_pxaudio->stop(&sink.m_voice);
  for (buffer_t& sink : m_queue) finish(sink);
  while (!m_queue.empty()) pop_front();
  m_latest = nullptr;
}

bool xaudio2_t::buffer_t::send(const void* data, std::size_t bytes) {
  audio_buffer_t buffer{};
  buffer.AudioBytes = static_cast<std::uint32_t>(bytes);
  buffer.pAudioData = static_cast<const unsigned char*>(data);
  if (!s_pxaudio->send(&m_voice, buffer)) return false;
  // The first buffer returns at once and later ones wait for a buffer end, so one can play while
  // the next is queued: B is sent behind A, and C only after a wait.
  if (m_first) {
    m_first = false;
    return true;
  }
  for (;;) {
    const unsigned w = s_pxaudio->wait();
    if (w == 0) return true;
    std::cout << w << ": waiting..." << std::endl;
  }
}

}  // namespace libwave
