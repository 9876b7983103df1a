/*
 * Turns a beat map into the text of a beats file and back, and reads and writes such files. When
 * reading, parse_beats hands the text line by line to a reader_t, which wants the header first and
 * then picks a handler by the words of the line; the first bad line is reported and ends the read.
 * When writing, as_written first applies the reader's rules to a copy of the map. The limits and
 * orders therefore stand in both places and must change together.
 */
#include "hokuva/music/beats_file.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "libutils/error.h"
#include "libutils/output_file.h"
#include "libutils/regular_file.h"

namespace hokuva {

namespace {

constexpr std::string_view magic = "hokuva-beats";
// header() accepts this number alone, so raising it makes files already written unreadable unless
// the reader learns both.
constexpr int version = 1;

std::string seconds(double t) {
  // Room for any finite double in full: a long time is never cut short.
  char text[400];
  std::snprintf(text, sizeof text, "%.3f", t);
  return text;
}

// The words are views into the line, so they last as long as its text does. A carriage return
// counts as space, so lines ending in CR LF read the same.
std::vector<std::string_view> words_of(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// A plain decimal: digits, at most one point, nothing else.
bool decimal(std::string_view w, double& value) {
  // from_chars alone would also take a minus sign, an exponent, inf or nan.
  if (w.empty() || w.find_first_not_of("0123456789.") != std::string_view::npos) return false;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value);
  // In 1.2.3 the parse stops at the second point, so the end test refuses it. By then value has
  // been set: do not use it after a false.
  return ec == std::errc() && end == w.data() + w.size() && std::isfinite(value);
}

// Takes no sign and no 0x prefix; a number too large for 64 bits is refused, not wrapped.
bool whole(std::string_view w, std::uint64_t& value, int base = 10) {
  if (w.empty()) return false;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), value, base);
  return ec == std::errc() && end == w.data() + w.size();
}

// Two whole numbers around a point, not a decimal: 5.10 is bar 5, beat 10, and differs from 5.1.
// Bar 0 is allowed because number_beats puts pickup beats there. The limits are checked before the
// casts to int.
bool bar_beat(std::string_view w, int& bar, int& beat) {
  const std::size_t dot = w.find('.');
  std::uint64_t b = 0, k = 0;
  if (dot == std::string_view::npos || !whole(w.substr(0, dot), b) || !whole(w.substr(dot + 1), k)) return false;
  if (b > 1000000 || k < 1 || k > 1000) return false;
  bar = int(b), beat = int(k);
  return true;
}

// A space would split the name into two words and a '#' would start a comment, so neither can be
// in a name.
bool valid_marker_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.') return false;
  return true;
}

// Fills a map from the lines of a file and remembers between them whether the header came and
// which marker names are taken. It keeps references to the name and the map, so both must outlive
// it. A failed line leaves the map partly filled.
class reader_t {
 public:
  reader_t(const std::string& name, beat_map_t& map) : m_name(name), m_map(map) {}

  // Returns false so that a check can report and give up in one statement. The line number is the
  // one line() or finish() set last.
  bool fail(const std::string& message) {
    libutils::report("%s:%zu: %s", m_name.c_str(), m_line, message.c_str());
    return false;
  }

  bool line(std::size_t number, std::string_view text) {
    m_line = number;
    // A '#' anywhere ends the line's content, so notes may follow a beat. Without one, npos makes
    // substr take the whole line.
    const std::size_t hash = text.find('#');
    const auto words = words_of(text.substr(0, hash));
    // Blank and comment lines pass even before the header.
    if (words.empty()) return true;
    if (!m_header) return header(words);
    // Lines with a leading keyword are tested before those that start with a time, so 'marker beat
    // 3.000' is a marker named beat, not a bad beat line.
    if (words[0] == "marker") return marker(words);
    if (words[0] == "tempo") return tempo(words);
    if (words[0] == "unsure") return unsure(words);
    if (words[0] == "beat-value") return beat_value(words);
    if (words.size() == 2 && words[0] == "metre" && words[1] == "found") {
      m_map.metre_found = true;
      return true;
    }
    if (words[0] == "tap" || words[0] == "downbeat") return by_hand(words);
    if (words.size() >= 2 && words[1] == "beat") return beat(words);
    if (words.size() >= 2 && words[1] == "onset") return onset(words);
    return fail("unknown line '" + std::string(words[0]) +
                "' (expected TIME beat BAR.BEAT, TIME onset, marker NAME TIME or tempo TIME BPM)");
  }

