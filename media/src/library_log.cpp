#include "hokuva_media/library_log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "libutils/error.h"

namespace hokuva_media {

namespace {

std::mutex s_mutex;
std::string s_program;

// The name of the component that speaks ("aac", "mp4"), when it has one.
std::string component(void* context) {
  if (!context) return {};
  const AVClass* c = *static_cast<AVClass**>(context);
  if (!c || !c->item_name) return {};
  const char* name = c->item_name(context);
  return name ? name : "";
}

void on_library_message(void* context, int level, const char* format, va_list args) {
  // The global level still applies: a part that asks for quiet stays quiet.
  if (level > AV_LOG_ERROR || level > av_log_get_level()) return;
  char text[1024];
  std::vsnprintf(text, sizeof text, format, args);
  std::string line = text;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) line.pop_back();
  if (line.empty()) return;
  const std::string who = component(context);
  std::lock_guard<std::mutex> lock(s_mutex);
  libutils::report_line(s_program + ": " + (who.empty() ? "" : who + ": ") + line);
}

}  // namespace

void report_library_errors(const std::string& program) {
  {
    std::lock_guard<std::mutex> lock(s_mutex);
    s_program = program;
  }
  av_log_set_callback(on_library_message);
}

}  // namespace hokuva_media
