/*
 * Makes the beat map a script's cues are timed by and turns bar, beat and marker expressions into
 * seconds. make_script_beats() takes the map from the music's analysis, from a tempo set by hand
 * or from both; beat_map_resolver() calls it at the first expression and keeps the result for the
 * later ones. script_beat_map() hands out that kept map or makes one, and unsure_warning() words a
 * warning where the analysis is doubtful.
 */
#include "hokuva/script/script_beats.h"

#include <cmath>
#include <cstdio>

#include "hokuva/music/manual_beats.h"
#include "hokuva/music/time_expression.h"
#include "libutils/error.h"

namespace hokuva {

bool make_script_beats(const std::string& script_path, const std::string& music,
                       const music_settings_t& settings, const analyser_fn& analyse,
                       beat_map_t& map, std::string& error) {
  map = {};
  analysis_options_t options;
  // Without a bar length given, the music's own metre counts the bars.
  if (settings.beats_per_bar) options.beats_per_bar = *settings.beats_per_bar;
  else options.find_metre = true;
  // Either setting replaces the analysed beats by an even count. A downbeat alone still takes its
  // tempo from the analysis, so without music it is not enough.
  const bool by_hand = settings.tempo || settings.downbeat;
  if (!music.empty()) {
    if (!load_or_analyse(music, beats_path_for(script_path), map, options,
                         analyse ? analyse : analyser_fn(analyse_music))) {
      error = "no beat map of the music " + music;
      return false;
    }
    if (!by_hand) return true;
  } else if (!settings.tempo) {
    error = "the script has neither music nor a [music] tempo to count beats by";
    return false;
  }
  manual_tempo_t tempo;
  tempo.bpm = settings.tempo ? *settings.tempo : map.tempo;
  tempo.beats_per_bar = options.beats_per_bar;
  // A given downbeat wins, then the analysed beat 1 of bar 1; with neither, the default of
  // manual_tempo_t stands.
  if (settings.downbeat) {
    tempo.first_downbeat = *settings.downbeat;
  } else if (const beat_t* first = find_beat(map, 1, 1)) {
    tempo.first_downbeat = first->time;
  }
  if (!settings.tempo && !(map.tempo > 0)) {
    error = "the music has no steady beat: give [music] tempo";
    return false;
  }
  // Read before manual_beat_map() writes its result into the same map.
  const double span = music.empty() ? unaccompanied_beat_span : map.duration;
  if (!manual_beat_map(tempo, span, map, error)) {
    error = "[music]: " + error;
    return false;
  }
  // Beats tapped in the viewer correct a tempo set by hand as well.
  apply_manual_beats(map);
  return true;
}

bool script_beat_map(const compiled_script_t& script, beat_map_t& map, const analyser_fn& analyse) {
  // Reusing the compiled map keeps the caller on the same beats as the cues.
  if (script.beats) {
    map = *script.beats;
    return true;
  }
  std::string error;
  if (make_script_beats(script.source, script.music, script.music_settings, analyse, map, error))
    return true;
  libutils::report_line(script.source + ": " + error);
  return false;
}

// made is captured by reference and must outlive the resolver. The failure text is held by a
// shared pointer, so copies of the resolver share it.
time_resolver_t beat_map_resolver(const std::string& script_path, const std::string& music,
                                  double music_start, const music_settings_t& settings,
                                  const analyser_fn& analyse,
                                  std::shared_ptr<const beat_map_t>& made) {
  // A map that could not be made fails every later expression the same way
  // without trying again.
  auto failure = std::make_shared<std::string>();
  return [=, &made](std::string_view expression, time_kind_t kind, double from, double& seconds,
                    std::string& error) {
    if (!failure->empty()) return error = *failure, false;
    if (!made) {
      auto map = std::make_shared<beat_map_t>();
      if (!make_script_beats(script_path, music, settings, analyse, *map, *failure)) {
        error = *failure;
        return false;
      }
      // Set only after success, so a map found in made is complete.
      made = std::move(map);
    }
    // from is script time, and the map counts music time: with music_start 10, a duration from 25
    // is measured at 15 s of the music. The length itself needs no shift, unlike an instant, where
    // 15 becomes 25.
    if (kind == time_kind_t::duration)
      return note_value_seconds(expression, *made, from - music_start, seconds, error);
    if (!resolve_time(expression, *made, seconds, error)) return false;
    seconds += music_start;
    return true;
  };
}

std::string unsure_warning(const beat_map_t& map, std::string_view expression, double music_time) {
  // Bars and beats are counted from bar 1; a marker is a time of its own.
  const bool counted = expression.substr(0, 3) == "bar" || expression.substr(0, 4) == "beat";
  if (!counted && expression.substr(0, 7) != "marker:") return {};
  for (const unsure_t& u : map.unsure) {
    // A doubtful bar 1 shifts the whole count, so it concerns counted expressions at any time but
    // not markers. Other reasons apply only within their stretch, ends included, and the first
    // match is the one reported.
    const bool applies = u.reason == "bar-1" ? counted : music_time >= u.from && music_time <= u.to;
    if (!applies) continue;
    const char* what =
        u.reason == "bar-1" ? "where bar 1 falls" : u.reason == "tempo" ? "uneven beats" : "quiet music";
    char span[64];
    std::snprintf(span, sizeof span, "%.3f to %.3f s", u.from, u.to);
    std::string text = "'";
    text.append(expression);
    text += "' relies on the beat map where its analysis is unsure (";
    text += what;
    text += ", ";
    text += span;
    text += " of the music): check it by ear, or set it with T and D in the viewer";
    return text;
  }
  return {};
}

}  // namespace hokuva
