#include "parallel_frames.h"

#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "frame_loop.h"
#include "hokuva_media/yuv_picture.h"
#include "libutils/thread.h"
#include "temp_file.h"

namespace hokuva_render {

namespace {

// What a producer hands on: the picture as read back, or converted to the
// video encoder's yuv420p where it was drawn.
class frame_form_t {
 public:
  explicit frame_form_t(const plan_t& plan)
      : m_width(plan.width), m_height(plan.height), m_yuv(plan.kind == output_kind_t::video) {}

  std::size_t bytes() const {
    return m_yuv ? hokuva_media::yuv420_bytes(m_width, m_height) : static_cast<std::size_t>(m_width) * m_height * 4;
  }
  bool converts() const { return m_yuv; }
  bool open(std::string& reason) {
    if (!m_yuv || m_converter.open(m_width, m_height)) return true;
    reason = "cannot convert RGBA to yuv420p";
    return false;
  }
  // `rgba` as read back into `out`, which holds bytes().
  void put(const std::vector<unsigned char>& rgba, unsigned char* out) {
    if (m_yuv)
      m_converter.convert(rgba.data(), static_cast<std::size_t>(m_width) * 4, out);
    else
      std::memcpy(out, rgba.data(), bytes());
  }

 private:
  int m_width;
  int m_height;
  bool m_yuv;
  hokuva_media::rgba_to_yuv_t m_converter;
};

// Mesa's software rasteriser starts a thread per processor in every
// context. While a video is encoded, the drawing processes share the
// processors with the encoder's own threads: each process gets its share
// instead of every one of them fighting for all of them. Held while the
// context is made, which is when Mesa reads LP_NUM_THREADS, and taken back
// after so that later renders of the same process start afresh; a user's
// own LP_NUM_THREADS is left alone.
class rasteriser_share_t {
 public:
  rasteriser_share_t(const plan_t& plan, int jobs) {
    if (plan.kind != output_kind_t::video || std::getenv("LP_NUM_THREADS")) return;
    const int cores = static_cast<int>(libutils::usable_cores());
    const int share = std::max(1, cores / std::max(1, jobs));
    m_set = ::setenv("LP_NUM_THREADS", std::to_string(share).c_str(), 1) == 0;
  }
  ~rasteriser_share_t() {
    if (m_set) ::unsetenv("LP_NUM_THREADS");
  }
  rasteriser_share_t(const rasteriser_share_t&) = delete;
  rasteriser_share_t& operator=(const rasteriser_share_t&) = delete;

 private:
  bool m_set = false;
};

// Draws here, reading each frame back while the next is drawn.
class local_producer_t final : public frame_producer_t {
 public:
  local_producer_t(const options_t& options, const plan_t& plan, hokuva::playable_show_t& show)
      : m_options(options), m_plan(plan), m_loop(plan, show), m_form(plan) {}

  bool start(std::string& reason) override {
    const rasteriser_share_t share(m_plan, 1);
    return m_form.open(reason) && m_loop.prepare(m_options, reason);
  }

  bool next(std::vector<unsigned char>& out, std::string&) override {
    while (m_next < drawn_frames(m_plan)) {
      if (interrupted()) return false;
      const long i = m_next++;
      m_loop.draw(i);
      if (m_loop.kept(i) && m_loop.read_async(m_read)) return hand_on(out);
    }
    return m_loop.drain(m_read) && hand_on(out);
  }

 private:
  bool hand_on(std::vector<unsigned char>& out) {
    if (!m_form.converts()) {
      out.swap(m_read);
      return true;
    }
    out.resize(m_form.bytes());
    m_form.put(m_read, out.data());
    return true;
  }

