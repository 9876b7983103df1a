// Live reload of a show script: a save is compiled on a worker while the
// picture plays on, and the new show takes over at the same show time; a
// script that no longer compiles leaves the last good show playing, its
// error on standard error and in the overlay.
#include <sys/stat.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "hokuva/music/beat_cache.h"
#include "hokuva/script/script.h"
#include "hokuva/script/script_path.h"
#include "hokuva/script/site_settings_of.h"
#include "hokuva/show/show_physics.h"
#include "sound_music.h"
#include "window_state.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

// What the music a script plays is: its file as it stands on disk, and where
// the show starts it.
std::string music_identity(const compiled_script_t& script) {
  if (script.music.empty()) return {};
  struct stat st {};
  const bool there = ::stat(script.music.c_str(), &st) == 0;
  return script.music + "|" + std::to_string(script.music_start) + "|" +
         (there ? std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                      std::to_string(st.st_mtim.tv_nsec) + ":" + std::to_string(st.st_ino)
                : std::string("missing"));
}

// The files a save of which changes the show: the script, its beat file
// (markers and a hand-set beat) and its music.
std::vector<std::string> watched_files(const std::string& script, const std::string& music) {
  std::vector<std::string> files{script, beats_path_for(script)};
  if (!music.empty()) files.push_back(music);
  return files;
}

}  // namespace

void ViewWindow::watch_script() {
  if (!m_options.showfile || !is_show_script(*m_options.showfile)) return;
  // The script as it was opened to play, not compiled a second time.
  compiled_script_t script;
  bool compiled = m_opened_script.has_value();
  if (compiled) {
    script = std::move(*m_opened_script);
    m_opened_script.reset();
  } else {
    compile_options_t quiet;
    quiet.report = false;
    compiled = compile_script_file(*m_options.showfile, script, quiet);
  }
  if (compiled) {
    m_music_identity = music_identity(script);
    take_script(script);
    take_site(script.site);
    m_timecode_fps = script.firing.fps;
    m_lead_in = script.firing.lead_in;
  }
  m_script_watch.watch(watched_files(*m_options.showfile, compiled ? script.music : std::string()));
  // A script is seen at night from the audience, unless it or the command line says otherwise.
  if (!m_options.look_given) m_options.look = "night";
  if (!m_options.camera_given) {
    const site_camera_t& c = script.site.camera;
    if (compiled && c.given)
      m_script_camera = camera_t::looking({c.eye.x, c.eye.y, c.eye.z + launch_raise},
                                          {c.target.x, c.target.y, c.target.z + launch_raise});
    else
      m_options.camera = camera_preset_t::audience;
  }
}

void ViewWindow::timer() {
  if (!m_clock.paused() || m_script_watch.paths().empty()) return;
  // A save is shown at once, paused as the show is, once its compile is done.
  if (m_script_watch.changed(clock_now() / 1000)) reload_script();
  follow_reload();
  manager().Timer(this, paused_watch_seconds);
}

void ViewWindow::take_site(const site_t& site) {
  m_audience_eye.reset();
  if (!site.audience.empty() && !site.camera.given)
    m_audience_eye = libgr::position3_t{site.camera.eye.x, site.camera.eye.y, site.camera.eye.z + launch_raise};
  m_player.set_site(site_settings_of(site));
}

// A saved script compiled and made ready to play, away from the picture.
struct script_reload_t {
  bool compiled = false;
  std::vector<script_diagnostic_t> diagnostics;
  // The script opened as at the start, its recipes in the player.
  opened_show_t show;
  show_bounds_t bounds;
};

namespace {

std::unique_ptr<script_reload_t> compile_reload(const std::string& path) {
  auto r = std::make_unique<script_reload_t>();
  compile_options_t options;
  options.diagnostics = &r->diagnostics;
  // The same way in as at the start; a script's faults are its diagnostics.
  std::string reason;
  r->compiled = open_show(path, r->show, reason, {}, options);
  if (r->compiled) r->bounds = r->show.play->bounds();
  return r;
}

}  // namespace

void ViewWindow::reload_script() {
  // A save while one is compiling waits for it: the newest is compiled next.
  if (m_reloading.valid()) {
    m_reload_again = true;
    return;
  }
  m_reloading = std::async(std::launch::async, compile_reload, *m_options.showfile);
}

void ViewWindow::reload_script_now() {
  if (m_reloading.valid()) m_reloading.wait();
  follow_reload();
  take_reload(compile_reload(*m_options.showfile));
}

void ViewWindow::finish_pending_reload() {
  while (m_reloading.valid()) {
    m_reloading.wait();
    follow_reload();
  }
}

bool ViewWindow::follow_reload() {
  if (!m_reloading.valid() || m_reloading.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  take_reload(m_reloading.get());
  if (m_reload_again) {
    m_reload_again = false;
    reload_script();
  }
  return true;
}

void ViewWindow::take_reload(std::unique_ptr<script_reload_t> reload) {
  const compiled_script_t& script = reload->show.script;
  const std::vector<script_diagnostic_t>& diagnostics = reload->diagnostics;
  if (!reload->compiled) {
    // The first error in the overlay; standard error lists them all.
    m_script_error = "not reloaded: ";
    std::size_t errors = 0;
    for (const script_diagnostic_t& d : diagnostics)
      if (!d.warning && ++errors == 1) m_script_error += d.text();
    if (errors > 1) m_script_error += " (and " + std::to_string(errors - 1) + " more on standard error)";
    if (!m_overlay.visible()) toggle_overlay();
    manager().PostRedisplay();
    return;
  }
  m_script_error.clear();
  // The compile writes the beat file afresh for new music; that is no save.
  // Music of another name is watched from now on.
  const std::vector<std::string> files = watched_files(*m_options.showfile, script.music);
  if (files != m_script_watch.paths())
    m_script_watch.watch(files);
  else
    m_script_watch.accept(files[1]);
  // New music (another file, start or recording) replaces the soundtrack the
  // script brought, never one the command line named.
  const std::string music = music_identity(script);
  if (music != m_music_identity && m_options.music.empty() && m_music && !script.music.empty()) {
    // The old soundtrack plays on when the new one cannot be opened.
    if (auto replaced = open_music(script.music, static_cast<float>(script.music_start))) {
      m_music = std::move(replaced);
      m_music_identity = music;
    } else {
      m_script_error = "music not reloaded: " + script.music;
    }
  }
  // The same moment of the script: a pre-roll that grew moves it later in the show.
  const float t = current_show_time() + static_cast<float>(script.preroll - m_recording.preroll);
  take_script(script);
  take_site(script.site);
  m_timecode_fps = script.firing.fps;
  m_lead_in = script.firing.lead_in;
  m_player.take_show(std::move(reload->show), reload->bounds);
  set_overlay_timeline();
  // The camera and the pause stay as they are; the sounds before t are not played.
  seek(t);
}

}  // namespace hokuva