  bool finish(std::size_t lines) {
    m_line = lines == 0 ? 1 : lines;
    if (!m_header) return fail("no header line (expected 'hokuva-beats 1 size ...')");
    return true;
  }

 private:
  bool header(const std::vector<std::string_view>& w) {
    static const char* const usage =
        "expected the header 'hokuva-beats 1 size BYTES mtime NANOSECONDS hash HEX duration SECONDS tempo BPM "
        "bar BEATS'";
    if (w[0] != magic) return fail(usage);
    std::uint64_t v = 0;
    if (w.size() < 2 || !whole(w[1], v)) return fail(usage);
    // Tested before the layout, so a file of another version gets this message rather than the
    // usage text.
    if (v != version) return fail("version " + std::string(w[1]) + " of the format is not known (this reads 1)");
    static const char* const keys[] = {"size", "mtime", "hash", "duration", "tempo", "bar"};
    // Two words and six pairs make 14: keys stand at 2, 4 and so on, their values at 3, 5 and so
    // on.
    if (w.size() != 2 + 2 * std::size(keys)) return fail(usage);
    for (std::size_t i = 0; i < std::size(keys); ++i) {
      if (w[2 + 2 * i] != keys[i]) return fail(usage);
    }
    std::uint64_t size = 0, mtime = 0, hash = 0, bar = 0;
    if (!whole(w[3], size)) return fail("bad size '" + std::string(w[3]) + "'");
    // The identity holds the time as a signed number, so values above INT64_MAX would turn
    // negative in the cast.
    if (!whole(w[5], mtime) || mtime > std::uint64_t(INT64_MAX)) return fail("bad mtime '" + std::string(w[5]) + "'");
    if (w[7].size() != 16 || !whole(w[7], hash, 16)) return fail("bad hash '" + std::string(w[7]) + "' (16 hex digits)");
    if (!decimal(w[9], m_map.duration)) return fail("bad duration '" + std::string(w[9]) + "'");
    // 0 is accepted here, for a map without a tempo; a tempo line must be above 0.
    if (!decimal(w[11], m_map.tempo)) return fail("bad tempo '" + std::string(w[11]) + "'");
    if (!whole(w[13], bar) || bar < 1 || bar > 64) return fail("bad beats per bar '" + std::string(w[13]) + "' (1 to 64)");
    m_map.identity = {size, std::int64_t(mtime), hash};
    m_map.beats_per_bar = int(bar);
    m_header = true;
    return true;
  }

  bool time_of(std::string_view w, double& t) {
    if (decimal(w, t)) return true;
    return fail("bad time '" + std::string(w) + "' (expected seconds, as 12.480)");
  }

  // n is how many words the line may have. Comments are already cut off, so what is left over is a
  // mistake in the line and is refused, not ignored.
  bool nothing_after(const std::vector<std::string_view>& w, std::size_t n, const char* what) {
    if (w.size() <= n) return true;
    return fail("unexpected '" + std::string(w[n]) + "' after the " + what);
  }

  bool beat(const std::vector<std::string_view>& w) {
    beat_t b;
    if (!time_of(w[0], b.time)) return false;
    if (w.size() < 3) return fail("a beat needs its BAR.BEAT, as 12.480 beat 5.1");
    if (!bar_beat(w[2], b.bar, b.beat)) return fail("bad bar.beat '" + std::string(w[2]) + "' (as 5.1)");
    if (!nothing_after(w, 3, "beat")) return false;
    // The first beat may carry any bar.beat within the limits; the later ones must go on from the
    // one before. After 4.3 come 4.4 or 5.1, whatever beats_per_bar says, so a bar may be shorter
    // or longer than the rest.
    if (!m_map.beats.empty()) {
      const beat_t& last = m_map.beats.back();
      if (b.time <= last.time)
        return fail("beat " + std::string(w[2]) + " at " + seconds(b.time) + " is not after beat " +
                    std::to_string(last.bar) + "." + std::to_string(last.beat) + " at " + seconds(last.time));
      const bool next_beat = b.bar == last.bar && b.beat == last.beat + 1;
      const bool next_bar = b.bar == last.bar + 1 && b.beat == 1;
      if (!next_beat && !next_bar)
        return fail("beat " + std::string(w[2]) + " does not follow beat " + std::to_string(last.bar) + "." +
                    std::to_string(last.beat) + " (expected " + std::to_string(last.bar) + "." +
                    std::to_string(last.beat + 1) + " or " + std::to_string(last.bar + 1) + ".1)");
    }
    m_map.beats.push_back(b);
    return true;
  }

