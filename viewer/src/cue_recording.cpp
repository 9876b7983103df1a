// The recording keys: C drops a cue at the playhead (on the nearest beat
// when B has turned snapping on), M a marker into the .beats file, Ctrl+Z
// takes the last of either out again; E, K and P choose the effect, calibre
// and position. The files get text appended, so comments and layout stay,
// and the show is compiled again at once.
#include "cue_recording.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "hokuva/music/beat_cache.h"
#include "hokuva/script/effect_library.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_beats.h"
#include "hokuva/script/script_edit.h"
#include "hokuva/music/waveform.h"
#include "hokuva/music/waveform_cache.h"
#include "libutils/regular_file.h"
#include "window_state.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

// Buckets of the waveform under the timeline: finer than any window is wide.
constexpr std::size_t waveform_buckets = 4096;

// What is wrong with the script once the cue's text is appended: the
// first error the compiler finds; empty when it compiles.
std::string cue_problem(const std::string& script, const std::string& cue_text) {
  std::string text, reason;
  if (!libutils::read_regular_file(script, libutils::show_script_file, text, reason)) return reason.insert(0, "the script ");
  if (!text.empty() && text.back() != '\n') text += '\n';
  std::vector<script_diagnostic_t> found;
  compile_options_t quiet;
  quiet.report = false;
  quiet.diagnostics = &found;
  compiled_script_t trial;
  if (compile_script_text(text + cue_text, script, trial, quiet)) return {};
  for (const script_diagnostic_t& d : found)
    if (!d.warning) return d.message;
  return "the script does not compile with it";
}

}  // namespace

// Needs the beats sorted by time, as the search halves the list; only the two neighbours of t are
// then compared.
const beat_t* nearest_beat(const beat_map_t& map, double t) {
  if (map.beats.empty()) return nullptr;
  const auto after = std::lower_bound(map.beats.begin(), map.beats.end(), t,
                                      [](const beat_t& b, double v) { return b.time < v; });
  if (after == map.beats.begin()) return &*after;
  if (after == map.beats.end()) return &map.beats.back();
  const auto before = std::prev(after);
  // A tie goes to the earlier beat: with beats at 10.0 and 10.5, t = 10.25 gives 10.0.
  return t - before->time <= after->time - t ? &*before : &*after;
}

const beat_t* beat_at_or_before(const beat_map_t& map, double t) {
  // upper_bound finds the first beat strictly after t, so a beat exactly at t is the one before it
  // and is returned.
  const auto after = std::upper_bound(map.beats.begin(), map.beats.end(), t,
                                      [](double v, const beat_t& b) { return v < b.time; });
  return after == map.beats.begin() ? nullptr : &*std::prev(after);
}

std::string bar_beat_text(const beat_t& beat) {
  return "bar " + std::to_string(beat.bar) + "." + std::to_string(beat.beat);
}

std::string marker_line(const std::string& name, double seconds) {
  char text[64];
  // Rounds to milliseconds: 12.3456 becomes 12.346. Only the number goes through the fixed buffer,
  // so a long name cannot be cut.
  std::snprintf(text, sizeof text, " %.3f\n", seconds);
  return "marker " + name + text;
}

std::string by_hand_line(const std::string& what, double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, " %.3f\n", seconds);
  return what + text;
}

// Fills gaps first: with m1 and m3 taken the result is m2. The search ends because the marker list
// is finite.
std::string new_marker_name(const beat_map_t& map) {
  for (std::size_t n = 1;; ++n) {
    const std::string name = "m" + std::to_string(n);
    if (std::none_of(map.markers.begin(), map.markers.end(),
                     [&](const marker_t& m) { return m.name == name; }))
      return name;
  }
}

std::string recording_t::summary() const {
  if (script.empty() || effects.empty()) return {};
  std::string text = "record " + effects[effect];
  // Calibre 0 is left out of the text, as it stands for the effect's own.
  if (calibres[calibre] > 0.0f) {
    char mm[32];
    std::snprintf(mm, sizeof mm, " %g mm", static_cast<double>(calibres[calibre]));
    text += mm;
  }
  text += positions.empty() ? " (no position)" : " at " + positions[position];
  return text + (snap ? ", snap on" : ", snap off");
}

