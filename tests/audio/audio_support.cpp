/*
 * Gives the audio tests a folder per process, WAVE files built in memory, a reader for captured
 * sound and a way to run a scenario in a child process. A static initialiser points OpenAL at the
 * wave backend, so what a test plays lands in the capture file. A test writes a file, plays it,
 * calls close_output so that the capture is complete, then measures it with read_capture and rms.
 * Children started by run_child skip that initialiser and use the configuration named in the
 * environment they are handed.
 */
#include "audio_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "libwave/xaudio2.h"
#include "openal_backend.h"

extern char** environ;

namespace fs = std::filesystem;

namespace audio_test {

namespace {

// HOKUVA_KEEP_AUDIO keeps the files whatever its value, even an empty one. The error_code overload
// reports a failed removal without throwing during exit.
void remove_folder() {
  std::error_code ec;
  if (!std::getenv("HOKUVA_KEEP_AUDIO")) fs::remove_all(folder(), ec);
}

// Before any test runs: this process plays through the wave backend. A child
// scenario brings its own configuration.
const bool s_configured = [] {
  if (std::getenv("HOKUVA_AUDIO_CHILD")) return false;
  // Builds the static path before remove_folder is registered. Exit undoes these in reverse order,
  // so the string still exists when the handler reads it.
  folder();
  std::atexit(remove_folder);
  return point_openal_at(folder(), capture_path());
}();

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::uint32_t get32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  // Goes from the highest byte down: 44 ac 00 00 gives 0xac44, which is 44100. Without the cast,
  // bytes from 0x80 up would be sign-extended into the bits above.
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::uint16_t get16(const std::string& b, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

struct parsed_t {
  unsigned tag = 0, channels = 0, rate = 0, bits = 0;
  std::string data;
};

// Walks the chunks and stops at "data", so a format chunk counts only if it comes earlier. Input
// without the RIFF/WAVE header gives all zeros, which read_capture turns into an empty capture.
parsed_t parse(const std::string& b) {
  parsed_t p;
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) return p;
  for (std::size_t pos = 12; pos + 8 <= b.size();) {
    const std::string id = b.substr(pos, 4);
    std::uint64_t size = get32(b, pos + 4);
    const std::size_t body = pos + 8;
    if (id == "data") {
      // A size never written (the device still open) runs to the end.
      if (size == 0 || body + size > b.size()) size = b.size() - body;
      p.data = b.substr(body, size);
      break;
    }
    if (id == "fmt " && body + 16 <= b.size()) {
      p.tag = get16(b, body);
      p.channels = get16(b, body + 2);
      p.rate = get32(b, body + 4);
      p.bits = get16(b, body + 14);
      // 0xfffe marks the extensible format; the actual tag is the start of the subformat GUID, 24
      // bytes into the body.
      if (p.tag == 0xfffe && size >= 26) p.tag = get16(b, body + 24);
    }
    // Chunks are padded to an even length: a 5-byte body moves pos on by 6.
    pos = body + size + (size & 1);
  }
  return p;
}

}  // namespace

const std::string& folder() {
  static const std::string f = [] {
    const fs::path p = fs::current_path() / ("audio-" + std::to_string(getpid()));
    fs::create_directories(p);
    return p.string();
  }();
  return f;
}

const std::string& capture_path() {
  static const std::string c = folder() + "/capture.wav";
  return c;
}

void close_output() {
  // Deleting null does nothing, so a second call in a row has no effect.
  delete libwave::s_pxaudio;
  libwave::s_pxaudio = nullptr;
}

std::string le16(std::uint16_t v) { return {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)}; }

std::string le32(std::uint32_t v) { return le16(static_cast<std::uint16_t>(v)) + le16(static_cast<std::uint16_t>(v >> 16)); }

std::string chunk(const std::string& id, const std::string& body) { return id + le32(static_cast<std::uint32_t>(body.size())) + body; }

std::string fmt_fields(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avg,
                       std::uint16_t align, std::uint16_t bits) {
  return le16(tag) + le16(channels) + le32(rate) + le32(avg) + le16(align) + le16(bits);
}

std::string riff(const std::vector<std::string>& chunks) {
  std::string body = "WAVE";
  for (const std::string& c : chunks) body += c;
  // The size leaves out "RIFF" and itself: with 64 data bytes, pcm_file gets 4 + 24 + 72 = 100
  // here for a file of 108 bytes.
  return "RIFF" + le32(static_cast<std::uint32_t>(body.size())) + body;
}

