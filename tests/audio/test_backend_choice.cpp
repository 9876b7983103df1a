// The tests choose OpenAL Soft's backend themselves: the OpenAL settings of
// whoever runs them (ALSOFT_DRIVERS=pulse on many desktops) never reach a
// device they open.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "audio_support.h"
#include "test_support/openal_env.h"

namespace audio_test {
namespace {

// Sets OpenAL variables for one test, as a desktop's session would have.
class CallerSettings : public testing::Test {
 protected:
  // putenv keeps the pointer it is given instead of a copy, which works here because string
  // literals live as long as the process.
  void SetUp() override {
    for (const char* v : {"ALSOFT_DRIVERS=pulse", "ALSOFT_LOGLEVEL=3", "__ALSOFT_SUSPEND_CONTEXT=ignore"})
      putenv(const_cast<char*>(v));
  }
  // The environment belongs to the whole process, so settings left behind would reach later tests.
  void TearDown() override {
    for (const char* name : {"ALSOFT_DRIVERS", "ALSOFT_LOGLEVEL", "__ALSOFT_SUSPEND_CONTEXT"}) unsetenv(name);
  }
};

TEST_F(CallerSettings, AChildSeesOnlyTheConfigurationItWasGiven) {
  const child_result_t r = run_child("environment", "[general]\ndrivers=null\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The child prints one line per OpenAL variable it sees. Starting with ALSOFT_CONF= and having
  // the first newline as the last character together prove that there is exactly one.
  EXPECT_EQ(r.out.rfind("ALSOFT_CONF=", 0), 0u) << r.out;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one variable only:\n" << r.out;
}

TEST_F(CallerSettings, AChildPlaysOnTheBackendOfItsConfigurationWhateverTheCallerSays) {
  // 800 bytes of 16-bit mono are 400 frames, 50 ms at 8000 Hz.
  setenv("HOKUVA_AUDIO_FILE", write_file("backend.wav", pcm_file(1, 8000, 16, std::string(800, '\x10'))).c_str(), 1);
  const child_result_t r = run_child("device=0", "[general]\ndrivers=null\n");
  EXPECT_EQ(r.out, "load 1\nplay 1\nstop 1\nentries 2\nvoices 0\n") << r.err;
}

TEST(OpenALEnvironment, ForgettingRemovesEveryOpenALVariableAndNothingElse) {
  setenv("ALSOFT_DRIVERS", "pulse", 1);
  setenv("HOKUVA_UNRELATED", "kept", 1);
  // Forgetting also removes the ALSOFT_CONF this process runs with, so it is saved here and put
  // back below.
  const std::string before = std::getenv("ALSOFT_CONF") ? std::getenv("ALSOFT_CONF") : "";
  // Built while ALSOFT_DRIVERS is still set, so the checks on env show that the function itself
  // leaves it out.
  const std::vector<std::string> env = test_support::environment_with_openal_conf("/x/alsoft.conf", {"A_B=c"});
  test_support::forget_openal_environment();
  EXPECT_EQ(std::getenv("ALSOFT_DRIVERS"), nullptr);
  EXPECT_EQ(std::getenv("ALSOFT_CONF"), nullptr);
  EXPECT_STREQ(std::getenv("HOKUVA_UNRELATED"), "kept");
  unsetenv("HOKUVA_UNRELATED");
  if (!before.empty()) setenv("ALSOFT_CONF", before.c_str(), 1);

  int openal = 0;
  bool unrelated = false, extra = false;
  for (const std::string& e : env) {
    // Counting the entries catches a duplicate ALSOFT_CONF as well as a leftover variable.
    if (e.rfind("ALSOFT_", 0) == 0) {
      ++openal;
      EXPECT_EQ(e, "ALSOFT_CONF=/x/alsoft.conf");
    }
    unrelated |= e == "HOKUVA_UNRELATED=kept";
    extra |= e == "A_B=c";
  }
  EXPECT_EQ(openal, 1);
  EXPECT_TRUE(unrelated);
  EXPECT_TRUE(extra);
}

}  // namespace
}  // namespace audio_test
