// FFmpeg's own messages, once routed: errors only, each one line with the
// program's prefix; the quiet a part asks for is kept.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/log.h>
}

#include "hokuva_media/library_log.h"

namespace {

using ::testing::internal::CaptureStderr;
using ::testing::internal::GetCapturedStderr;

TEST(LibraryLog, ErrorsBecomeOneLineOfTheProgramsOwnAndTheRestIsDropped) {
  hokuva_media::report_library_errors("prog");
  av_log_set_level(AV_LOG_ERROR);
  CaptureStderr();
  av_log(nullptr, AV_LOG_ERROR, "encoding went wrong: %d\n", 7);
  av_log(nullptr, AV_LOG_WARNING, "a warning\n");
  av_log(nullptr, AV_LOG_INFO, "a note\n");
  av_log(nullptr, AV_LOG_FATAL, "fatal\n");
  av_log(nullptr, AV_LOG_ERROR, "\n");
  EXPECT_EQ(GetCapturedStderr(), "prog: encoding went wrong: 7\nprog: fatal\n");

  av_log_set_level(AV_LOG_QUIET);
  CaptureStderr();
  av_log(nullptr, AV_LOG_ERROR, "not while quiet\n");
  EXPECT_EQ(GetCapturedStderr(), "");
  av_log_set_level(AV_LOG_ERROR);
}

}  // namespace
