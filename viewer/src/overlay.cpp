/*
 * Draws a status panel and a seekable timeline with Dear ImGui, and turns mouse events on the
 * timeline into show times. toggle has to run with a window before anything shows, since it
 * creates the ImGui context; while hidden, draw only keeps the frame rate and the event methods
 * decline everything. build stores the rectangles of the panel and the strip, and the event
 * methods test against those, so hits follow the last frame built.
 */
#include "overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "imgui.h"
#include "imgui_impl_glfw.h"
#include "imgui_impl_opengl3.h"

namespace hokuva {

namespace {

constexpr float timeline_height = 48.0f;
constexpr float strip_height = 24.0f;
constexpr float wave_height = 28.0f;
constexpr ImGuiWindowFlags fixed_window = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                          ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoNav |
                                          ImGuiWindowFlags_NoFocusOnAppearing;

// The framework's button numbers (0 left, 1 middle, 2 right) as GLFW's.
int glfw_button(int button) {
  // Any number other than 1 and 2 counts as the left button.
  switch (button) {
    case 1: return GLFW_MOUSE_BUTTON_MIDDLE;
    case 2: return GLFW_MOUSE_BUTTON_RIGHT;
    default: return GLFW_MOUSE_BUTTON_LEFT;
  }
}

}  // namespace

std::string format_show_time(float seconds) {
  // The sign is kept apart because -0.5 s has zero minutes, and an integer zero cannot carry the
  // minus.
  const bool negative = seconds < 0.0f;
  // Rounding once to whole milliseconds keeps the parts in step: 59.9996 s becomes 60000 ms and
  // prints as "1:00.000", not "0:60.000".
  const long long ms = std::llround(std::abs(static_cast<double>(seconds)) * 1000.0);
  char text[48];
  std::snprintf(text, sizeof text, "%s%lld:%02lld.%03lld", negative ? "-" : "", ms / 60000, ms / 1000 % 60, ms % 1000);
  return text;
}

std::string format_speed(float speed) {
  char text[32];
  // Zero and negative speeds are printed as they are, which keeps them out of the division below.
  if (speed >= 1.0f || speed <= 0.0f) {
    std::snprintf(text, sizeof text, "%g", static_cast<double>(speed));
  } else {
    const double inverse = 1.0 / speed;
    // 0.125 has the inverse 8 and prints as "1/8"; 0.3 has about 3.33, no whole number, and prints
    // as "0.3".
    if (std::abs(inverse - std::round(inverse)) < 1e-6)
      std::snprintf(text, sizeof text, "1/%g", std::round(inverse));
    else
      std::snprintf(text, sizeof text, "%g", static_cast<double>(speed));
  }
  return text;
}

overlay_t::~overlay_t() {
  // Without its window's context (gone at process exit) there is nothing to release.
  if (!m_ready || glfwGetCurrentContext() != m_window) return;
  // The back ends go first, as they still use the ImGui context that the last call frees.
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
}

// Setup happens once, on the first call with a window; a null window before that leaves the
// overlay hidden.
void overlay_t::toggle(GLFWwindow* window) {
  if (!m_ready && window) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    // Events come through the framework's callbacks, not GLFW's own.
    ImGui_ImplGlfw_InitForOpenGL(window, false);
    ImGui_ImplOpenGL3_Init("#version 330");
    m_window = window;
    m_ready = true;
  }
  m_visible = m_ready && !m_visible;
  // Showing or hiding ends a drag under way, so later motion no longer seeks.
  m_seeking = false;
  // Zero makes the next visible draw run its sizing frame again.
  m_frames = 0;
}

void overlay_t::set_timeline(std::vector<timeline_mark_t> marks, float length) {
  m_marks = std::move(marks);
  m_length = length;
}