  bool onset(const std::vector<std::string_view>& w) {
    double t = 0;
    if (!time_of(w[0], t) || !nothing_after(w, 2, "onset")) return false;
    // Equal times are allowed here, unlike for beats and tempos.
    if (!m_map.onsets.empty() && t < m_map.onsets.back())
      return fail("onset at " + seconds(t) + " is before the onset at " + seconds(m_map.onsets.back()));
    m_map.onsets.push_back(t);
    return true;
  }

  bool marker(const std::vector<std::string_view>& w) {
    if (w.size() < 3) return fail("a marker needs a NAME and a TIME, as marker drop 32.480");
    const std::string name(w[1]);
    if (!valid_marker_name(name))
      return fail("bad marker name '" + name + "' (letters, digits, '_', '-' and '.')");
    if (!m_names.insert(name).second) return fail("marker '" + name + "' is named twice");
    marker_t m{name, 0};
    if (!time_of(w[2], m.time) || !nothing_after(w, 3, "marker")) return false;
    // Markers stay in the order of the file, which need not be by time; format_beats sorts them
    // when writing.
    m_map.markers.push_back(m);
    return true;
  }

  bool tempo(const std::vector<std::string_view>& w) {
    if (w.size() < 3) return fail("a tempo line needs a TIME and BPM, as tempo 0.480 120.000");
    tempo_change_t c;
    if (!time_of(w[1], c.time)) return false;
    if (!decimal(w[2], c.bpm) || c.bpm <= 0) return fail("bad tempo '" + std::string(w[2]) + "'");
    if (!nothing_after(w, 3, "tempo")) return false;
    // Tempo lines must rise strictly in time, though they may stand anywhere after the header.
    if (!m_map.tempos.empty() && c.time <= m_map.tempos.back().time)
      return fail("tempo at " + seconds(c.time) + " is not after the tempo at " + seconds(m_map.tempos.back().time));
    m_map.tempos.push_back(c);
    return true;
  }

  bool unsure(const std::vector<std::string_view>& w) {
    if (w.size() < 4) return fail("an unsure line needs FROM, TO and a REASON, as unsure 0.480 8.480 bar-1");
    unsure_t u;
    if (!time_of(w[1], u.from) || !time_of(w[2], u.to)) return false;
    if (u.to < u.from) return fail("unsure stretch ends at " + seconds(u.to) + " before it starts");
    u.reason = std::string(w[3]);
    // as_written has the same list: a new reason must go into both, or it is dropped on writing or
    // refused on reading.
    if (u.reason != "bar-1" && u.reason != "tempo" && u.reason != "quiet")
      return fail("bad reason '" + u.reason + "' (bar-1, tempo or quiet)");
    if (!nothing_after(w, 4, "unsure stretch")) return false;
    m_map.unsure.push_back(u);
    return true;
  }

  bool beat_value(const std::vector<std::string_view>& w) {
    if (w.size() != 2 || (w[1] != "1/4" && w[1] != "3/8"))
      return fail("a beat-value line gives the note value of a beat: beat-value 1/4 or beat-value 3/8");
    // Counted in eighths: a quarter is two, 3/8 is three.
    m_map.beat_eighths = w[1] == "3/8" ? 3 : 2;
    return true;
  }

  // Taps and downbeats share this form and are taken in any order, repeats included.
  bool by_hand(const std::vector<std::string_view>& w) {
    const std::string what(w[0]);
    if (w.size() < 2) return fail("a " + what + " line needs a TIME, as " + what + " 12.480");
    double t = 0;
    if (!time_of(w[1], t) || !nothing_after(w, 2, what.c_str())) return false;
    (what == "tap" ? m_map.taps : m_map.downbeats).push_back(t);
    return true;
  }

