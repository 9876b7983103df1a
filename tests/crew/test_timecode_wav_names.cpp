// A timecode file is written under a temporary name beside OUT: its messages
// name OUT, the file the user asked for.
#include <gtest/gtest.h>

#include <string>

#include "hokuva/crew/timecode_wav.h"

namespace {

// Makes write_timecode_wav fail in two ways while it writes to a temporary path, and checks that
// the message on stderr uses m_name instead of that path.
TEST(timecode_wav_messages, name_the_file_asked_for_not_the_temporary_one) {
  struct case_t {
    const char* m_why;
    std::string m_temporary;
    // The rate of 0 is the fault in the first case; the second has a usable rate, so that the
    // folder is at fault.
    int m_rate;
    const char* m_says;
  };
  const case_t cases[] = {
      {"a rate it cannot write", testing::TempDir() + ".show.wav.part-1", 0, "show.wav: a timecode file of"},
      {"a folder that is not there", "/no-such-folder/.show.wav.part-1", 48000, "show.wav: cannot write in /no-such-folder/: No such file or directory"},
  };
  for (const case_t& c : cases) {
    hokuva::timecode_wav_t settings;
    settings.m_duration_s = 1;
    settings.m_sample_rate = c.m_rate;
    settings.m_name = "show.wav";
    // Each round has to end its capture before the next begins, since gtest allows one at a time.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(hokuva::write_timecode_wav(c.m_temporary, settings, hokuva::music_reader_t{})) << c.m_why;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.m_says), std::string::npos) << c.m_why << ": " << err;
    EXPECT_EQ(err.find(".part"), std::string::npos) << c.m_why << ": " << err;
  }
}

}  // namespace
