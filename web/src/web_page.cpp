/*
 * Gathers a show into a web_show_t and writes that as one HTML page. read_web_show tries the name
 * as a show script, then as a built-in show, then as a show file, and stores the files the page
 * needs under their paths in the page. web_page_html turns the struct into JSON and puts it, with
 * the style, module, shaders and page code, in place of markers in the HTML part. read_web_show
 * leaves the note, duration, seat views, camera, music, sound and wind at their defaults;
 * web_page_html writes whatever they hold by then.
 */
#include "hokuva/web/web_page.h"

#include <cmath>
#include <filesystem>
#include <set>

#include "hokuva/script/product_list.h"
#include "hokuva/script/script_beats.h"
#include "hokuva/script/script_path.h"
#include "hokuva/script/script_physics.h"
#include "hokuva/show/built_in_shows.h"
#include "hokuva/show/loadsave.h"
#include "libutils/regular_file.h"
#include "web_json.h"
#include "web_page_parts.h"

namespace hokuva {

namespace {

// The most of a show file a page carries: a bigger show goes as its script.
constexpr libutils::file_kind_t page_show_file{"show file", 64u << 20};

bool read_file(const std::string& path, const libutils::file_kind_t& kind, std::string& bytes, std::string& reason) {
  if (libutils::read_regular_file(path, kind, bytes, reason)) return true;
  reason = path + ": " + reason;
  return false;
}

// Inlined in a <script>, a text never ends it early.
std::string script_safe(std::string text) {
  // In a JSON or JavaScript string \/ reads as /, so the string's value stays the same. Adding 3
  // steps over the replacement just written.
  for (std::size_t at = 0; (at = text.find("</", at)) != std::string::npos; at += 3) text.replace(at, 2, "<\\/");
  return text;
}

// Fills the first marker only; a text without the marker stays unchanged.
void replace(std::string& text, const std::string& marker, const std::string& by) {
  const std::size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), by);
}

// Quotes stay as they are, so the result suits text between tags, not an attribute's value.
std::string html_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '&') out += "&amp;";
    else out += c;
  }
  return out;
}

// Seats along the audience's line (or the edge of its area): near each end
// and in the middle, at a standing eye's height.
std::vector<web_seat_t> audience_seats(const site_t& site) {
  std::vector<libgr::position2_t> line = site.audience;
  if (line.size() < 2) return {};
  if (site.audience_is_area) line.push_back(line.front());
  // at[i] is the length walked from the first point to point i, so at.back() is the whole length.
  // A square with sides of 10, closed to a ring, has 0, 10, 20, 30 and 40, and its seats lie at 4,
  // 20 and 36.
  std::vector<double> at{0.0};
  for (std::size_t i = 1; i < line.size(); ++i)
    at.push_back(at.back() + std::hypot(line[i].x - line[i - 1].x, line[i].y - line[i - 1].y));
  std::vector<web_seat_t> seats;
  const char* const names[] = {"seat at one end", "seat in the middle", "seat at the other end"};
  const double shares[] = {0.1, 0.5, 0.9};
  for (int k = 0; k < 3; ++k) {
    const double want = shares[k] * at.back();
    std::size_t i = 1;
    while (i + 1 < line.size() && at[i] < want) ++i;
    // Points that coincide make a span of 0; the seat then stands on the segment's first point
    // instead of dividing by zero.
    const double span = at[i] - at[i - 1];
    const double f = span > 0 ? (want - at[i - 1]) / span : 0.0;
    seats.push_back({names[k],
                     libgr::position3_t{static_cast<float>(line[i - 1].x + f * (line[i].x - line[i - 1].x)),
                      static_cast<float>(line[i - 1].y + f * (line[i].y - line[i - 1].y)),
                      static_cast<float>(script_physics::eye_height)},
                     {}});
  }
  return seats;
}

// The deepest folder holding both.
std::filesystem::path common_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  // Compares whole path elements, not characters: /a/bc and /a/bd share /a.
  std::filesystem::path out;
  for (auto i = a.begin(), j = b.begin(); i != a.end() && j != b.end() && *i == *j; ++i, ++j) out /= *i;
  return out;
}

}  // namespace

bool web_page_available() { return !web_page_parts().module.empty(); }

