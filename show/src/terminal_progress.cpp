/*
 * Redraws a text bar in place on standard error as a load reports its bytes; a small load, or
 * output that is no terminal, gets an empty callback instead.
 */
#include "hokuva/show/terminal_progress.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

namespace hokuva {

namespace {

void draw(int percent) {
  constexpr int width = 40;
  std::string bar = "\r[";
  for (int i = 0; i < width; ++i) bar += i < percent * width / 100 ? '#' : ' ';
  bar += "] " + std::to_string(percent) + " %";
  if (percent == 100) bar += '\n';
  std::fputs(bar.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace

load_progress_t progress_bar(std::uint64_t size) {
  if (size <= progress_threshold || !::isatty(STDERR_FILENO)) return {};
  // Starts at -1 so that 0 % is drawn too; copies of the callback share it.
  auto shown = std::make_shared<int>(-1);
  return [shown](std::uint64_t done, std::uint64_t total) {
    if (total == 0) return;
    const int percent = static_cast<int>(done >= total ? 100 : done * 100 / total);
    if (percent == *shown) return;
    *shown = percent;
    draw(percent);
  };
}

}  // namespace hokuva
