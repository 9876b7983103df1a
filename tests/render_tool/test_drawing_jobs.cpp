// How many processes draw a render's frames by default: from the processors
// the process may use (a taskset's or a container's), the night look's
// video one a processor, the classic look's one for every two, other
// outputs one for every four; never more than asked or than frames.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "options.h"
#include "parallel_frames.h"
#include "render.h"

namespace {

using hokuva_render::output_kind_t;

int jobs_for(const char* look, output_kind_t kind, int asked = 0, long frames = 300) {
  hokuva_render::options_t o;
  o.look = look;
  o.jobs = asked;
  hokuva_render::plan_t plan;
  plan.kind = kind;
  plan.width = 1280;
  plan.height = 720;
  plan.frames = frames;
  return hokuva_render::drawing_jobs(o, plan);
}

// In a child held to `cores` processors: 0 when every count is as expected.
int check_on(int cores) {
  cpu_set_t all, held;
  CPU_ZERO(&held);
  if (sched_getaffinity(0, sizeof all, &all) != 0) return 2;
  int n = 0;
  for (int c = 0; c < CPU_SETSIZE && n < cores; ++c)
    if (CPU_ISSET(c, &all)) CPU_SET(c, &held), ++n;
  if (n < cores || sched_setaffinity(0, sizeof held, &held) != 0) return 3;
  if (jobs_for("night", output_kind_t::video) != cores) return 10;
  if (jobs_for("classic", output_kind_t::video) != std::max(1, cores / 2)) return 11;
  if (jobs_for("night", output_kind_t::sequence) != std::max(1, cores / 4)) return 12;
  if (jobs_for("night", output_kind_t::video, 0, 1) != 1) return 13;
  if (jobs_for("classic", output_kind_t::video, 5) != 5) return 14;
  return 0;
}

TEST(DrawingJobs, FollowTheProcessorsTheProcessMayUseAndTheLook) {
  for (const int cores : {1, 2}) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(check_on(cores));
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "on " << cores << " processors (10 night video, 11 classic video, 12 "
                                      << "pictures, 13 one frame, 14 asked)";
  }
}

}  // namespace
