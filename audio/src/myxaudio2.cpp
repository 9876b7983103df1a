/*
 * Puts a true-or-false interface over the engine for playing sounds, with engine result codes kept
 * in m_hr. Constructing an object creates the shared engine and lists the devices; begin() must
 * then open an output before source() can make voices and send() can feed them. The engine pointer
 * is shared by all objects, while each object closes only the output it opened. Voices made by one
 * object share its callback, whose event wakes wait() when a buffer ends.
 */
#include "libwave/myxaudio2.h"

#include <iostream>
#include <sstream>

#include "libutils/error.h"
#include "libwave/report.h"

namespace libwave {

audio_engine_t* pXAudio2 = nullptr;

namespace {
// A result code as unsigned lower-case hexadecimal without leading zeros.
void put_hex(std::ostream& os, hresult_t hr) { os << std::hex << static_cast<std::uint32_t>(hr) << std::dec; }

std::string hex_line(const char* before, hresult_t hr, const char* after) {
  std::ostringstream line;
  line << before;
  put_hex(line, hr);
  line << after;
  return line.str();
}

// Without an engine or an output every play would fail alike: one line says
// so, and the plays after it stay quiet.
bool sound_is_off(hresult_t hr) { return hr == AUDIO_E_NO_OUTPUT || hr == AUDIO_E_NO_ENGINE; }
// Stays set for the life of the process; the exchange in source() lets exactly one caller, on
// whatever thread, write the line.
std::atomic<bool> s_said_sound_off{false};
}  // namespace

// Runs with the engine's mutex held, on the engine's thread or inside a caller's submit, flush or
// queued call, so it only sets the event and must not call the engine.
void VoiceCallback::OnBufferEnd(void*) {
  if (m_event) m_event->set();
}

MyXAudio2::MyXAudio2() {
  m_callback.m_event = new event_t;
  if (init()) {
    getdevicelist();
  } else {
    libutils::report_line("myxa2: init failed.");
  }
}

MyXAudio2::~MyXAudio2() {
  // The output goes first: closing it reports every pending buffer through the callback, which
  // still needs its event.
  if (m_master) engine::close_output(m_master);
  m_master = nullptr;
  delete m_callback.m_event;
  m_callback.m_event = nullptr;
}

bool MyXAudio2::init() {
  if (pXAudio2) return true;
  m_hr = engine::create(&pXAudio2);
  return succeeded(m_hr);
}

// Entry 0 is the default output and the full list follows, so names[i] sits at index i + 1 and the
// default usually appears twice. Two outputs give a count of 3.
std::size_t MyXAudio2::getdevicelist() {
  m_devices.clear();
  std::vector<std::string> names;
  hresult_t hr = engine::outputs(names);
  m_hr = hr;
  if (!succeeded(hr)) {
    libutils::report_line(hex_line("", hr, ": output enumeration failed."));
    return 0;
  }
  if (names.empty()) return 0;
  std::string fallback;
  hr = engine::default_output(fallback);
  m_hr = hr;
  if (!succeeded(hr)) {
    libutils::report_line(hex_line("", hr, ": default output failed."));
    return 0;
  }
  m_devices.push_back(fallback);
  m_devices.insert(m_devices.end(), names.begin(), names.end());
  return names.size() + 1;
}

unsigned MyXAudio2::listdevices() {
  for (std::size_t i = 0; i < m_devices.size(); ++i)
    std::cout << "dev: " << i << ": " << m_devices[i] << std::endl;
  return static_cast<unsigned>(m_devices.size());
}

bool MyXAudio2::master() {
  // One output at a time: an earlier one of this object is closed first.
  if (m_master) engine::close_output(m_master);
  m_master = nullptr;
  m_hr = engine::open_output(pXAudio2, nullptr, &m_master);
  return succeeded(m_hr);
}

// The earlier output is closed even when n is out of range, and closing silences its voices for
// good.
bool MyXAudio2::master(std::size_t n) {
  if (m_master) engine::close_output(m_master);
  m_master = nullptr;
  if (n >= m_devices.size()) return false;
  m_hr = engine::open_output(pXAudio2, m_devices[n].c_str(), &m_master);
  return succeeded(m_hr);
}

bool MyXAudio2::begin(std::size_t n) {
  const bool ok = n != 0 ? master(n) : master();
  if (!ok) {
    libutils::report_line("myxa2: master voice failed.");
  }
  return ok;
}

// The voice is started while still empty, so the first send() is heard without a further call.
bool MyXAudio2::source(source_voice_t** voice, const tWAVEFORMATEX& format) {
  if (!voice) return false;
  const hresult_t hr = engine::create_source(pXAudio2, voice, format, &m_callback);
  m_hr = hr;
  if (!succeeded(hr)) {
    if (!sound_is_off(hr))
      report(hex_line("hr: 0x", hr, ""));
    else if (!s_said_sound_off.exchange(true))
      report("sound is off: no output device, the show plays without sound.");
    return false;
  }
  m_hr = engine::start(*voice);
  return succeeded(m_hr);
}

bool MyXAudio2::send(source_voice_t** voice, audio_buffer_t& buffer) {
  const hresult_t hr = voice ? engine::submit(*voice, buffer) : AUDIO_E_INVALID_CALL;
  m_hr = hr;
  if (succeeded(hr)) return true;
  report(hex_line("0x", hr, ": send() failed."));
  return false;
}

unsigned MyXAudio2::wait() { return m_callback.m_event->wait(); }

// Pausing clears the started flag, then the flush reports the dropped buffers, which sets the
// event for anyone in wait(). The voice itself remains usable.
bool MyXAudio2::stop(source_voice_t** voice) {
  if (!voice) return false;
  m_hr = engine::stop(*voice);
  if (!succeeded(m_hr)) return false;
  m_hr = engine::flush(*voice);
  return true;
}

// Buffers still pending are dropped without setting the event. Clearing the caller's pointer makes
// a second call harmless.
void MyXAudio2::destroysource(source_voice_t** voice) {
  if (!voice) return;
  engine::destroy(*voice);
  *voice = nullptr;
}

bool MyXAudio2::soundstop(source_voice_t** voice) {
  const bool ok = stop(voice);
  if (ok) destroysource(voice);
  return ok;
}

unsigned MyXAudio2::queued(source_voice_t* voice) const { return engine::queued(voice); }

unsigned MyXAudio2::voices() const { return engine::voice_count(pXAudio2); }

// Sets the event by hand, so a thread in wait() can be woken though no buffer has ended.
void MyXAudio2::signal() { m_callback.OnBufferEnd(nullptr); }

}  // namespace libwave
