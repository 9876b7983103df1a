// Fixtures for the audio tests: WAVE images built byte by byte, files in a
// folder of the test process, the capture of OpenAL Soft's wave backend, and
// scenarios run in a fresh process with an OpenAL configuration of their own.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace audio_test {

// The folder of this test process (below the working directory).
const std::string& folder();
// The capture file of this process: every test process plays through the
// wave backend into it.
const std::string& capture_path();
// Ends every playback's output: closes the device so the capture is complete.
void close_output();

// Little-endian bytes.
std::string le16(std::uint16_t v);
std::string le32(std::uint32_t v);
std::string chunk(const std::string& id, const std::string& body);
// The 16 bytes of a format chunk body up to bits per sample.
std::string fmt_fields(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint32_t avg,
                       std::uint16_t align, std::uint16_t bits);
// "RIFF", size, "WAVE", then the chunks as given.
std::string riff(const std::vector<std::string>& chunks);
// A canonical PCM file with these samples.
std::string pcm_file(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, const std::string& data);
// Writes the bytes into folder()/name; returns the path.
std::string write_file(const std::string& name, const std::string& bytes);

struct capture_t {
  unsigned rate = 0;
  unsigned channels = 0;
  std::vector<float> mono;  // channels averaged, -1 to 1
};
// A wave file as written by the wave backend (PCM 8/16/32-bit or float).
capture_t read_capture(const std::string& path);
// Root mean square of mono over [from, to) seconds.
double rms(const capture_t& c, double from, double to);

// 16-bit PCM samples of a file decoded by sox, interleaved.
std::vector<short> read_pcm16(const std::string& path);

struct child_result_t {
  int status = -1;
  std::string err;
  std::string out;
};
// Runs a scenario (child_scenarios.cpp) in a new process of this test
// binary, with OpenAL Soft configured by conf_text.
child_result_t run_child(const std::string& scenario, const std::string& conf_text);

// Threads of this process.
unsigned thread_count();

}  // namespace audio_test
