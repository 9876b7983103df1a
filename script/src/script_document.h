#pragma once
// A script as read from TOML, before names, ranges and times are checked:
// every value keeps the place it was written.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "hokuva/script/script.h"

namespace hokuva {

struct place_t {
  unsigned line = 0, column = 0;
};

template <typename T>
struct placed_t {
  T value{};
  place_t place;
};

struct cue_document_t {
  place_t place;
  std::optional<placed_t<time_expression_t>> at;
  std::optional<placed_t<std::string>> effect;
  // A product's part number, in place of an effect.
  std::optional<placed_t<std::string>> product;
  // A name or a list of names.
  std::optional<placed_t<std::vector<std::string>>> positions;
  // A single colour or a list.
  std::optional<placed_t<std::vector<std::string>>> colours;
  // One angle, or a [from, to] range for a fan.
  std::optional<placed_t<std::vector<double>>> angle;
  std::optional<placed_t<time_expression_t>> step;
  // caliber, azimuth, count, the shared options and the effect's own
  // numbers, in script order; the shared words (trail, pattern, ...).
  std::vector<std::pair<std::string, placed_t<double>>> numbers;
  std::vector<std::pair<std::string, placed_t<std::string>>> words;
  std::string note;
  std::optional<placed_t<int>> module, pin;
  // A value of it had an error, already told: the cue is not compiled.
  bool broken = false;
};

struct position_document_t {
  placed_t<std::string> name;
  libgr::position3_t at{};
  place_t place;
  std::vector<unsigned> modules;
  unsigned pins = 18;
};

struct script_document_t {
  std::string title;
  std::string venue, date, designer;
  std::optional<placed_t<std::string>> music;
  double music_start = 0.0;
  music_settings_t music_settings;
  std::uint64_t seed = 0;
  script_firing_t firing;
  std::vector<position_document_t> positions;
  std::vector<libgr::position2_t> audience;
  bool audience_is_area = false;
  std::optional<site_camera_t> camera;
  bool water = false;
  std::optional<libgr::position2_t> wind;
  std::vector<cue_document_t> cues;
  // Names of positions that had an error, already told: a cue naming one is
  // not compiled, and not told again.
  std::vector<std::string> broken_positions;
  // [library] include: effect files, as written.
  std::vector<placed_t<std::string>> includes;
};

// Collects a script's errors and warnings with their places.
class diagnostics_t {
 public:
  explicit diagnostics_t(std::string file) : m_file(std::move(file)) {}
  void error(const place_t& place, std::string message) { add(place, false, std::move(message)); }
  void warning(const place_t& place, std::string message) { add(place, true, std::move(message)); }
  // What the script does that a designer may not expect, though it is no fault.
  void note(const place_t& place, std::string message) {
    add(place, true, std::move(message));
    m_list.back().note = true;
  }
  bool failed() const { return m_errors != 0; }
  unsigned errors() const { return m_errors; }
  const std::vector<script_diagnostic_t>& list() const { return m_list; }
  const std::string& file() const { return m_file; }
  // An error or a warning of another file, as it is.
  void add(script_diagnostic_t item) {
    if (!item.warning) ++m_errors;
    m_list.push_back(std::move(item));
  }
  // Another file's errors and warnings, each keeping its own file name.
  void absorb(const diagnostics_t& other) {
    m_list.insert(m_list.end(), other.m_list.begin(), other.m_list.end());
    m_errors += other.m_errors;
  }

 private:
  void add(const place_t& place, bool warning, std::string message) {
    m_list.push_back({m_file, place.line, place.column, warning, std::move(message)});
    if (!warning) ++m_errors;
  }
  std::string m_file;
  std::vector<script_diagnostic_t> m_list;
  unsigned m_errors = 0;
};

// Reads the TOML text; syntax errors, unknown keys and values of the wrong
// type go to `diagnostics`. The document is complete only when no error was
// added.
void read_script_document(std::string_view text, diagnostics_t& diagnostics,
                          script_document_t& document);

}  // namespace hokuva