bool read_web_show(const std::string& name, web_show_t& out, std::string& reason) {
  namespace fs = std::filesystem;
  out = {};
  if (is_show_script(name)) {
    std::error_code error;
    // With . and .. resolved, paths can be compared element by element in common_folder and in the
    // test for a product list beside the script.
    const std::string path = fs::absolute(name, error).lexically_normal().string();
    compiled_script_t script;
    compile_options_t options;
    // The page cannot analyse music, so the times resolved by this compile travel with it.
    options.resolved = &out.times;
    if (!compile_script_file(path, script, options)) return reason.clear(), false;
    out.script = true;
    out.title = script.title;
    // The page holds the files under /show/ as they lie below the folder
    // they share, so that it names no folder of the designer's machine; an
    // effect file the script names by its whole path is there as well.
    std::string script_text;
    if (!read_file(path, libutils::show_script_file, script_text, reason)) return false;
    std::vector<std::string> effect_files;
    // Starts at the script's folder and shrinks with the effect files: /u/shows/a.toml and
    // /u/effects/b.toml share /u, so the page holds /show/shows/a.toml and /show/effects/b.toml.
    // in_page reads shared by reference, so paths may be made only after this loop, when it is
    // final.
    fs::path shared = fs::path(path).parent_path();
    for (const std::string& file : script.included) {
      effect_files.push_back(fs::absolute(file, error).lexically_normal().string());
      shared = common_folder(shared, fs::path(effect_files.back()).parent_path());
    }
    const auto in_page = [&shared](const std::string& file) {
      return "/show/" + fs::path(file).lexically_relative(shared).generic_string();
    };
    out.path = in_page(path);
    out.files.push_back({out.path, script_text});
    std::set<std::string> placed{out.path};
    const auto add = [&](const std::string& at, const std::string& file, const libutils::file_kind_t& kind) {
      // A path already taken counts as done: a file listed twice is carried once, and the first
      // file placed keeps the path.
      if (!placed.insert(at).second) return true;
      web_file_t f{at, {}};
      if (!read_file(file, kind, f.bytes, reason)) return false;
      out.files.push_back(std::move(f));
      return true;
    };
    for (const std::string& file : effect_files) {
      if (!add(in_page(file), file, libutils::effect_file)) return false;
      if (script_text.find(file) != std::string::npos && !add(file, file, libutils::effect_file)) return false;
    }
    // A product list beside the script goes beside it; the user's own goes
    // where the page's data folder says.
    const libutils::file_kind_t product_list{"product list", max_product_list_bytes};
    const fs::path script_folder = fs::path(path).parent_path();
    for (const std::string& file : product_list_paths(path)) {
      if (fs::path(file).parent_path() == script_folder) {
        if (!add(in_page(file), file, product_list)) return false;
      } else {
        if (!add("/data/hokuva/products.csv", file, product_list)) return false;
        out.environment.emplace_back("XDG_DATA_HOME", "/data");
      }
    }
    for (const script_cue_t& cue : script.cues) out.cues.push_back(cue.effect_time);
    out.music_start = script.music_start;
    // The bars of the music for the timeline: the map the cues were timed
    // by, else the music's own (from its .beats file, or analysed now).
    beat_map_t map;
    // Without beats, music or a tempo there are no bars to find, and a beat map that fails just
    // leaves them empty; the show is still read. Beat times count from the music's start: a bar at
    // 2 s in music that starts at 3 s lands at show time 5.
    if ((script.beats || !script.music.empty() || script.music_settings.tempo) && script_beat_map(script, map))
      for (const beat_t& beat : map.beats)
        if (beat.beat == 1) out.bars.push_back(beat.time + script.music_start);
    out.seats = audience_seats(script.site);
    // The audience's middle, where the desktop's audience camera stands (the
    // site's camera when the script gives none).
    if (!script.site.audience.empty()) {
      libgr::position3_t middle = script.site.camera.eye;
      // The mean of the audience's points, not the halfway point along its line: x of 0, 10 and 50
      // gives 20, while the middle seat stands at 25.
      if (script.site.camera.given) {
        double x = 0.0, y = 0.0;
        for (const libgr::position2_t& p : script.site.audience) x += p.x, y += p.y;
        const double n = static_cast<double>(script.site.audience.size());
        middle = {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(script_physics::eye_height)};
      }
      // An audience of a single point gets no seats from audience_seats, so this is then the only
      // one.
      out.seats.insert(out.seats.begin(), web_seat_t{"audience", middle, {}});
    }
    return true;
  }
  // A built-in show is built by the page itself, to the last bit.
  if (const built_in_show_t* built_in = built_in_show_unless_file(name)) {
    // No file or path goes along; the name alone tells the page which show to build, and
    // web_page_html derives the kind from it.
    out.built_in = out.title = built_in->name;
    return true;
  }
  // A show file goes as it is, once it reads as one.
  std::vector<firework_t> show;
  // The loaded fireworks are dropped: loading only checks the file, and its bytes are read again
  // below, up to page_show_file's limit.
  load_report_t report;
  if (!load(name.c_str(), show, report)) {
    reason = name + ": " + (report.outcome == load_report_t::outcome_t::cannot_open ? "cannot be opened"
                                                                                     : describe(report));
    return false;
  }
  out.title = fs::path(name).filename().string();
  // A fixed path keeps the file's folder out of the page; its name goes into the title alone.
  out.path = "/show/show.hokuva";
  web_file_t file{out.path, {}};
  if (!read_file(name, page_show_file, file.bytes, reason)) return false;
  out.files.push_back(std::move(file));
  return true;
}

