/*
 * Reads a large show file on a worker thread while the window keeps drawing a percentage line.
 * start launches the worker, which fills in the show, the outcome and the reason, and sets the
 * done flag last. loading_step polls that flag on each pass, and once it is set finish joins the
 * worker and moves the results out for the player. Until that join the results belong to the
 * worker; only the byte count and the done flag are meant to be read meanwhile.
 */
#include "big_show_loader.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <string>

#include "hokuva/show/show_physics.h"
#include "hokuva/viewer/clock.h"
#include "hokuva/show/frame_bound.h"
#include "hokuva/show/terminal_progress.h"
#include "libutils/error.h"
#include "hokuva/script/script_path.h"
#include "open_show_or_say.h"
#include "window_state.h"
#include "viewwindow.h"

namespace hokuva {

namespace {

// A 5 x 7 font, top row first, for the loading line only.
struct glyph_t {
  char c;
  const char* rows[7];
};
const glyph_t glyphs[] = {
    {' ', {"00000", "00000", "00000", "00000", "00000", "00000", "00000"}},
    {'%', {"11000", "11001", "00010", "00100", "01000", "10011", "00011"}},
    {'0', {"01110", "10001", "10011", "10101", "11001", "10001", "01110"}},
    {'1', {"00100", "01100", "00100", "00100", "00100", "00100", "01110"}},
    {'2', {"01110", "10001", "00001", "00010", "00100", "01000", "11111"}},
    {'3', {"11111", "00010", "00100", "00010", "00001", "10001", "01110"}},
    {'4', {"00010", "00110", "01010", "10010", "11111", "00010", "00010"}},
    {'5', {"11111", "10000", "11110", "00001", "00001", "10001", "01110"}},
    {'6', {"00110", "01000", "10000", "11110", "10001", "10001", "01110"}},
    {'7', {"11111", "00001", "00010", "00100", "01000", "01000", "01000"}},
    {'8', {"01110", "10001", "10001", "01110", "10001", "10001", "01110"}},
    {'9', {"01110", "10001", "10001", "01111", "00001", "00010", "01100"}},
    {'a', {"00000", "00000", "01110", "00001", "01111", "10001", "01111"}},
    {'d', {"00001", "00001", "01101", "10011", "10001", "10001", "01111"}},
    {'g', {"00000", "01111", "10001", "10001", "01111", "00001", "01110"}},
    {'i', {"00100", "00000", "01100", "00100", "00100", "00100", "01110"}},
    {'l', {"01100", "00100", "00100", "00100", "00100", "00100", "01110"}},
    {'n', {"00000", "00000", "10110", "11001", "10001", "10001", "10001"}},
    {'o', {"00000", "00000", "01110", "10001", "10001", "10001", "01110"}},
};

// Returns null for a character the font lacks, so new wording in the loading line needs its glyphs
// added to the table.
const glyph_t* find_glyph(char c) {
  for (const glyph_t& g : glyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

// Destroying a joinable std::thread ends the program, so this waits, for as long as the rest of
// the read takes.
show_loading_t::~show_loading_t() {
  if (m_worker.joinable()) m_worker.join();
}

// Scripts, paths that cannot be examined and anything but regular files count as not big, as does
// a file of exactly the threshold size.
bool show_loading_t::is_big(const std::string& path) {
  struct stat st{};
  return !is_show_script(path) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<std::uint64_t>(st.st_size) > threshold;
}

// False means no worker was started and the caller has to load the show another way.
bool show_loading_t::start(const char* path) {
  struct stat st{};
  if (!is_big(path) || ::stat(path, &st) != 0) return false;
  m_path = path;
  m_total = static_cast<std::uint64_t>(st.st_size);
  m_active = true;
  m_worker = std::thread([this] {
    const load_progress_t bar = progress_bar(m_total);
    // The inner callback holds bar by reference, which is sound because bar lives in the worker's
    // own frame until open_show returns.
    m_loaded = open_show(m_path, m_show, m_reason, [this, &bar](std::uint64_t done, std::uint64_t total) {
      // Relaxed order is enough, as the count only feeds the percentage and guards no other data.
      m_taken.store(done, std::memory_order_relaxed);
      if (bar) bar(done, total);
    });
    // A file that reads well but holds nothing to show is turned into a failure, so finish has one
    // outcome to report.
    if (m_loaded && m_show.empty()) {
      m_loaded = false;
      m_reason = nothing_to_show_reason(m_show);
    }
    // Must stay after the last write to the results: the release order publishes them to a thread
    // that sees the flag through an acquire load.
    m_done.store(true, std::memory_order_release);
    // Wakes a main loop that is blocked waiting for events; GLFW allows this call from any thread.
    glfwPostEmptyEvent();
  });
  return true;
}

int show_loading_t::percent() const {
  const std::uint64_t taken = m_taken.load(std::memory_order_relaxed);
  // Whole percent, rounded down: 3000000 of 8000000 bytes gives 37. A count past the total stays
  // at 100, and a zero total gives 0 instead of dividing by it.
  return m_total == 0 ? 0 : static_cast<int>(taken >= m_total ? 100 : taken * 100 / m_total);
}

bool show_loading_t::finish(opened_show_t& show, std::string& reason) {
  // After the join the worker can no longer touch the members moved and read below.
  if (m_worker.joinable()) m_worker.join();
  m_active = false;
  show = std::move(m_show);
  m_show = {};
  reason = m_reason;
  return m_loaded;
}

// Each lit pixel of the font is a small cleared square: no shader, no
// matrices, nothing of the show's drawing state touched but the clear colour.
void show_loading_t::draw() const {
  const std::string text = "loading " + std::to_string(percent()) + " %";
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  GLfloat clear[4];
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  // Clears the background in the show's own colour, before white is set for the letters.
  glClear(GL_COLOR_BUFFER_BIT);
  // Each character takes five columns and a blank one, 24 pixels at this scale, so "loading 37 %"
  // is 288 wide and starts at 256 in a viewport 800 wide.
  const int scale = 4, advance = 6 * scale;
  const int width = static_cast<int>(text.size()) * advance;
  const int left = viewport[0] + (viewport[2] - width) / 2;
  const int bottom = viewport[1] + (viewport[3] - 7 * scale) / 2;
  // glClear ignores the viewport but obeys the scissor box, which is what limits each clear to one
  // square.
  glEnable(GL_SCISSOR_TEST);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const glyph_t* g = find_glyph(text[i]);
    if (!g) continue;
    for (int row = 0; row < 7; ++row)
      for (int col = 0; col < 5; ++col)
        if (g->rows[row][col] == '1') {
          // Row 0 is the top of the glyph while window y grows upwards, hence 6 - row.
          glScissor(left + static_cast<int>(i) * advance + col * scale, bottom + (6 - row) * scale, scale, scale);
          glClear(GL_COLOR_BUFFER_BIT);
        }
  }
  glDisable(GL_SCISSOR_TEST);
  glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

// The rest of the start-up, once the worker has read the show.
// What init does with a show once it is in, as load_show and init do it.
void ViewWindow::finish_loading() {
  opened_show_t opened;
  std::string reason;
  if (!m_loading.finish(opened, reason)) {
    say_show_problem(*m_options.showfile, reason);
    // finish has already joined the worker, so it is not running while exit destroys static
    // objects.
    std::exit(1);
  }
  m_player.take_show(std::move(opened));
  m_player.size_look();
  // Restarted only now, so the time spent reading is not counted as show time.
  m_clock.restart(clock_now());
  set_overlay_timeline();
  if (m_options.camera == camera_preset_t::audience) frame_show();
  if (m_options.start != 0.0f) seek(m_options.start);
}

// While the worker reads, each pass waits a little and redraws the line.
bool ViewWindow::loading_step() {
  if (!m_loading.active()) return false;
  if (m_loading.done()) {
    finish_loading();
    // False lets this same pass carry on with the show that has just been taken over.
    return false;
  }
  // Keeps the redraws to at most about 50 a second while the worker reads.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  manager().PostRedisplay();
  return true;
}

}  // namespace hokuva