  const std::string& m_name;
  beat_map_t& m_map;
  std::size_t m_line = 0;
  bool m_header = false;
  std::set<std::string> m_names;
};

// A map as the file can hold it: times as written (to the millisecond),
// and only what the reader takes back, in an order it accepts. A map read
// from a file, or made by the analysis, is kept whole; what no file could
// hold (a negative or endless time, beats closer than a millisecond, a bad
// marker name) is left out, so the file written always reads back.
beat_map_t as_written(const beat_map_t& map) {
  // The value the reader gets back from the written text; -1 for none.
  auto written = [](double t) {
    // The reader takes no minus sign, so a negative time has no written form.
    if (!std::isfinite(t) || t < 0) return -1.0;
    const std::string text = seconds(t);
    double back = -1;
    return decimal(text, back) ? back : -1.0;
  };
  beat_map_t out;
  out.identity = map.identity;
  // Negative times are refused by the reader too; 0 stands in for them.
  out.identity.mtime_ns = std::max<std::int64_t>(0, map.identity.mtime_ns);
  // written() gives -1 for what cannot be stored, and max turns that into 0, as the header needs a
  // value.
  out.duration = std::max(0.0, written(map.duration));
  out.tempo = std::max(0.0, written(map.tempo));
  out.beats_per_bar = std::clamp(map.beats_per_bar, 1, 64);
  out.metre_found = map.metre_found;
  out.beat_eighths = map.beat_eighths == 3 ? 3 : 2;
  for (const unsure_t& u : map.unsure) {
    const unsure_t w{written(u.from), written(u.to), u.reason};
    const bool known = w.reason == "bar-1" || w.reason == "tempo" || w.reason == "quiet";
    // An end that cannot be written is -1 and falls below the start, so the one comparison catches
    // it too.
    if (w.from >= 0 && w.to >= w.from && known) out.unsure.push_back(w);
  }
  for (double t : map.taps)
    if (const double w = written(t); w >= 0) out.taps.push_back(w);
  for (double t : map.downbeats)
    if (const double w = written(t); w >= 0) out.downbeats.push_back(w);
  for (const tempo_change_t& t : map.tempos) {
    const tempo_change_t c{written(t.time), written(t.bpm)};
    // Tested after rounding: a tempo of 0.0004 is written as 0.000, which the reader would refuse.
    if (c.time >= 0 && c.bpm > 0 && (out.tempos.empty() || c.time > out.tempos.back().time)) out.tempos.push_back(c);
  }
  for (const beat_t& b : map.beats) {
    const beat_t w{written(b.time), b.bar, b.beat};
    if (w.time < 0 || w.bar < 0 || w.bar > 1000000 || w.beat < 1 || w.beat > 1000) continue;
    if (!out.beats.empty()) {
      const beat_t& last = out.beats.back();
      const bool follows = (w.bar == last.bar && w.beat == last.beat + 1) || (w.bar == last.bar + 1 && w.beat == 1);
      // Rounding can make two times equal: 1.0001 and 1.0004 both become 1.000, and the second
      // beat is left out. If that was 1.2, then 1.3 no longer follows 1.1 and goes too, and 2.1 is
      // the next to fit.
      if (w.time <= last.time || !follows) continue;
    }
    out.beats.push_back(w);
  }
  for (double t : map.onsets) {
    const double w = written(t);
    if (w >= 0 && (out.onsets.empty() || w >= out.onsets.back())) out.onsets.push_back(w);
  }
  std::set<std::string> names;
  for (const marker_t& m : map.markers) {
    const double w = written(m.time);
    // The name is inserted last, so a marker dropped for its time or its spelling does not use up
    // the name for a later one. Of two good markers with one name, the first is kept.
    if (w >= 0 && valid_marker_name(m.name) && names.insert(m.name).second) out.markers.push_back({m.name, w});
  }
  return out;
}

}  // namespace

