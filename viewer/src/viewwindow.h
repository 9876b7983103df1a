// The viewer window: plays the show in real time and answers the keys.
#pragma once
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gl_extloader.h"
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "gems/glfwymgr4.h"
#include "hokuva/render/camera.h"
#include "hokuva/render/effects_resolution.h"
#include "hokuva/viewer/clock.h"
#include "hokuva/script/script.h"
#include "hokuva/music/waveform.h"
#include "big_show_loader.h"
#include "cue_recording.h"
#include "file_watch.h"
#include "options.h"
#include "overlay.h"
#include "show_clock.h"
#include "sound_effects.h"
#include "sound_music.h"
#include "show_player.h"
#include "window_state.h"

namespace hokuva {

struct script_reload_t;

class ViewWindow : public gems::glutyAPI4 {
 public:
  ViewWindow(int argc, char** argv);

  void reshape(int width, int height) override;
  void display() override;
  void keyboard(unsigned char key, int x, int y) override;
  void specialkey(int key, int x, int y) override;
  void idle() override;
  // While paused: looks at the watched script, as idle does while playing.
  void timer() override;
  void init() override;
  ~ViewWindow() override;
  void specialkeyup(int key, int x, int y) override;
  void mouse(int button, int state, int x, int y) override;
  void motion(int x, int y) override;
  void mousewheel(int wheel, int direction, int x, int y) override;

  // The show to play instead of reading the show file again (main has read
  // it to report its faults before any window opens).
  void give_show(opened_show_t show);

  int m_argc;
  char** m_argv;
  // The show, its frame step and its looks.
  show_player_t m_player;
  // The window's size and placement, the camera's matrices, the sound object.
  window_state_t m_window;
  // How far the launch and burst sounds have been started.
  effect_sounds_t m_effect_sounds;
  bool m_exposure = false;
  // Start, pause, speed and seeks of the show time.
  show_clock_t m_clock;
  // The show time of the last step, in microseconds.
  float m_showtime = 0.0f;
  // The resolution of the night look's glow, from what the frames cost, and
  // when the last frame was shown while playing (0: none since a pause).
  effects_resolution_t m_effects;
  clock_value_t m_last_display = 0;

  // The command line, read again from m_argc and m_argv.
  viewer_options_t m_options;
  // The camera the show is seen through: the fixed one unless --camera audience.
  camera_t m_camera = camera_t::specified();
  // Framed by V or --camera audience and not moved since: follows resizes.
  bool m_camera_framed = false;
  // The show time now, frozen while paused, in seconds.
  float current_show_time() const;
  // Jumps to show time t seconds; the sounds of the stretch jumped over are
  // not played, those after t play when their time comes.
  void seek(float t);
  void set_speed(float speed);
  // A big show file read on a worker after the window opens.
  show_loading_t m_loading;
  // A show script and its music, compiled again when saved.
  file_watch_t m_script_watch;
  // The first error of the last compile that failed, "" once one succeeds.
  std::string m_script_error;
  // The script's warnings about the audience's safety, as `check` writes them.
  std::vector<std::string> m_safety_warnings;
  // What the overlay shows now.
  overlay_state_t overlay_state() const;
  // The timecode of a loaded script, for the overlay; a rate of 0 without one.
  double m_timecode_fps = 0.0, m_lead_in = 0.0;
  // "HH:MM:SS:FF" of lead-in + show time; empty without a script.
  std::string overlay_timecode(double show_seconds) const;
  // The soundtrack (main opens it before the window), or null.
  std::unique_ptr<soundtrack_player_t> m_music;
  // The music the script's soundtrack was opened from (file, start, stamp).
  std::string m_music_identity;
  // The view a script gives its audience, when it gives one.
  std::optional<camera_t> m_script_camera;
  // Where a script's audience watches from (its middle at eye height), for
  // the audience camera; none without one.
  std::optional<libgr::position3_t> m_audience_eye;
  // Cues and markers recorded while the script plays (cue_recording.cpp).
  recording_t m_recording;
  std::vector<waveform_bucket_t> m_waveform;
  const overlay_t& overlay() const { return m_overlay; }
  // Waits for a save being compiled and takes it (tests, and nothing else,
  // need the moment it is in).
  void finish_pending_reload();

  // The player actions the keys are bound to (keys.cpp holds the table).
  void quit();
  void restart();
  void toggle_pause();
  void raise_offset_unit();
  void lower_offset_unit();
  void raise_offset_factor();
  void lower_offset_factor();
  void toggle_fullscreen();
  void toggle_look();
  void slower();
  void faster();
  void step_back();
  void step_forward();
  void frame_show();
  void toggle_overlay();
  void record_cue();
  void record_marker();
  void record_tap();
  void record_downbeat();
  void undo_recording();
  void toggle_snap();
  void next_effect();
  void next_calibre();
  void next_position();
  // Held Shift: long exposure while it is down.
  void start_exposure();
  void end_exposure();
  // Back to the start camera (and a redraw).
  void home_camera();
  // The pointer's camera moves, by a drag of dx, dy pixels.
  void orbit_by(int dx, int dy);
  void pan_by(int dx, int dy);

 private:
  GLFWwindow* window() const;
  void load_show();
  // Watches the show script named on the command line, if it is one.
  void watch_script();
  // Compiles the watched script again: the new show at the same show time,
  // pause and camera, or the old show on with the error shown.
  // Starts compiling the saved script on a worker; the picture plays on.
  void reload_script();
  // Compiles it here and takes it at once (a cue just recorded).
  void reload_script_now();
  // Takes a compile that has finished; true when one was taken.
  bool follow_reload();
  void take_reload(std::unique_ptr<script_reload_t> reload);
  // The recording keys' view of a compiled script: positions, beats, music.
  void take_script(const compiled_script_t& script);
  // The script's site as the looks draw it, from now on.
  void take_site(const site_t& site);
  void record_by_hand(bool downbeat);
  // 'b' snapping, 'e' effect, 'k' calibre, 'p' position.
  void choose_next(char what);
  void reload_after_edit();
  void finish_loading();
  // True while a big show is still loading: the pass draws the loading line.
  bool loading_step();
  // The one restart: show time 0, every shell re-armed; keep_camera at the
  // show's own restart at its end, which keeps a camera the user has moved.
  void restart_show(bool keep_camera);
  void step_time(int sign);
  // The show at the clock's time now: evaluated, handed to the look, its
  // sounds started; the show restarts when nothing is left to come. Every
  // frame, seek and step shows its moment through this.
  void play_moment();
  void select_look(std::string_view name);
  // Marks every launch and burst before show time t as heard.
  void skip_sounds_before(float t);
  // The camera's matrices into modelmtx and projmtx.
  void apply_camera();
  void follow_framebuffer(int w, int h);
  // Back to the start camera: the framed show under --camera audience, else
  // the fixed one.
  void start_camera();
  void show_title();
  void set_overlay_timeline();
  // The overlay over the finished frame; its timeline seeks from the mouse callbacks.
  void draw_overlay();

  overlay_t m_overlay;

  opened_show_t m_given_show;
  // The script the show was opened from, until watch_script takes it.
  std::optional<compiled_script_t> m_opened_script;
  // A saved script compiling on a worker, and whether another save came meanwhile.
  std::future<std::unique_ptr<script_reload_t>> m_reloading;
  bool m_reload_again = false;
  bool m_show_given = false;
  int m_drag_button = -1;
  int m_drag_x = 0;
  int m_drag_y = 0;
};

}  // namespace hokuva