  const options_t& m_options;
  const plan_t& m_plan;
  frame_loop_t m_loop;
  frame_form_t m_form;
  std::vector<unsigned char> m_read;
  long m_next = 0;
};

// Waits until `fd` has something to read; false once an interrupt has come,
// whichever thread of the process the signal went to.
bool wait_readable(int fd) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {interrupt_fd(), POLLIN, 0}};
  const nfds_t count = fds[1].fd >= 0 ? 2 : 1;
  while (!interrupted()) {
    const int n = ::poll(fds, count, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return true;  // the read says what is wrong
    if (count == 2 && (fds[1].revents & POLLIN)) return false;
    if (fds[0].revents) return true;
  }
  return false;
}

bool read_all(int fd, void* data, std::size_t bytes) {
  auto* p = static_cast<unsigned char*>(data);
  while (bytes > 0) {
    if (!wait_readable(fd)) return false;
    const ssize_t n = ::read(fd, p, bytes);
    if (n < 0 && errno == EINTR && !interrupted()) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

bool write_all(int fd, const void* data, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(data);
  while (bytes > 0) {
    const ssize_t n = ::write(fd, p, bytes);
    if (n < 0 && errno == EINTR && !interrupted()) continue;
    if (n <= 0) return false;
    p += n;
    bytes -= static_cast<std::size_t>(n);
  }
  return true;
}

// Worker k draws frames k, k + jobs, ... into two slots of shared memory
// each; a pipe tells the parent which frame is ready, another gives the
// slots back once copied.
class process_producer_t final : public frame_producer_t {
 public:
  process_producer_t(const options_t& options, const plan_t& plan, hokuva::playable_show_t& show, int jobs)
      : m_options(options), m_plan(plan), m_show(show), m_jobs(jobs) {}

  ~process_producer_t() override {
    for (worker_t& w : m_workers) {
      if (w.pid > 0) {
        ::kill(w.pid, SIGKILL);
        ::waitpid(w.pid, nullptr, 0);
      }
      if (w.ready >= 0) ::close(w.ready);
      if (w.free >= 0) ::close(w.free);
    }
    if (m_shared != MAP_FAILED) ::munmap(m_shared, m_shared_bytes);
  }

  bool start(std::string& reason) override {
    // A worker that has drawn its last frame has closed its end: giving it a
    // slot back then fails quietly instead of ending this process.
    ::signal(SIGPIPE, SIG_IGN);
    m_frame_bytes = frame_form_t(m_plan).bytes();
    m_shared_bytes = static_cast<std::size_t>(m_jobs) * (s_slots * m_frame_bytes + s_message_bytes);
    m_shared = ::mmap(nullptr, m_shared_bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (m_shared == MAP_FAILED) {
      reason = std::string("cannot share memory with the drawing processes: ") + std::strerror(errno);
      return false;
    }
    m_workers.resize(static_cast<std::size_t>(m_jobs));
    for (int k = 0; k < m_jobs; ++k) {
      int ready[2], free[2];
      if (::pipe(ready) != 0 || ::pipe(free) != 0) {
        reason = std::string("cannot make pipes: ") + std::strerror(errno);
        return false;
      }
      const pid_t pid = ::fork();
      if (pid < 0) {
        reason = std::string("cannot start a drawing process: ") + std::strerror(errno);
        return false;
      }
      if (pid == 0) {
        ::close(ready[0]);
        ::close(free[1]);
        for (int j = 0; j < k; ++j) ::close(m_workers[static_cast<std::size_t>(j)].ready), ::close(m_workers[static_cast<std::size_t>(j)].free);
        _exit(work(k, ready[1], free[0]));
      }
      ::close(ready[1]);
      ::close(free[0]);
      worker_t& w = m_workers[static_cast<std::size_t>(k)];
      w.pid = pid;
      w.ready = ready[0];
      w.free = free[1];
      const char tokens[s_slots] = {};
      if (!write_all(w.free, tokens, s_slots)) {
        reason = "a drawing process ended at its start";
        return false;
      }
    }
    return true;
  }

  bool next(std::vector<unsigned char>& out, std::string& reason) override {
    if (m_next >= m_plan.frames || interrupted()) return false;
    const long i = m_next++;
    const std::size_t k = static_cast<std::size_t>(i % m_jobs);
    worker_t& w = m_workers[k];
    std::int64_t index = -1;
    if (!read_all(w.ready, &index, sizeof index) || index != i) {
      if (!interrupted()) reason = failure(k);
      return false;
    }
    const std::size_t slot = static_cast<std::size_t>(i / m_jobs) % s_slots;
    out.resize(m_frame_bytes);
    std::memcpy(out.data(), slot_memory(k, slot), m_frame_bytes);
    const char token = 0;
    write_all(w.free, &token, 1);
    return true;
  }

 private:
  static constexpr std::size_t s_slots = 2;
  static constexpr std::size_t s_message_bytes = 512;

  struct worker_t {
    pid_t pid = -1;
    int ready = -1;  // frame numbers, worker to parent
    int free = -1;   // slots given back, parent to worker
  };

  unsigned char* slot_memory(std::size_t k, std::size_t slot) const {
    return static_cast<unsigned char*>(m_shared) + k * (s_slots * m_frame_bytes + s_message_bytes) + slot * m_frame_bytes;
  }
  char* message(std::size_t k) const { return reinterpret_cast<char*>(slot_memory(k, s_slots)); }

  // Why worker k stopped: its own words, or how it ended.
  std::string failure(std::size_t k) {
    worker_t& w = m_workers[k];
    int status = 0;
    if (w.pid > 0 && ::waitpid(w.pid, &status, 0) == w.pid) w.pid = -1;
    if (message(k)[0]) return message(k);
    if (WIFSIGNALED(status)) return "a drawing process ended by signal " + std::to_string(WTERMSIG(status));
    return "a drawing process ended early";
  }

  // The worker's whole life, in the child process; returns its exit status.
  int work(int k, int ready, int free) {
    char* said = message(static_cast<std::size_t>(k));
    frame_loop_t loop(m_plan, m_show);
    frame_form_t form(m_plan);
    std::string reason;
    bool prepared = false;
    {
      const rasteriser_share_t share(m_plan, m_jobs);
      prepared = form.open(reason) && loop.prepare(m_options, reason);
    }
    if (!prepared) {
      std::snprintf(said, s_message_bytes, "%s", reason.c_str());
      return 1;
    }
    std::vector<unsigned char> pixels;
    long delivered = 0;
    auto deliver = [&]() {
      char token = 0;
      if (!read_all(free, &token, 1)) return false;
      const std::int64_t index = k + delivered * m_jobs;
      form.put(pixels, slot_memory(static_cast<std::size_t>(k), static_cast<std::size_t>(delivered) % s_slots));
      ++delivered;
      return write_all(ready, &index, sizeof index);
    };
    for (long i = k; i < m_plan.frames; i += m_jobs) {
      if (interrupted()) return 1;
      loop.draw(i);
      if (loop.read_async(pixels) && !deliver()) return 1;
    }
    while (loop.drain(pixels))
      if (!deliver()) return 1;
    return 0;
  }

  const options_t& m_options;
  const plan_t& m_plan;
  hokuva::playable_show_t& m_show;
  int m_jobs;
  std::vector<worker_t> m_workers;
  void* m_shared = MAP_FAILED;
  std::size_t m_shared_bytes = 0;
  std::size_t m_frame_bytes = 0;
  long m_next = 0;
};

}  // namespace

int drawing_jobs(const options_t& options, const plan_t& plan) {
  if (options.trails || plan.kind == output_kind_t::still || plan.frames < 2) return 1;
  const long limit = std::min<long>(plan.frames, 16);
  if (options.jobs > 0) return static_cast<int>(std::min<long>(options.jobs, limit));
  const std::size_t frame_bytes = frame_form_t(plan).bytes();
  // Two frames of shared memory a process; keep them within 512 MB.
  const long by_memory = static_cast<long>(std::max<std::size_t>(1, (512u << 20) / (2 * frame_bytes)));
  const long cores = static_cast<long>(libutils::usable_cores());
  // A video's pictures are converted where they are drawn and the processes
  // share the processors with the encoder's threads, bounded each to its
  // share: more of them keep the encoder fed (six measured fastest on 15
  // processors, against three or four). The night look costs the drawing
  // far more than the encoder: one a processor (on two and four processors
  // a quarter faster than one for every two); the classic one for every two.
  const bool drawing_bound = hokuva::look_is_drawing_bound(options.look);
  const long by_cores = plan.kind != output_kind_t::video ? std::clamp<long>(cores / 4, 1, 4)
                        : drawing_bound                  ? std::clamp<long>(cores, 1, 6)
                                                         : std::clamp<long>(cores / 2, 1, 6);
  return static_cast<int>(std::min({limit, by_memory, by_cores}));
}

std::unique_ptr<frame_producer_t> make_frame_producer(const options_t& options, const plan_t& plan,
                                                      hokuva::playable_show_t& show, int jobs) {
  if (jobs <= 1) return std::make_unique<local_producer_t>(options, plan, show);
  return std::make_unique<process_producer_t>(options, plan, show, jobs);
}

}  // namespace hokuva_render