// The text follows the order header, settings, tempos, unsure stretches, beats with markers,
// hand-set times, onsets. Just the header's place matters to the reader, along with the order of
// times within a kind.
std::string format_beats(const beat_map_t& given) {
  const beat_map_t map = as_written(given);
  std::ostringstream out;
  char hash[17];
  // Sixteen digits with leading zeros, since the reader insists on that length, and one byte for
  // the terminator.
  std::snprintf(hash, sizeof hash, "%016" PRIx64, map.identity.hash);
  out << magic << ' ' << version << " size " << map.identity.size << " mtime " << map.identity.mtime_ns << " hash "
      << hash << " duration " << seconds(map.duration) << " tempo " << seconds(map.tempo) << " bar "
      << map.beats_per_bar << '\n'
      << "# Edit freely: move beats, add 'marker NAME TIME' lines. The analysis runs again only\n"
      << "# when the music changes (markers are kept).\n";
  if (map.metre_found) out << "metre found\n";
  if (map.beat_eighths == 3) out << "beat-value 3/8\n";
  for (const tempo_change_t& t : map.tempos) out << "tempo " << seconds(t.time) << ' ' << seconds(t.bpm) << '\n';
  if (!map.unsure.empty()) out << "# Where the analysis is unsure: check these by ear.\n";
  for (const unsure_t& u : map.unsure)
    out << "unsure " << seconds(u.from) << ' ' << seconds(u.to) << ' ' << u.reason << '\n';
  // Markers sit among the beats at their times, where an editor looks for them.
  std::size_t m = 0;
  // Sorting pointers leaves the markers themselves in place; they point into the local map, which
  // does not change. The stable sort keeps markers at the same time in their given order.
  std::vector<const marker_t*> markers;
  for (const marker_t& k : map.markers) markers.push_back(&k);
  std::stable_sort(markers.begin(), markers.end(), [](const marker_t* a, const marker_t* b) { return a->time < b->time; });
  for (const beat_t& b : map.beats) {
    // A marker at exactly a beat's time comes after that beat: with beats at 1.5, 2.0 and 2.5, a
    // marker at 2.0 goes between the last two.
    for (; m < markers.size() && markers[m]->time < b.time; ++m)
      out << "marker " << markers[m]->name << ' ' << seconds(markers[m]->time) << '\n';
    out << seconds(b.time) << " beat " << b.bar << '.' << b.beat << '\n';
  }
  // Markers at or after the last beat, or the whole list when there are no beats.
  for (; m < markers.size(); ++m) out << "marker " << markers[m]->name << ' ' << seconds(markers[m]->time) << '\n';
  if (!map.taps.empty() || !map.downbeats.empty()) out << "# set by hand: beats tapped along, where bars start\n";
  std::vector<double> taps = map.taps;
  std::sort(taps.begin(), taps.end());
  for (double t : taps) out << "tap " << seconds(t) << '\n';
  for (double t : map.downbeats) out << "downbeat " << seconds(t) << '\n';
  if (!map.onsets.empty()) out << "# onsets\n";
  for (double t : map.onsets) out << seconds(t) << " onset\n";
  return out.str();
}

// Reads into a map of its own and moves it over at the end, so on failure the caller's map is
// unchanged.
bool parse_beats(std::string_view text, const std::string& name, beat_map_t& map) {
  beat_map_t read;
  reader_t reader(name, read);
  std::size_t number = 0, start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    // The last line may lack its newline; start then passes the end of the text and the loop
    // stops.
    if (end == std::string_view::npos) end = text.size();
    // Blank lines are counted too, so a reported number matches what an editor shows.
    if (!reader.line(++number, text.substr(start, end - start))) return false;
    start = end + 1;
  }
  if (!reader.finish(number)) return false;
  map = std::move(read);
  return true;
}

// A file that cannot be read is reported here, a bad line by the reader, so the caller has no need
// to report again.
bool read_beats_file(const std::string& path, beat_map_t& map) {
  std::string text, reason;
  if (!libutils::read_regular_file(path, libutils::beats_file, text, reason)) {
    libutils::report("%s: %s", path.c_str(), reason.c_str());
    return false;
  }
  return parse_beats(text, path, map);
}

// The file gets the map as as_written leaves it: times are rounded, and entries the format cannot
// hold are missing, while the caller's map keeps them.
bool write_beats_file(const std::string& path, const beat_map_t& map) {
  std::string reason;
  if (!libutils::write_output_file(path, format_beats(map), reason)) {
    libutils::report("%s: %s", path.c_str(), reason.c_str());
    return false;
  }
  return true;
}

}  // namespace hokuva
