/*
 * Turns a written time such as "bar 17.1 +0.25" into seconds on a beat map, and a note value such
 * as "1/8" into a length in seconds. resolve_time splits the text into words, gets a base time
 * from a bar, a beat, a marker or plain seconds, and then applies one optional signed offset.
 * Parsing is strict: leftover words or characters are errors, explained in the error string. The
 * caller's seconds are written only on success.
 */
#include "hokuva/music/time_expression.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

namespace hokuva {

namespace {

// The words are views into the given text and must not outlive it. Only spaces and tabs separate
// words, and trailing blanks yield no empty word.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t') ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool unsigned_decimal(std::string_view w, double& value) {
  // The character filter shuts out signs, exponents, "inf" and "nan", which from_chars would
  // otherwise accept.
  if (w.empty() || w.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
  // The end check refuses text that parses only in part, as "1.2.3", where parsing stops at the
  // second dot.
  return ec == std::errc() && end == w.data() + w.size() && std::isfinite(value);
}

bool count(std::string_view w, long& value) {
  // Nine digits at most, so a value never exceeds 999999999 and fits a 32-bit integer; the later
  // casts to int rely on this.
  if (w.empty() || w.find_first_not_of("0123456789") != std::string_view::npos || w.size() > 9) return false;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
  return ec == std::errc() && end == w.data() + w.size();
}

std::string number(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", t);
  return text;
}

const char* const expected =
    "(expected SECONDS, bar N.B, bar N, beat N or marker:NAME, then an optional +SECONDS or -SECONDS)";

// The sense is the reverse of the helpers around it: true means failure, with the error set.
bool no_beats(const beat_map_t& map, std::string& error) {
  if (!map.beats.empty()) return false;
  error = "the music has no beats to count (its beat map is empty)";
  return true;
}

bool bar_time(std::string_view what, const beat_map_t& map, double& t, std::string& error) {
  // The beat defaults to 1, so "17" and "17.1" name the same moment.
  long bar = 0, beat = 1;
  const std::size_t dot = what.find('.');
  // Bar 0 passes here, since pickup beats may carry that number. "17." fails, because count
  // refuses the empty text after the dot.
  if (!count(what.substr(0, dot), bar) || (dot != std::string_view::npos && (!count(what.substr(dot + 1), beat) || beat < 1))) {
    error = "bad bar '" + std::string(what) + "' (expected N or N.B, as 17 or 17.1)";
    return false;
  }
  if (no_beats(map, error)) return false;
  const int last = last_bar(map);
  if (bar > last) {
    error = "bar " + std::to_string(bar) + " is past the music's last bar (" + std::to_string(last) + ")";
    return false;
  }
  if (const beat_t* b = find_beat(map, int(bar), int(beat))) {
    t = b->time;
    return true;
  }
  // The lookup has failed by now; the bar's beat count only picks the message, telling a bar that
  // does not exist from one that is too short.
  const int n = beats_in_bar(map, int(bar));
  if (n == 0)
    error = "the music has no bar " + std::to_string(bar) + " (its first bar is " + std::to_string(map.beats.front().bar) + ")";
  else
    error = "bar " + std::to_string(bar) + " has no beat " + std::to_string(beat) + " in the music (it has " +
            std::to_string(n) + (n == 1 ? " beat)" : " beats)");
  return false;
}

bool beat_time(std::string_view what, const beat_map_t& map, double& t, std::string& error) {
  long n = 0;
  if (!count(what, n) || n < 1) {
    error = "bad beat '" + std::string(what) + "' (expected a count from 1, as beat 64)";
    return false;
  }
  if (no_beats(map, error)) return false;
  // Counting starts at the first beat of bar 1 or later. With two pickup beats in bar 0, "beat 1"
  // is the element at index 2.
  std::size_t first = 0;
  while (first < map.beats.size() && map.beats[first].bar < 1) ++first;
  const std::size_t beats = map.beats.size() - first;
  if (std::size_t(n) > beats) {
    error = "beat " + std::to_string(n) + " is past the music's last beat (" + std::to_string(beats) + ")";
    return false;
  }
  t = map.beats[first + std::size_t(n) - 1].time;
  return true;
}

bool marker_time(std::string_view name, const beat_map_t& map, double& t, std::string& error) {
  // Names must match exactly, including case, and the first of several markers with one name wins.
  for (const marker_t& m : map.markers) {
    if (m.name == name) {
      t = m.time;
      return true;
    }
  }
  error = "no marker '" + std::string(name) + "'; ";
  if (map.markers.empty()) {
    error += "the beat map has no markers";
  } else {
    error += "markers: ";
    for (std::size_t i = 0; i < map.markers.size(); ++i) error += (i ? ", " : "") + map.markers[i].name;
  }
  return false;
}

}  // namespace

bool resolve_time(std::string_view expression, const beat_map_t& map, double& seconds, std::string& error) {
  const auto words = words_of(expression);
  if (words.empty()) {
    error = "empty time " + std::string(expected);
    return false;
  }
  double t = 0;
  // Counts the words consumed so far, and so is also the index of the next one: in "bar 17.1
  // +0.25" it goes from 2 to 3 after the offset.
  std::size_t used = 1;
  const std::string_view head = words[0];
  if (head == "bar" || head == "beat") {
    if (words.size() < 2) {
      error = head == "bar" ? "'bar' needs a number, as bar 17.1" : "'beat' needs a number, as beat 64";
      return false;
    }
    used = 2;
    if (!(head == "bar" ? bar_time(words[1], map, t, error) : beat_time(words[1], map, t, error))) return false;
  } else if (head.substr(0, 7) == "marker:") {
    if (head.size() == 7) {
      error = "'marker:' needs a name, as marker:drop";
      return false;
    }
    if (!marker_time(head.substr(7), map, t, error)) return false;
  } else if (!unsigned_decimal(head, t)) {
    error = "unknown time '" + std::string(expression) + "' " + expected;
    return false;
  }
  if (words.size() > used) {
    std::string_view w = words[used];
    double offset = 0;
    // The sign must be attached to its number: "+ 0.25" leaves no digits in the word "+" and is
    // refused.
    const bool signed_ = !w.empty() && (w[0] == '+' || w[0] == '-');
    std::string_view digits = signed_ ? w.substr(1) : w;
    // One trailing "s" is allowed on the offset, as "+0.25s"; plain seconds at the head of an
    // expression do not take it.
    if (!digits.empty() && digits.back() == 's') digits.remove_suffix(1);
    if (!signed_ || !unsigned_decimal(digits, offset)) {
      error = "bad offset '" + std::string(w) + "' (expected +SECONDS or -SECONDS, as +0.25)";
      return false;
    }
    t += w[0] == '-' ? -offset : offset;
    ++used;
  }
  if (words.size() > used) {
    error = "unexpected '" + std::string(words[used]) + "' after the time " + expected;
    return false;
  }
  // Checked after the offset, as only the sum matters: "0.5 -2" gives -1.5 and is reported as
  // 1.500 s before the start.
  if (t < 0) {
    error = std::string(expression);
    error = "'" + error + "' is " + number(-t) + " s before the music starts";
    return false;
  }
  seconds = t;
  return true;
}

bool note_value_seconds(std::string_view value, const beat_map_t& map, double at, double& seconds,
                        std::string& error) {
  const std::size_t slash = value.find('/');
  long n = 0, d = 0;
  if (slash == std::string_view::npos || !count(value.substr(0, slash), n) || !count(value.substr(slash + 1), d)) {
    error = "bad note value '" + std::string(value) + "' (expected N/D, as 1/8)";
    return false;
  }
  if (d == 0 || n == 0) {
    error = "note value '" + std::string(value) + "' is no length (neither N nor D may be 0)";
    return false;
  }
  // The tempo may vary along the music, so the beat length is taken at the given moment. With
  // beats of 2 eighths lasting 0.5 s, 1/8 is 8 / 2 * 1 / 8 = 0.5 beats, or 0.25 s.
  const double period = beat_period_at(map, at);
  // The negated test also catches a NaN period.
  if (!(period > 0)) {
    error = "the music has no tempo to measure '" + std::string(value) + "' by";
    return false;
  }
  // A beat lasts beat_eighths eighths of a whole note.
  seconds = 8.0 / std::max(1, map.beat_eighths) * double(n) / double(d) * period;
  return true;
}

}  // namespace hokuva
