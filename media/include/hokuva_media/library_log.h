// FFmpeg's own messages. Left alone, its libraries write raw "[aac @ 0x...]"
// lines to standard error; routed here, only errors reach the user, each as
// one line of the program's own reporting.
#pragma once
#include <string>

namespace hokuva_media {

// From now on FFmpeg's errors become "program: component: message" lines
// through libutils::report; its warnings and notes are dropped.
void report_library_errors(const std::string& program);

}  // namespace hokuva_media