std::string pcm_file(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::string& data) {
  // Bytes per frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4.
  const std::uint16_t align = static_cast<std::uint16_t>(channels * bits / 8);
  return riff({chunk("fmt ", fmt_fields(1, channels, rate, rate * align, align, bits)), chunk("data", data)});
}

std::string write_file(const std::string& name, const std::string& bytes) {
  const std::string path = folder() + "/" + name;
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

capture_t read_capture(const std::string& path) {
  const parsed_t p = parse(slurp(path));
  capture_t c;
  // A file that is absent or has no usable format yields rate 0 and no samples, not an error.
  if (!p.channels || !p.bits) return c;
  c.rate = p.rate;
  c.channels = p.channels;
  const std::size_t width = p.bits / 8;
  const std::size_t frames = p.data.size() / (width * p.channels);
  c.mono.resize(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    double sum = 0;
    for (std::size_t ch = 0; ch < p.channels; ++ch) {
      // Samples are interleaved, so channel ch of frame f lies f * channels + ch samples in. Each
      // is scaled by its width: 8-bit is unsigned around 128, so 192 becomes 0.5, and a 16-bit
      // -16384 becomes -0.5. memcpy avoids reading through a misaligned pointer.
      const char* s = p.data.data() + (f * p.channels + ch) * width;
      double v = 0;
      if (p.tag == 3 && width == 4) {
        float x;
        std::memcpy(&x, s, 4);
        v = x;
      } else if (width == 1) {
        v = (static_cast<unsigned char>(*s) - 128) / 128.0;
      } else if (width == 2) {
        std::int16_t x;
        std::memcpy(&x, s, 2);
        v = x / 32768.0;
      } else if (width == 4) {
        std::int32_t x;
        std::memcpy(&x, s, 4);
        v = x / 2147483648.0;
      }
      sum += v;
    }
    c.mono[f] = static_cast<float>(sum / p.channels);
  }
  return c;
}

double rms(const capture_t& c, double from, double to) {
  // At 8000 Hz, 0.5 to 1 second covers samples 4000 to 7999. An end beyond the capture is clipped,
  // and an empty range returns 0 instead of dividing by zero.
  const std::size_t a = static_cast<std::size_t>(std::max(0.0, from) * c.rate);
  const std::size_t b = std::min(c.mono.size(), static_cast<std::size_t>(to * c.rate));
  if (b <= a) return 0;
  double sum = 0;
  for (std::size_t i = a; i < b; ++i) sum += double(c.mono[i]) * c.mono[i];
  return std::sqrt(sum / double(b - a));
}

std::vector<short> read_pcm16(const std::string& path) {
  const parsed_t p = parse(slurp(path));
  // Other sample widths give an empty vector; an odd last byte is dropped.
  std::vector<short> out(p.bits == 16 ? p.data.size() / 2 : 0);
  if (!out.empty()) std::memcpy(out.data(), p.data.data(), out.size() * 2);
  return out;
}

child_result_t run_child(const std::string& scenario, const std::string& conf_text) {
  static int n = 0;
  const std::string base = folder() + "/child-" + std::to_string(++n);
  const std::string conf = base + ".conf", out = base + ".out", err = base + ".err";
  std::ofstream(conf) << conf_text;
  std::vector<std::string> env_text =
      test_support::environment_with_openal_conf(conf, {"HOKUVA_AUDIO_CHILD=" + scenario});
  std::vector<char*> env;
  // These pointers lead into env_text, which must stay unchanged until the spawn has returned.
  for (std::string& s : env_text) env.push_back(s.data());
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Files rather than pipes: a child that prints a lot cannot block on a full pipe while the
  // parent sits in waitpid.
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::string self = fs::read_symlink("/proc/self/exe").string();
  char* argv[] = {self.data(), nullptr};
  pid_t pid = -1;
  child_result_t r;
  if (posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, env.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 stands for a child ended by a signal, and is also what remains when the spawn fails.
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  posix_spawn_file_actions_destroy(&actions);
  r.out = slurp(out);
  r.err = slurp(err);
  return r;
}

unsigned thread_count() {
  unsigned n = 0;
  for (const auto& e : fs::directory_iterator("/proc/self/task")) {
    (void)e;
    ++n;
  }
  return n;
}

}  // namespace audio_test
