// The on-screen overlay: show time, state, speed, look, frame rate and
// points drawn, and a timeline of the whole show that seeks when dragged.
// Drawn with Dear ImGui after the show; hidden, it touches no OpenGL state.
#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "hokuva/music/waveform.h"

struct ImDrawList;

namespace hokuva {

// What the overlay shows of one frame.
struct overlay_state_t {
  float showtime = 0.0f;  // seconds
  bool paused = false;
  float speed = 1.0f;
  std::string look;
  std::size_t points = 0;
  // A problem to show until it is mended (a script that no longer compiles).
  std::string message;
  // "HH:MM:SS:FF" of the timecode a script's controller reads; empty without a script.
  std::string timecode;
  // "bar 9.2" beside the time, when the show has a beat map.
  std::string beat;
  // Lines under the status, one each: what the recording keys will do.
  std::vector<std::string> lines;
};

// The music under the timeline, in show seconds.
struct music_strip_t {
  std::vector<waveform_bucket_t> wave;  // spread over [start, start + length]
  float start = 0.0f, length = 0.0f;
  struct beat_mark_t {
    float time;
    bool downbeat;
    int bar = 0;  // numbered over its mark where there is room
  };
  std::vector<beat_mark_t> beats;
  std::vector<float> cues;  // every cue's effect time
};

// A mark on the timeline.
struct timeline_mark_t {
  float time;
  bool burst;  // a launch otherwise
};

// "m:ss.mmm" for a show time in seconds; negative times get a minus sign.
std::string format_show_time(float seconds);
// "1", "2", "1/2", "1/8": a playback speed as a multiple or a fraction.
std::string format_speed(float speed);

// The overlay's state line: "playing, 60 fps", or "paused" (a paused show
// draws only when asked, so a rate would say nothing).
std::string format_status(bool paused, float fps);

// Frames per second of the frames shown while playing, counted over
// half-second windows; a pause ends the window, so the frames drawn on
// request while paused never count.
class frame_rate_t {
 public:
  void frame(double now_seconds);
  void pause();
  float fps() const { return m_fps; }

 private:
  double m_since = 0.0;
  bool m_started = false;
  int m_frames = 0;
  float m_fps = 0.0f;
};

class overlay_t {
 public:
  overlay_t() = default;
  ~overlay_t();
  overlay_t(const overlay_t&) = delete;
  overlay_t& operator=(const overlay_t&) = delete;

  bool visible() const { return m_visible; }
  // The first showing sets up Dear ImGui for the window's context.
  void toggle(GLFWwindow* window);
  void set_timeline(std::vector<timeline_mark_t> marks, float length);
  void set_music(music_strip_t music) { m_music = std::move(music); }
  const music_strip_t& music() const { return m_music; }

  // Events as the framework delivers them (GLUT button numbers, wheel
  // directions); true when the overlay takes the event for itself. A press
  // or a drag on the timeline picks a show time to seek to.
  bool mouse(int button, int state, int x, int y, std::optional<float>& seek);
  bool wheel(int direction, int x, int y);
  std::optional<float> motion(int x, int y);

  // Draws the overlay over the current framebuffer; nothing while hidden.
  void draw(const overlay_state_t& state);

  // The timeline's strip in window coordinates as last drawn.
  struct strip_t {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  const strip_t& timeline_strip() const { return m_strip; }

 private:
  bool over_overlay(int x, int y) const;
  float time_at(int x) const;
  void build(const overlay_state_t& state);
  void draw_music(::ImDrawList* list, float x0, float y0, float width,
                  const std::function<float(float)>& x_of) const;

  GLFWwindow* m_window = nullptr;
  bool m_ready = false;
  bool m_visible = false;
  bool m_seeking = false;
  std::vector<timeline_mark_t> m_marks;
  float m_length = 0.0f;
  music_strip_t m_music;
  // Frames drawn since shown: Dear ImGui sizes new windows in a first frame.
  int m_frames = 0;
  strip_t m_strip;
  strip_t m_panel;
  frame_rate_t m_rate;
};

}  // namespace hokuva
