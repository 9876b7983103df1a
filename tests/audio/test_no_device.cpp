// Without a usable output device the library reports it and every later
// operation fails cleanly; each case runs in a process of its own.
#include <gtest/gtest.h>

#include <cstdlib>

#include "audio_support.h"

namespace audio_test {
namespace {

std::string short_sound() {
  static const std::string path = write_file("child.wav", pcm_file(1, 8000, 16, std::string(800, '\x10')));
  return path;
}

child_result_t play_in_child(std::size_t device, const std::string& conf) {
  setenv("HOKUVA_AUDIO_FILE", short_sound().c_str(), 1);
  return run_child("device=" + std::to_string(device), conf);
}

TEST(NoDevice, WithoutABackendEveryOperationFailsCleanly) {
  const child_result_t r = play_in_child(0, "[general]\ndrivers=no-such-backend\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "load 1\nplay 0\nstop 1\nentries 0\nvoices 0\n");
  EXPECT_NE(r.err.find("myxa2: master voice failed.\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("sound is off: no output device, the show plays without sound.\n"), std::string::npos) << r.err;
}

// An ALSA device that is not there: the ALSA library's and OpenAL Soft's own
// lines stay off standard error; ours say what it means.
TEST(NoDevice, AMissingAlsaDeviceIsToldInOurLinesOnly) {
  const child_result_t r = play_in_child(0, "[general]\ndrivers=alsa\n[alsa]\ndevice=hw:77,0\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("play 0\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.err, "myxa2: master voice failed.\nsound is off: no output device, the show plays without sound.\n");
}

TEST(NoDevice, DevicesAreOpenedByTheirNumberInTheList) {
  const std::string null_backend = "[general]\ndrivers=null\n";
  // The null backend lists one device: entry 0 (the default) and entry 1.
  const child_result_t second = play_in_child(1, null_backend);
  EXPECT_EQ(second.out, "load 1\nplay 1\nstop 1\nentries 2\nvoices 0\n") << second.err;
  EXPECT_EQ(second.err.find("failed"), std::string::npos) << second.err;

  const child_result_t beyond = play_in_child(2, null_backend);
  EXPECT_EQ(beyond.out, "load 1\nplay 0\nstop 1\nentries 2\nvoices 0\n") << beyond.err;
  EXPECT_NE(beyond.err.find("myxa2: master voice failed.\n"), std::string::npos) << beyond.err;
}

}  // namespace
}  // namespace audio_test

namespace audio_test {
namespace {

TEST(NoDevice, OneLineSaysSoundIsOffAndPlaysAfterItStayQuiet) {
  setenv("HOKUVA_AUDIO_FILE", short_sound().c_str(), 1);
  setenv("HOKUVA_SOAK_SECONDS", "2", 1);
  // Two seconds of a busy show's plays with no device to play them on.
  const child_result_t r = run_child("soak", "[general]\ndrivers=no-such-backend\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "myxa2: master voice failed.\nsound is off: no output device, the show plays without sound.\n");
}

}  // namespace
}  // namespace audio_test
