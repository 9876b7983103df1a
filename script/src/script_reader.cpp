// TOML to a script document: structure and types only, every value with the
// place it came from. The one file that sees toml++; its exceptions stop here.
#include <toml++/toml.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <cmath>
#include <cstdio>

#include "hokuva/script/effect_library.h"
#include "hokuva/script/script_limits.h"
#include "hokuva/script/script_physics.h"

#include "nearest_name.h"
#include "script_document.h"
#include "toml_nesting.h"
#include "toml_syntax.h"

namespace hokuva {
namespace {

place_t place_of(const toml::source_region& region) {
  return {static_cast<unsigned>(region.begin.line), static_cast<unsigned>(region.begin.column)};
}
place_t place_of(const toml::node& node) { return place_of(node.source()); }

// The numbers a cue may set: the shared ones and every effect's own.
std::vector<std::string> cue_numbers() {
  // Two effects may share a parameter name; the search before each of their names is added keeps
  // it in the list once.
  std::vector<std::string> names{"caliber", "azimuth", "count"};
  for (const effect_param_t& p : shared_params()) names.push_back(p.name);
  for (const effect_def_t& e : effect_library())
    for (const effect_param_t& p : e.extra)
      if (std::find(names.begin(), names.end(), p.name) == names.end()) names.push_back(p.name);
  return names;
}

// The list is built anew on each call. read_cue asks this last, after the fixed keys and the words
// have failed to match.
bool is_cue_number(const std::string& key) {
  const std::vector<std::string> names = cue_numbers();
  return std::find(names.begin(), names.end(), key) != names.end();
}

// shot_effect is tested by hand beside shared_words(), and read_cue adds it by hand to the names
// it suggests; the two places must change together.
bool is_cue_word(const std::string& key) {
  if (key == "shot_effect") return true;
  for (const auto& [name, what] : shared_words())
    if (name == key) return true;
  return false;
}

// Walks the parsed tables once, copying values into the document and faults into the diagnostics.
// The small readers (number, string, numbers, time, names, whole) report their own error and
// return false, so a caller has only to skip storing the value. A bad value does not stop the
// walk, and one run can report errors from many places. Both members are references, so the
// diagnostics and the document must outlive the reader.
class reader_t {
 public:
  reader_t(diagnostics_t& d, script_document_t& doc) : m_d(d), m_doc(doc) {}

  // table() reports a value of the wrong type and returns false, and control then falls through to
  // the last branch. That branch names the four table keys again so that `show = 3` is not also
  // called an unknown key. `cue` needs no such exception, because read_cues takes it whatever its
  // type.
  void read(const toml::table& root) {
    for (auto&& [key, node] : root) {
      const std::string k(key.str());
      if (k == "show" && table(key, node, "[show]"))
        read_show(*node.as_table());
      else if (k == "site" && table(key, node, "[site]"))
        read_site(*node.as_table());
      else if (k == "music" && table(key, node, "[music]"))
        read_music(*node.as_table());
      else if (k == "cue")
        read_cues(key, node);
      else if (k == "library" && table(key, node, "[library]"))
        read_library(*node.as_table());
      else if (k != "show" && k != "site" && k != "library" && k != "music")
        unknown(key, "the script", {"show", "site", "music", "cue", "library"});
    }
  }

 private:
  void unknown(const toml::key& key, const std::string& where,
               const std::vector<std::string>& known) {
    // The error stands at the key, not at its value, since the key is what is misspelt.
    m_d.error(place_of(key.source()),
              "unknown key '" + std::string(key.str()) + "' in " + where + suggestion(key.str(), known));
  }

  // Callers dereference as_table() straight after this returns true, so it must stay true for
  // tables only.
  bool table(const toml::key& key, const toml::node& node, const std::string& what) {
    if (node.is_table()) return true;
    std::string message(1, '\'');
    message.append(key.str()).append("' must be a table ").append(what);
    m_d.error(place_of(key.source()), message);
    return false;
  }