void ViewWindow::take_script(const compiled_script_t& script) {
  recording_t& r = m_recording;
  if (r.effects.empty()) {
    for (const effect_def_t& e : effect_library()) r.effects.push_back(e.name);
    r.calibres = {0.0f, 20.0f, 30.0f, 50.0f, 75.0f, 100.0f, 125.0f, 150.0f, 200.0f, 300.0f};
  }
  const std::string chosen = r.positions.empty() ? std::string() : r.positions[r.position];
  r.positions.clear();
  for (const site_position_t& p : script.site.positions) r.positions.push_back(p.name);
  const auto again = std::find(r.positions.begin(), r.positions.end(), chosen);
  r.position = again == r.positions.end() ? 0 : std::size_t(again - r.positions.begin());
  r.script = script.source;
  m_safety_warnings.clear();
  for (const script_diagnostic_t& d : script.safety) m_safety_warnings.push_back(d.text());
  r.music_start = script.music_start;
  r.preroll = script.preroll;
  r.beats = script.beats;
  // Music that is not there is the sound's to report, once.
  std::error_code ignored;
  const bool music_there = !script.music.empty() && std::filesystem::exists(script.music, ignored);
  if (!r.beats && (music_there || (script.music.empty() && script.music_settings.tempo))) {
    auto map = std::make_shared<beat_map_t>();
    if (script_beat_map(script, *map)) r.beats = std::move(map);
  }

  music_strip_t strip;
  if (script.music != r.music) {
    r.music = script.music;
    m_waveform.clear();
    // Kept beside the script: opening it again does not decode the whole track.
    if (music_there) load_or_summarise_waveform(r.music, waveform_path_for(script.source), waveform_buckets, m_waveform);
  }
  strip.wave = m_waveform;
  strip.start = static_cast<float>(script.music_start);
  if (r.beats) {
    strip.length = static_cast<float>(r.beats->duration);
    for (const beat_t& b : r.beats->beats)
      strip.beats.push_back({static_cast<float>(b.time + script.music_start), b.beat == 1, b.bar});
  }
  for (const script_cue_t& c : script.cues) strip.cues.push_back(static_cast<float>(c.effect_time));
  m_overlay.set_music(std::move(strip));
}

void ViewWindow::record_cue() {
  recording_t& r = m_recording;
  if (r.script.empty() || r.positions.empty()) {
    r.told = r.script.empty() ? "cues are recorded into a show script" : "the script's site has no position";
    manager().PostRedisplay();
    return;
  }
  const double t = current_show_time();
  recorded_cue_t cue;
  cue.effect = r.effects[r.effect];
  cue.caliber = r.calibres[r.calibre];
  cue.position = r.positions[r.position];
  const beat_t* beat = r.snap && r.beats ? nearest_beat(*r.beats, t - r.music_start) : nullptr;
  cue.at = beat ? bar_beat_text(*beat) : format_clock_time(std::max(0.0, t - r.preroll));
  // The script with the cue must still compile: a cue whose launch would
  // come before the show starts is refused here, not in the file.
  if (const std::string problem = cue_problem(r.script, cue_table_text(cue)); !problem.empty()) {
    r.told = std::string("cue not recorded: ").append(problem);
    manager().PostRedisplay();
    return;
  }
  std::string appended, why;
  if (!append_to_file(r.script, cue_table_text(cue), appended, &why)) {
    r.told = std::string("cue not recorded: the script ").append(why);
    manager().PostRedisplay();
    return;
  }
  r.edits.push_back({r.script, appended, "cue at " + cue.at});
  r.told = "added " + r.edits.back().what;
  reload_after_edit();
}