std::string web_page_html(const web_show_t& show) {
  const web_page_parts_t parts = web_page_parts();
  json_writer_t j;
  j.begin_object();
  j.key("title").string(show.title);
  j.key("note").string(show.note);
  // script wins over built_in, and a struct with neither counts as a show file.
  j.key("kind").string(show.script ? "script" : show.built_in.empty() ? "show" : "built-in");
  j.key("built_in").string(show.built_in);
  j.key("path").string(show.path);
  j.key("files").begin_array();
  for (const web_file_t& f : show.files) {
    j.begin_object().key("path").string(f.path);
    // The key tells the page how to read the bytes: text as it stands, or base64 for what a JSON
    // string could not carry.
    if (is_utf8(f.bytes)) j.key("text").string(f.bytes);
    else j.key("base64").base64(f.bytes);
    j.end_object();
  }
  j.end_array();
  j.key("environment").begin_array();
  for (const auto& [name, value] : show.environment) j.begin_array().string(name).string(value).end_array();
  j.end_array();
  j.key("times").begin_array();
  // The kind goes as a number, 1 for a duration and 0 otherwise, since the writer has no booleans.
  for (const resolved_time_t& t : show.times)
    j.begin_array().string(t.expression).number(t.kind == time_kind_t::duration ? 1 : 0).number(t.from).number(t.seconds).end_array();
  j.end_array();
  j.key("duration").number(show.duration);
  // Writes one array value, so it must follow a key or stand inside an array.
  const auto point = [&j](const libgr::position3_t& p) { j.begin_array().number(p.x).number(p.y).number(p.z).end_array(); };
  j.key("seats").begin_array();
  for (const web_seat_t& s : show.seats) {
    j.begin_object().key("name").string(s.name).key("views").begin_array();
    for (const web_view_t& v : s.views) {
      j.begin_object().key("aspect").number(v.aspect).key("eye");
      point(v.eye);
      j.key("target");
      point(v.target);
      j.key("fov").number(v.fov).end_object();
    }
    j.end_array().end_object();
  }
  j.end_array();
  j.key("camera");
  // An eye without a target, or a target without an eye, gives null, and the lens is dropped with
  // it.
  if (show.camera_eye && show.camera_target) {
    j.begin_object().key("eye");
    point(*show.camera_eye);
    j.key("target");
    point(*show.camera_target);
    j.key("fov").number(show.camera_fov).end_object();
  } else {
    j.null();
  }
  j.key("start_audience").number(show.start_audience ? 1 : 0);
  j.key("bars").begin_array();
  for (double b : show.bars) j.number(b);
  j.end_array();
  j.key("cues").begin_array();
  for (double c : show.cues) j.number(c);
  j.end_array();
  j.key("music");
  // The start time travels only with a soundtrack; a script's music_start alone is not written.
  if (show.music.empty()) j.null();
  else j.begin_object().key("start").number(show.music_start).key("data").base64(show.music).end_object();
  j.key("sound");
  if (show.sound.empty()) j.null();
  else j.base64(show.sound);
  j.key("sound_model").string(show.spatial_sound ? "spatial" : "plain");
  j.key("wind").begin_array().number(show.wind_x).number(show.wind_y).end_array();
  j.end_object();

  std::string html = parts.html;
  // Only the HTML title falls back to a default; the title in the data stays empty.
  replace(html, "<!--HOKUVA_TITLE-->", html_escaped(show.title.empty() ? "hokuva show" : show.title));
  replace(html, "/*HOKUVA_STYLE*/", parts.style);
  replace(html, "<!--HOKUVA_DATA-->", script_safe(j.text()));
  replace(html, "/*HOKUVA_MODULE*/", script_safe(parts.module));
  // The newline keeps a last shader line that lacks its own line end from running into the page
  // code.
  replace(html, "/*HOKUVA_PAGE*/", script_safe(parts.shaders + "\n" + parts.page));
  return html;
}

}  // namespace hokuva