  bool number(const toml::node& node, const std::string& name, double& value) {
    // A whole number past 2^53 has no exact double: told as written, not as 0.
    constexpr std::int64_t exact = std::int64_t{1} << 53;
    // 2^53 itself, 9007199254740992, is accepted and the next whole number is refused. This must
    // come before the conversion to double below, which could not give the number back as written.
    if (const auto* whole = node.as_integer(); whole && (whole->get() > exact || whole->get() < -exact)) {
      m_d.error(place_of(node), "'" + name + "' " + std::to_string(whole->get()) +
                                    " is out of range: a number here is at most " + std::to_string(exact));
      return false;
    }
    if (node.is_number()) {
      value = node.value<double>().value_or(0.0);
      // TOML allows inf and nan as floats, and is_number() holds for them. They fall through to
      // the error here, so code that gets true from number() has a finite value. `value` may have
      // been overwritten even when the result is false.
      if (std::isfinite(value)) return true;
    }
    m_d.error(place_of(node), "'" + name + "' must be a number");
    return false;
  }

  bool string(const toml::node& node, const std::string& name, std::string& value) {
    if (const auto* s = node.as_string()) {
      value = s->get();
      return true;
    }
    m_d.error(place_of(node), "'" + name + "' must be a string");
    return false;
  }

  // A list of numbers of one of the allowed lengths.
  bool numbers(const toml::node& node, const std::string& name, std::size_t least,
               std::size_t most, std::vector<double>& out) {
    const toml::array* a = node.as_array();
    if (!a || a->size() < least || a->size() > most) {
      // The word "or" fits because the two lengths differ by at most one in the calls here: 2 and
      // 3 for a position's `at`, equal lengths elsewhere.
      const std::string count = least == most ? std::to_string(least)
                                              : std::to_string(least) + " or " + std::to_string(most);
      m_d.error(place_of(node), "'" + name + "' must be a list of " + count + " numbers");
      return false;
    }
    out.clear();
    for (const toml::node& n : *a) {
      double v = 0.0;
      // A bad element is reported at its own place, not at the list's. `out` then holds the
      // numbers before it, so it is of use only when the result is true.
      if (!number(n, name, v)) return false;
      out.push_back(v);
    }
    return true;
  }