bool overlay_t::over_overlay(int x, int y) const {
  // The far edges are excluded, so the all-zero rectangles held before the first build match no
  // point.
  for (const strip_t* r : {&m_strip, &m_panel})
    if (x >= r->x0 && x < r->x1 && y >= r->y0 && y < r->y1) return true;
  return false;
}

// On a strip from 10 to 510, x = 260 in a 60 s show gives 30 s. Positions beyond the ends give 0
// or m_length, and the least width of 1 keeps the division defined before the strip has been
// drawn.
float overlay_t::time_at(int x) const {
  const float width = std::max(1.0f, m_strip.x1 - m_strip.x0);
  return std::clamp((static_cast<float>(x) - m_strip.x0) / width, 0.0f, 1.0f) * m_length;
}

bool overlay_t::mouse(int button, int state, int x, int y, std::optional<float>& seek) {
  if (!m_visible) return false;
  const bool press = state == 0;
  // While visible, ImGui hears of presses and releases wherever they happen; a release it missed
  // would leave its button held down.
  ImGui_ImplGlfw_MouseButtonCallback(m_window, glfw_button(button), press ? GLFW_PRESS : GLFW_RELEASE, 0);
  if (!press) {
    // A release is claimed only when it ends a seek, wherever the pointer is by then; other
    // releases are left to the caller.
    const bool was = m_seeking && button == 0;
    if (button == 0) m_seeking = false;
    return was;
  }
  // Without a show length there is no time to pick, so the press starts no seek.
  if (button == 0 && m_length > 0.0f && x >= m_strip.x0 && x < m_strip.x1 && y >= m_strip.y0 && y < m_strip.y1) {
    m_seeking = true;
    seek = time_at(x);
  }
  return over_overlay(x, y);
}

bool overlay_t::wheel(int direction, int x, int y) {
  if (!m_visible || !over_overlay(x, y)) return false;
  ImGui_ImplGlfw_ScrollCallback(m_window, 0.0, direction);
  return true;
}

// The height is ignored, so a drag that strays off the strip goes on seeking until the left button
// is released.
std::optional<float> overlay_t::motion(int x, int) {
  if (!m_visible || !m_seeking) return std::nullopt;
  return time_at(x);
}

std::string format_status(bool paused, float fps) {
  if (paused) return "paused";
  char text[48];
  std::snprintf(text, sizeof text, "playing, %.0f fps", static_cast<double>(fps));
  return text;
}

// The first frame of a window only starts it: the rate is of the frames after it.
void frame_rate_t::frame(double now_seconds) {
  if (!m_started) {
    m_started = true;
    m_since = now_seconds;
    m_frames = 0;
    return;
  }
  ++m_frames;
  // Thirty frames in 0.5 s give 60 fps. The frame that closes a window also starts the next, so no
  // time is lost between them.
  if (now_seconds - m_since >= 0.5) {
    m_fps = static_cast<float>(m_frames / (now_seconds - m_since));
    m_frames = 0;
    m_since = now_seconds;
  }
}

// The last rate stays in m_fps until a new window is complete; the next frame call clears the
// count.
void frame_rate_t::pause() { m_started = false; }