void ViewWindow::record_marker() {
  recording_t& r = m_recording;
  const double t = current_show_time() - r.music_start;
  if (r.music.empty() || !r.beats || t < 0.0) {
    r.told = r.music.empty() || !r.beats ? "markers need the script's music" : "a marker lies within the music";
    manager().PostRedisplay();
    return;
  }
  const beat_t* beat = r.snap ? nearest_beat(*r.beats, t) : nullptr;
  const std::string name = new_marker_name(*r.beats);
  const std::string file = beats_path_for(r.script);
  std::string appended, why;
  if (!append_to_file(file, marker_line(name, beat ? beat->time : t), appended, &why)) {
    r.told = std::string("marker not recorded: the .beats file ").append(why);
    manager().PostRedisplay();
    return;
  }
  r.edits.push_back({file, appended, "marker " + name});
  r.told = "added " + r.edits.back().what;
  reload_after_edit();
}

// T and D: a beat tapped along, or "a bar starts here", at the play head,
// into the music's .beats file, where the map is laid out anew from them.
void ViewWindow::record_by_hand(bool downbeat) {
  recording_t& r = m_recording;
  const double t = current_show_time() - r.music_start;
  const char* what = downbeat ? "downbeat" : "tap";
  if (r.music.empty() || !r.beats || t < 0.0) {
    r.told = r.music.empty() || !r.beats ? std::string(what) + "s need the script's music"
                                         : std::string("a ") + what + " lies within the music";
    manager().PostRedisplay();
    return;
  }
  const std::string file = beats_path_for(r.script);
  std::string appended;
  if (!append_to_file(file, by_hand_line(what, t), appended)) return;
  r.edits.push_back({file, appended, std::string(what) + " at " + format_clock_time(t)});
  r.told = "added " + r.edits.back().what;
  reload_after_edit();
}

void ViewWindow::undo_recording() {
  recording_t& r = m_recording;
  if (r.edits.empty()) {
    r.told = "nothing recorded to undo";
    manager().PostRedisplay();
    return;
  }
  // Copied, because pop_back destroys the entry while its file and text are still needed. The
  // entry is gone even if the removal fails, so the next undo takes the edit before it.
  const recording_t::edit_t edit = r.edits.back();
  r.edits.pop_back();
  r.told = remove_from_file(edit.file, edit.text) ? "took out " + edit.what : "could not take out " + edit.what;
  reload_after_edit();
}

bool recording_t::calibre_fits(std::size_t k) const {
  if (calibres[k] <= 0.0f) return true;  // the effect's own always does
  const effect_def_t* e = find_effect(effects[effect]);
  // Both ends of the range count as fitting, and so does any calibre for an effect the library
  // does not find.
  return !e || (calibres[k] >= e->caliber.low && calibres[k] <= e->caliber.high);
}

void ViewWindow::choose_next(char what) {
  recording_t& r = m_recording;
  if (what == 'b') r.snap = !r.snap;
  // Only calibres the effect is made in: a cue out of its range would not compile.
  if (what == 'e' && !r.effects.empty()) {
    r.effect = (r.effect + 1) % r.effects.size();
    // The new effect may not be made in the chosen calibre; index 0, the effect's own, always
    // fits.
    if (!r.calibre_fits(r.calibre)) r.calibre = 0;
  }
  // Steps past calibres that do not fit and ends at the latest at index 0. For a range of 75 to
  // 125, the step from 125 skips 150, 200 and 300 and lands on 0.
  if (what == 'k' && !r.calibres.empty()) do
      r.calibre = (r.calibre + 1) % r.calibres.size();
    while (!r.calibre_fits(r.calibre));
  if (what == 'p' && !r.positions.empty()) r.position = (r.position + 1) % r.positions.size();
  // A choice is shown in the overlay, so a hidden one is opened.
  if (!m_overlay.visible()) toggle_overlay();
  manager().PostRedisplay();
}

void ViewWindow::reload_after_edit() {
  if (m_options.showfile && *m_options.showfile == m_recording.script) {
    reload_script_now();
    // Our own write is not a save to be read again.
    m_script_watch.watch(m_script_watch.paths());
  }
  manager().PostRedisplay();
}

}  // namespace hokuva
