#pragma once
// Cue times: every time a script gives goes through resolve_cue_time, so a
// beat map can take over the expressions it knows by plugging in a resolver.
#include <functional>
#include <string>
#include <string_view>

namespace hokuva {

// What a time expression stands for: a show time, or a length of time
// (a chase's step) measured from a show time.
enum class time_kind_t { instant, duration };

// A time as a script writes it: a number of seconds or a string.
struct time_expression_t {
  bool is_number = true;
  double seconds = 0.0;
  std::string text;
};

// Resolves a string that is not a clock time ("bar 17.1", "beat 64",
// "marker:drop+0.25", "1/8"). For a duration, `from` is the show time it
// is measured from. True with the seconds, or false with a message that
// completes "cannot read time '...': ".
using time_resolver_t = std::function<bool(std::string_view expression, time_kind_t kind,
                                           double from, double& seconds, std::string& error)>;

// "ss.mmm", "m:ss.mmm" or "h:mm:ss.mmm" (the fraction optional, seconds
// and minutes below 60 after a colon). False for anything else.
bool parse_clock_time(std::string_view text, double& seconds);

// The one way a cue's time is worked out: numbers as they are, clock times
// by parse_clock_time, anything else by the resolver. False with a message
// when nothing can read it or the result is not a finite time (negative
// instants included).
bool resolve_cue_time(const time_expression_t& time, time_kind_t kind, double from,
                      const time_resolver_t& resolver, double& seconds, std::string& error);

// "1:02.500" for 62.5: minutes, seconds and milliseconds.
std::string format_clock_time(double seconds);

}  // namespace hokuva