void overlay_t::draw(const overlay_state_t& state) {
  if (state.paused)
    m_rate.pause();
  else
    m_rate.frame(glfwGetTime());
  if (!m_visible) return;
  // A paused show draws only when asked: the sizing frame is built here and
  // not shown.
  if (m_frames++ == 0) {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplGlfw_NewFrame();
    ImGui::NewFrame();
    build(state);
    // EndFrame closes the frame without making draw data, and a new frame may then begin.
    ImGui::EndFrame();
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  ImGui::NewFrame();
  build(state);
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void overlay_t::build(const overlay_state_t& state) {
  const ImGuiIO& io = ImGui::GetIO();

  ImGui::SetNextWindowPos(ImVec2(10.0f, 10.0f));
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::Begin("status", nullptr, fixed_window | ImGuiWindowFlags_AlwaysAutoResize);
  if (state.beat.empty())
    ImGui::Text("%s", format_show_time(state.showtime).c_str());
  else
    ImGui::Text("%s  %s", format_show_time(state.showtime).c_str(), state.beat.c_str());
  ImGui::Text("%s", format_status(state.paused, m_rate.fps()).c_str());
  if (!state.timecode.empty()) ImGui::Text("TC %s", state.timecode.c_str());
  ImGui::Text("speed %s", format_speed(state.speed).c_str());
  ImGui::Text("look %s", state.look.c_str());
  ImGui::Text("%zu points", state.points);
  // Strings go through "%s" so that a percent sign in them is not taken for a format.
  for (const std::string& line : state.lines) ImGui::Text("%s", line.c_str());
  // One more status line goes here.
  if (!state.message.empty()) ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.4f, 1.0f), "%s", state.message.c_str());
  // This must be read before End, while the status window is current; it sizes itself to its text,
  // so its extent is not known beforehand.
  const ImVec2 panel_pos = ImGui::GetWindowPos(), panel_size = ImGui::GetWindowSize();
  m_panel = {panel_pos.x, panel_pos.y, panel_pos.x + panel_size.x, panel_pos.y + panel_size.y};
  ImGui::End();

  // The timeline: the whole show across the bottom of the window.
  const ImVec2 display = io.DisplaySize;
  // One of the three is enough: cues without a soundtrack still get the music row.
  const bool music = !m_music.wave.empty() || !m_music.beats.empty() || !m_music.cues.empty();
  const float height = timeline_height + (music ? wave_height : 0.0f);
  ImGui::SetNextWindowPos(ImVec2(0.0f, display.y - height));
  ImGui::SetNextWindowSize(ImVec2(display.x, height));
  ImGui::SetNextWindowBgAlpha(0.6f);
  ImGui::Begin("timeline", nullptr, fixed_window);
  const ImVec2 p0 = ImGui::GetCursorScreenPos();
  const float width = std::max(1.0f, ImGui::GetContentRegionAvail().x);
  // Seeking itself follows the framework's mouse events (see mouse and motion).
  ImGui::InvisibleButton("strip", ImVec2(width, strip_height));
  m_strip = {p0.x, p0.y, p0.x + width, p0.y + strip_height};
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(p0, ImVec2(p0.x + width, p0.y + strip_height), IM_COL32(40, 40, 48, 255));
  // The reverse of time_at: 15 s of a 60 s show on 600 pixels lies 150 pixels in. Times outside
  // the show stick to its ends, and without a length everything lands at the start.
  auto x_of = [&](float t) { return p0.x + width * std::clamp(m_length > 0.0f ? t / m_length : 0.0f, 0.0f, 1.0f); };
  for (const timeline_mark_t& m : m_marks) {
    // Half a pixel past a whole one centres a thin line on a pixel column, so it is not smeared
    // over two.
    const float x = std::floor(x_of(m.time)) + 0.5f;
    if (m.burst)
      list->AddLine(ImVec2(x, p0.y), ImVec2(x, p0.y + strip_height), IM_COL32(255, 170, 60, 255));
    else
      list->AddLine(ImVec2(x, p0.y + strip_height * 0.5f), ImVec2(x, p0.y + strip_height), IM_COL32(120, 180, 255, 255));
  }
  const float bottom = p0.y + strip_height + (music ? wave_height + 4.0f : 0.0f);
  if (music) draw_music(list, p0.x, p0.y + strip_height + 4.0f, width, x_of);
  const float head = std::floor(x_of(state.showtime)) + 0.5f;
  // Drawn last, the playhead lies over the marks and the music row.
  list->AddLine(ImVec2(head, p0.y - 2.0f), ImVec2(head, bottom + 2.0f), IM_COL32(255, 255, 255, 255), 2.0f);
  ImGui::End();
}