  bool point3(const toml::node& node, const std::string& name, libgr::position3_t& p) {
    std::vector<double> v;
    if (!numbers(node, name, 3, 3, v)) return false;
    p = {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
    return true;
  }

  // A number is checked here, but a string is only copied. read_show and read_music resolve it at
  // once, while read_cue stores the expression as written.
  bool time(const toml::node& node, const std::string& name, time_expression_t& t) {
    if (node.is_number()) {
      t.is_number = true;
      return number(node, name, t.seconds);
    }
    if (const auto* s = node.as_string()) {
      t.is_number = false;
      t.text = s->get();
      return true;
    }
    m_d.error(place_of(node), "'" + name + "' must be a number of seconds or a time string");
    return false;
  }

  // A string, or a list of strings (at least one).
  bool names(const toml::node& node, const std::string& name, std::vector<std::string>& out) {
    // One string becomes a list of one, so \"left\" and [\"left\"] read the same. An empty list
    // falls through to the error at the end, so a true result means at least one name.
    out.clear();
    if (const auto* s = node.as_string()) {
      out.push_back(s->get());
      return true;
    }
    const toml::array* a = node.as_array();
    if (a && !a->empty()) {
      for (const toml::node& n : *a) {
        std::string v;
        if (!string(n, name, v)) return false;
        out.push_back(v);
      }
      return true;
    }
    m_d.error(place_of(node), "'" + name + "' must be a string or a list of strings");
    return false;
  }

  // The beat by hand; manual_beat_map checks the values against the music.
  void read_music(const toml::table& music) {
    for (auto&& [key, node] : music) {
      const std::string k(key.str());
      if (k == "tempo") {
        double bpm = 0.0;
        if (number(node, k, bpm)) m_doc.music_settings.tempo = bpm;
      } else if (k == "downbeat") {
        time_expression_t t;
        double s = 0.0;
        std::string why;
        if (!time(node, k, t)) continue;
        // The downbeat is turned into seconds here, and when that fails the resolver's own reason
        // becomes the error message.
        if (resolve_cue_time(t, time_kind_t::instant, 0.0, {}, s, why))
          m_doc.music_settings.downbeat = s;
        else
          m_d.error(place_of(node), why);
      } else if (k == "beats_per_bar") {
        // value<std::int64_t>() also converts a float without a fraction, such as 4.0. The
        // is_integer() test refuses it, so only a number written as an integer counts.
        const auto v = node.value<std::int64_t>();
        if (node.is_integer() && v && *v >= 1 && *v <= 64)
          m_doc.music_settings.beats_per_bar = static_cast<int>(*v);
        else
          m_d.error(place_of(node), "'beats_per_bar' must be a whole number from 1 to 64");
      } else {
        unknown(key, "[music]", {"tempo", "downbeat", "beats_per_bar"});
      }
    }
  }

  void read_show(const toml::table& show) {
    for (auto&& [key, node] : show) {
      const std::string k(key.str());
      if (k == "title") {
        // The result may be ignored here and for the other plain texts: string() has reported the
        // error and leaves the field untouched.
        string(node, k, m_doc.title);
      } else if (k == "venue") {
        string(node, k, m_doc.venue);
      } else if (k == "date") {
        string(node, k, m_doc.date);
      } else if (k == "designer") {
        string(node, k, m_doc.designer);
      } else if (k == "music") {
        placed_t<std::string> music{{}, place_of(node)};
        if (string(node, k, music.value)) m_doc.music = music;
      } else if (k == "music_start") {
        time_expression_t t;
        if (time(node, k, t)) {
          double s = 0.0;
          std::string why;
          if (!resolve_cue_time(t, time_kind_t::instant, 0.0, {}, s, why))
            m_d.error(place_of(node), why);
          else if (!(std::fabs(s) <= max_show_time_s))
            m_d.error(place_of(node), "'music_start' must be within 24 h (86400 s) of the show's start");
          else
            m_doc.music_start = s;
        }
      } else if (k == "seed") {
        // TOML integers are signed 64-bit, so a seed goes from 0 to 2^63 - 1 and the cast cannot
        // change it.
        const auto v = node.value<std::int64_t>();
        if (node.is_integer() && v && *v >= 0)
          m_doc.seed = static_cast<std::uint64_t>(*v);
        else
          m_d.error(place_of(node), "'seed' must be a whole number, 0 or more");
      } else if ((k == "timecode" || k == "firing") && table(key, node, "{ ... }")) {
        read_firing(k, *node.as_table());
      } else if (k != "timecode" && k != "firing") {
        unknown(key, "[show]", {"title", "venue", "date", "designer", "music", "music_start", "seed", "timecode", "firing"});
      }
    }
  }

  void read_site(const toml::table& site) {
    for (auto&& [key, node] : site) {
      const std::string k(key.str());
      if (k == "audience" || k == "audience_area") {
        read_audience(node, k);
      } else if (k == "position") {
        const toml::array* a = node.as_array();
        // Once this holds, each element is a table, so the loop below can dereference as_table()
        // without a test of its own.
        if (!a || !a->is_array_of_tables()) {
          m_d.error(place_of(key.source()), "'position' must be tables [[site.position]]");
          continue;
        }
        // Checked before the loop, so a site over the limit has none of its positions read. The
        // other keys of [site] are still read.
        if (a->size() > max_site_positions) {
          m_d.error(place_of(key.source()), "the site has " + std::to_string(a->size()) + " positions; a site may have at most " +
                                                std::to_string(max_site_positions));
          continue;
        }
        for (const toml::node& p : *a) read_position(*p.as_table());
      } else if (k == "camera" && table(key, node, "{ eye = [x, y, z], target = [x, y, z] }")) {
        // The key's place goes along because a missing `eye` or `target` has no place of its own
        // to report.
        read_camera(*node.as_table(), place_of(key.source()));
      } else if (k == "water") {
        if (node.is_boolean())
          m_doc.water = node.value<bool>().value_or(false);
        else
          m_d.error(place_of(node), "'water' must be true or false");
      } else if (k == "wind") {
        read_wind(node);
      } else if (k != "camera") {
        unknown(key, "[site]", {"audience", "audience_area", "position", "camera", "water", "wind"});
      }
    }
  }

  // wind = [x, y]: metres per second towards east and north.
  void read_wind(const toml::node& node) {
    std::vector<double> v;
    if (!numbers(node, "wind", 2, 2, v)) return;
    // The limits apply to the length of the vector, not to each part: [6, 8] is a wind of 10 m/s.
    const double speed = std::hypot(v[0], v[1]);
    char text[160];
    // Too strong a wind is an error and leaves m_doc.wind unset. The lower limit below only warns,
    // and the wind is still stored. The warning speaks in km/h, so 10 m/s would be shown as 36.
    if (speed > script_physics::wind_most) {
      std::snprintf(text, sizeof text, "'wind' of %.1f m/s is more than %.0f m/s", speed, script_physics::wind_most);
      m_d.error(place_of(node), text);
      return;
    }
    if (speed > script_physics::wind_postponed) {
      std::snprintf(text, sizeof text, "a wind of %.0f km/h: shows are put off above %.0f km/h", speed * 3.6,
                    script_physics::wind_postponed * 3.6);
      m_d.warning(place_of(node), text);
    }
    m_doc.wind = libgr::position2_t{static_cast<float>(v[0]), static_cast<float>(v[1])};
  }

  void read_audience(const toml::node& node, const std::string& k) {
    const bool area = k == "audience_area";
    // Two points make a line, but an area needs three corners.
    const std::size_t least = area ? 3 : 2;
    const toml::array* a = node.as_array();
    // A TOML table cannot hold the same key twice, so points already in the list came from the
    // other audience key.
    if (!m_doc.audience.empty()) {
      m_d.error(place_of(node), "give the audience as a line or as an area, not both");
      return;
    }
    if (!a || a->size() < least) {
      m_d.error(place_of(node), "'" + k + "' must be a list of " + std::to_string(least) +
                                    " or more points [x, y]");
      return;
    }
    for (const toml::node& p : *a) {
      std::vector<double> v;
      if (!numbers(p, k + "' point '", 2, 2, v)) return;
      m_doc.audience.push_back({static_cast<float>(v[0]), static_cast<float>(v[1])});
    }
    // Set only after the points have been read, so the flag describes the list that was stored.
    m_doc.audience_is_area = area;
  }

  void read_position(const toml::table& t) {
    // The count at the start is compared with the count at the end, so an error anywhere in this
    // table, even an unknown key, marks the position as broken.
    const unsigned errors = m_d.errors();
    position_document_t p;
    p.place = place_of(t);
    bool named = false, placed = false;
    for (auto&& [key, node] : t) {
      const std::string k(key.str());
      if (k == "name") {
        named = string(node, k, p.name.value);
        p.name.place = place_of(node);
      } else if (k == "at") {
        std::vector<double> v;
        // The height may be left out and is then 0: [10, 5] becomes (10, 5, 0).
        if (numbers(node, k, 2, 3, v)) {
          placed = true;
          p.at = {static_cast<float>(v[0]), static_cast<float>(v[1]),
                  static_cast<float>(v.size() == 3 ? v[2] : 0.0)};
        }
      } else if (k == "modules") {
        read_modules(node, p.modules);
      } else if (k == "pins") {
        int pins = 0;
        // The default number of pins stays when the key is absent or its value is refused.
        if (whole(node, k, 1, 1000, pins)) p.pins = static_cast<unsigned>(pins);
      } else {
        unknown(key, "[[site.position]]", {"name", "at", "modules", "pins"});
      }
    }
    // A `name` or `at` of the wrong type has already been reported by its reader. The contains()
    // tests limit these two errors to a key that is absent.
    if (!named && !t.contains("name")) m_d.error(p.place, "a position needs a 'name'");
    if (!placed && !t.contains("at")) m_d.error(p.place, "a position needs 'at = [x, y]'");
    // A broken position with a readable name goes to broken_positions, so that cues naming it need
    // not be reported again. One without a name goes to neither list, as no cue could refer to it.
    if (named && placed && m_d.errors() == errors)
      m_doc.positions.push_back(p);
    else if (named)
      m_doc.broken_positions.push_back(p.name.value);
  }

  void read_camera(const toml::table& t, const place_t& where) {
    site_camera_t camera;
    camera.given = true;
    bool eye = false, target = false;
    for (auto&& [key, node] : t) {
      const std::string k(key.str());
      if (k == "eye")
        eye = point3(node, k, camera.eye);
      else if (k == "target")
        target = point3(node, k, camera.target);
      else
        unknown(key, "the camera", {"eye", "target"});
    }
    // The camera is stored only when both points were read. When one is present but malformed, its
    // own error has been told, and the second branch stays silent.
    if (eye && target)
      m_doc.camera = camera;
    else if (!t.contains("eye") || !t.contains("target"))
      m_d.error(where, "the camera needs both 'eye' and 'target'");
  }

  void read_library(const toml::table& library) {
    for (auto&& [key, node] : library) {
      std::vector<std::string> files;
      if (key.str() != "include") {
        unknown(key, "[library]", {"include"});
      } else if (names(node, "include", files)) {
        // Each file gets the place of the whole `include` value, so errors about different files
        // of one list point to the same spot.
        for (std::string& f : files) m_doc.includes.push_back({std::move(f), place_of(node)});
      }
    }
  }

  void read_cues(const toml::key& key, const toml::node& node) {
    const toml::array* a = node.as_array();
    if (!a || !a->is_array_of_tables()) {
      m_d.error(place_of(key.source()), "'cue' must be tables [[cue]]");
      return;
    }
    // The limit is tested before the loop, so a script over it gets this one error and no cues.
    if (a->size() > max_script_cues) {
      m_d.error(place_of(key.source()), "the script has " + std::to_string(a->size()) +
                                            " cues; a script may have at most " + std::to_string(max_script_cues));
      return;
    }
    for (const toml::node& c : *a) read_cue(*c.as_table());
  }

  // The fixed keys are tested first, then the words, then the numbers. An effect parameter named
  // like a fixed key or a word would therefore never arrive in `numbers`. A value is stored only
  // after its reader accepted it, so an optional field left empty means absent or already
  // reported.
  void read_cue(const toml::table& t) {
    const unsigned errors = m_d.errors();
    cue_document_t cue;
    cue.place = place_of(t);
    for (auto&& [key, node] : t) {
      const std::string k(key.str());
      const place_t at = place_of(node);
      if (k == "at") {
        placed_t<time_expression_t> v{{}, at};
        if (time(node, k, v.value)) cue.at = v;
      } else if (k == "step") {
        placed_t<time_expression_t> v{{}, at};
        if (time(node, k, v.value)) cue.step = v;
      } else if (k == "effect") {
        placed_t<std::string> v{{}, at};
        if (string(node, k, v.value)) cue.effect = v;
      } else if (k == "product") {
        placed_t<std::string> v{{}, at};
        if (string(node, k, v.value)) cue.product = v;
      } else if (k == "position") {
        placed_t<std::vector<std::string>> v{{}, at};
        if (names(node, k, v.value)) cue.positions = v;
      } else if (k == "colour") {
        placed_t<std::vector<std::string>> v{{}, at};
        if (names(node, k, v.value)) cue.colours = v;
      } else if (k == "angle") {
        placed_t<std::vector<double>> v{{}, at};
        double one = 0.0;
        // The node's type picks the reader: an array must be a [from, to] pair, anything else a
        // single number. So 45 is stored as {45} and [-30, 30] as {-30, 30}, and the length of the
        // list tells a range from one angle.
        if (node.is_array() ? numbers(node, k, 2, 2, v.value) : number(node, k, one)) {
          if (!node.is_array()) v.value = {one};
          cue.angle = v;
        }
      } else if (k == "note") {
        string(node, k, cue.note);
      } else if (k == "module" || k == "pin") {
        placed_t<int> v{{}, at};
        // Pins count from 1, but module 0 is allowed. Both end at 1000.
        if (whole(node, k, k == "pin" ? 1 : 0, 1000, v.value)) (k == "pin" ? cue.pin : cue.module) = v;
      } else if (is_cue_word(k)) {
        placed_t<std::string> v{{}, at};
        if (string(node, k, v.value)) cue.words.emplace_back(k, v);
      } else if (is_cue_number(k)) {
        placed_t<double> v{{}, at};
        if (number(node, k, v.value)) cue.numbers.emplace_back(k, v);
      } else {
        // Gathered only for a key that matched nothing, to suggest a near name. A new key in the
        // chain above must be added here too, or it will not be suggested.
        std::vector<std::string> known{"at",   "effect", "product", "position", "colour", "angle",
                                       "step", "note",   "module",  "pin"};
        for (const std::string& n : cue_numbers()) known.push_back(n);
        for (const auto& [n, what] : shared_words()) known.push_back(n);
        known.push_back("shot_effect");
        unknown(key, "[[cue]]", known);
      }
    }
    // A cue with errors is kept and marked, not dropped, so the cues that were read match the
    // [[cue]] tables one for one. The count taken at the start confines the mark to this cue's own
    // errors.
    cue.broken = m_d.errors() != errors;
    m_doc.cues.push_back(std::move(cue));
  }

  // A whole number in [least, most].
  bool whole(const toml::node& node, const std::string& name, int least, int most, int& value) {
    // As with the seed, 3.0 is refused although it would convert. Both bounds are ints, so a value
    // between them fits the cast.
    const auto v = node.value<std::int64_t>();
    if (node.is_integer() && v && *v >= least && *v <= most) {
      value = static_cast<int>(*v);
      return true;
    }
    m_d.error(place_of(node), "'" + name + "' must be a whole number from " + std::to_string(least) +
                                  " to " + std::to_string(most));
    return false;
  }

  void read_modules(const toml::node& node, std::vector<unsigned>& out) {
    const toml::array* a = node.as_array();
    // An empty list is an error, so an empty `modules` in the stored position means that the key
    // was left out.
    if (!a || a->empty()) {
      m_d.error(place_of(node), "'modules' must be a list of module numbers");
      return;
    }
    for (const toml::node& n : *a) {
      int module = 0;
      if (!whole(n, "modules", 0, 1000, module)) return;
      // A repeated module stops the reading and leaves the earlier ones in `out`. The error counts
      // against the position, which read_position then does not store.
      if (std::find(out.begin(), out.end(), static_cast<unsigned>(module)) != out.end()) {
        m_d.error(place_of(n), "module " + std::to_string(module) + " is listed twice");
        return;
      }
      out.push_back(static_cast<unsigned>(module));
    }
  }

  // timecode = { fps, lead_in } and firing = { system, resolution }.
  void read_firing(const std::string& which, const toml::table& t) {
    script_firing_t& f = m_doc.firing;
    // One function reads both tables, and this flag ties each key to its own: `fps` inside
    // `firing` ends in the unknown key error below.
    const bool timecode = which == "timecode";
    for (auto&& [key, node] : t) {
      const std::string k(key.str());
      double v = 0.0;
      if (timecode && k == "fps") {
        if (!number(node, k, v)) continue;
        // Comparing doubles exactly works because 29.97 in the script and 29.97 here are rounded
        // to the same double. A more precise rate such as 29.97003 is refused.
        if (v == 24 || v == 25 || v == 29.97 || v == 30)
          f.fps = v;
        else
          m_d.error(place_of(node), "'fps' must be 24, 25, 29.97 (drop frame) or 30");
      } else if (timecode && k == "lead_in") {
        if (!number(node, k, v)) continue;
        if (v >= 0 && v <= 3600)
          f.lead_in = v;
        else
          m_d.error(place_of(node), "'lead_in' must be 0 to 3600 seconds");
      } else if (!timecode && k == "system") {
        std::string system;
        if (!string(node, k, system)) continue;
        // The name must match exactly, upper and lower case included; a near miss is refused with
        // a suggestion.
        if (std::find(firing_system_names.begin(), firing_system_names.end(), system) != firing_system_names.end())
          f.system = system;
        else
          m_d.error(place_of(node), "unknown firing system '" + system + "'" +
                                        suggestion(system, firing_system_names));
      } else if (!timecode && k == "resolution") {
        if (!number(node, k, v)) continue;
        // Zero is refused, while exactly 1 second is allowed.
        if (v > 0 && v <= 1)
          f.resolution = v;
        else
          m_d.error(place_of(node), "'resolution' must be more than 0 and at most 1 second");
      } else {
        unknown(key, "the " + which + " table",
                timecode ? std::vector<std::string>{"fps", "lead_in"}
                         : std::vector<std::string>{"system", "resolution"});
      }
    }
  }

  diagnostics_t& m_d;
  script_document_t& m_doc;
};

}  // namespace

void read_script_document(std::string_view text, diagnostics_t& diagnostics,
                          script_document_t& document) {
  // Nesting is measured on the raw text before toml++ gets it. Text nested too deep is reported at
  // the place put in `deep` and is never parsed.
  if (place_t deep; !toml_nesting_fits(text, deep)) {
    diagnostics.error(deep, toml_nesting_message());
    return;
  }
  toml::table root;
  try {
    // Parsing ends at the first syntax error, so at most one is reported and the document stays as
    // it was passed in. Only parse_error is caught; something like a failed allocation still goes
    // up to the caller.
    root = toml::parse(text, diagnostics.file());
  } catch (const toml::parse_error& e) {
    diagnostics.error(place_of(e.source()), toml_syntax_message(e.description()));
    return;
  }
  // The reader copies strings and numbers out of the tree, so nothing in the document points into
  // `root` or `text` after the return. Errors go only to the diagnostics, which the caller must
  // check before using the document.
  reader_t(diagnostics, document).read(root);
}

}  // namespace hokuva
