/* Preloaded into the viewer by bench/live_reload_frames.sh: notes the
 * monotonic time of every buffer swap in the file HOKUVA_FRAME_TIMES names,
 * one line of nanoseconds a frame, so that frame intervals are measured
 * without the program's help. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef struct GLFWwindow GLFWwindow;

void glfwSwapBuffers(GLFWwindow* window) {
  static void (*real)(GLFWwindow*);
  static FILE* out;
  if (!real) real = (void (*)(GLFWwindow*))dlsym(RTLD_NEXT, "glfwSwapBuffers");
  if (!out && getenv("HOKUVA_FRAME_TIMES")) out = fopen(getenv("HOKUVA_FRAME_TIMES"), "w");
  real(window);
  if (out) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fflush(out);
  }
}
