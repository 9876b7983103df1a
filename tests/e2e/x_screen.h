// The X display as the user sees it: windows, their geometry, the screen's
// pixels, and the window manager's close request.
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

struct _XDisplay;

namespace e2e {

struct geometry {
  int x, y, width, height;
  bool operator==(const geometry&) const = default;
};

struct rgb_image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // rows from the top, three bytes a pixel
  const std::uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
  // Pixels with a channel of at least this value.
  std::size_t count_bright(int threshold = 128) const;
};

class x_screen {
 public:
  x_screen();
  ~x_screen();
  x_screen(const x_screen&) = delete;
  x_screen& operator=(const x_screen&) = delete;
  bool ok() const { return m_display != nullptr; }

  // The visible window of a process (by its _NET_WM_PID), once it is mapped.
  std::optional<unsigned long> find_window(pid_t pid, std::chrono::milliseconds timeout);
  // The window's content area in root coordinates.
  geometry window_geometry(unsigned long window);
  // Waits until the window has the geometry; the last one seen otherwise.
  geometry wait_geometry(unsigned long window, const geometry& wanted, std::chrono::milliseconds timeout);
  rgb_image screenshot();
  // Screenshots every 100 ms until one satisfies the test; none on timeout.
  template <class Test>
  std::optional<rgb_image> wait_screenshot(Test test, std::chrono::milliseconds timeout) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    do {
      rgb_image image = screenshot();
      if (test(image)) return image;
      pause(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
  }
  // What a window manager sends when the user clicks the close button.
  void request_close(unsigned long window);

 private:
  static void pause(std::chrono::milliseconds time);
  ::_XDisplay* m_display = nullptr;
};

// Key presses through xdotool (XTEST, as typed), to the focused window.
void send_keys(unsigned long window, const std::string& keys);
void key_down(unsigned long window, const std::string& key);
void key_up(unsigned long window, const std::string& key);

// The pointer through xdotool (XTEST), in the window's coordinates; buttons
// as X numbers them (1 left, 2 middle, 3 right, 4 and 5 the wheel).
void mouse_move(unsigned long window, int x, int y);
void mouse_drag(unsigned long window, int button, int x0, int y0, int x1, int y1);
void mouse_click(unsigned long window, int button, int x, int y, int times = 1);

}  // namespace e2e