// The waveform row under the timeline's marks: the music's envelope where it
// plays in the show, its bars and beats, and a tick for every cue.
void overlay_t::draw_music(ImDrawList* list, float x0, float y0, float width,
                           const std::function<float(float)>& x_of) const {
  // The middle is the wave's zero: a high of 1 reaches the top of the row.
  const float mid = y0 + wave_height * 0.5f;
  list->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + width, y0 + wave_height), IM_COL32(28, 30, 36, 255));
  const std::size_t n = m_music.wave.size();
  if (n && m_music.length > 0.0f) {
    // One column of pixels takes the widest bucket under it.
    const float left = x_of(m_music.start), right = x_of(m_music.start + m_music.length);
    // Only the strip's own columns: music that starts or ends far outside it costs nothing.
    const float from = std::max(std::floor(left), std::floor(x0)), to = std::min(right, x0 + width);
    for (float x = from; x < to; x += 1.0f) {
      // With 1000 buckets over 500 pixels, the column 10 pixels in takes buckets 20 to 22 and the
      // next starts at 22. Sharing the border bucket means no peak falls between columns.
      const auto first = static_cast<std::size_t>(std::clamp((x - left) / (right - left), 0.0f, 1.0f) * n);
      const auto last = static_cast<std::size_t>(std::clamp((x + 1.0f - left) / (right - left), 0.0f, 1.0f) * n);
      // Starting from 0 makes each column touch the middle, so silence still shows as a line one
      // pixel high.
      float low = 0.0f, high = 0.0f;
      // At the right end last can come out as n, one past the final bucket, hence the limit.
      for (std::size_t i = first; i <= std::min(last, n - 1); ++i) {
        low = std::min(low, m_music.wave[i].low);
        high = std::max(high, m_music.wave[i].high);
      }
      // A filled column, not a line: crisp at any loudness, without antialiased fringes.
      list->AddRectFilled(ImVec2(x, std::floor(mid - high * wave_height * 0.5f)),
                          ImVec2(x + 1.0f, std::floor(mid - low * wave_height * 0.5f) + 1.0f),
                          IM_COL32(90, 150, 200, 255));
    }
  }
  // Beats only where they stand apart; bars always.
  const float beat_gap = m_music.beats.size() > 1 && m_length > 0.0f
                             ? width * (m_music.beats[1].time - m_music.beats[0].time) / m_length
                             : 0.0f;
  // Bar numbers beside their marks, as many as fit: a wrong bar 1 shows at once.
  float free_from = -1e9f;
  for (const music_strip_t::beat_mark_t& b : m_music.beats) {
    // The gap is taken from the first two beats: 0.5 s apart in a 120 s show on 960 pixels makes 4
    // pixels, just enough to draw them.
    if (!b.downbeat && beat_gap < 4.0f) continue;
    const float x = std::floor(x_of(b.time)) + 0.5f;
    list->AddLine(ImVec2(x, b.downbeat ? y0 : y0 + wave_height * 0.75f), ImVec2(x, y0 + wave_height),
                  b.downbeat ? IM_COL32(230, 230, 230, 200) : IM_COL32(160, 160, 160, 140));
    // The bar's mark is already drawn; only its number waits for room.
    if (!b.downbeat || x < free_from) continue;
    const std::string number = std::to_string(b.bar);
    list->AddText(ImVec2(x + 2.0f, y0), IM_COL32(230, 230, 230, 200), number.c_str());
    free_from = x + 2.0f + ImGui::CalcTextSize(number.c_str()).x + 6.0f;
  }
  for (const float t : m_music.cues) {
    const float x = std::floor(x_of(t)) + 0.5f;
    // Cue ticks take the top 30% of the row and plain beats the bottom quarter, so the two do not
    // cover each other.
    list->AddLine(ImVec2(x, y0), ImVec2(x, y0 + wave_height * 0.3f), IM_COL32(120, 255, 120, 255), 2.0f);
  }
}

}  // namespace hokuva
