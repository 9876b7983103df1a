// The line-at-a-time show-file reader and writer over standard streams:
// the reference that the fast reader and the buffered writer must match.
#include "hokuva/show_reference/loadsave_reference.h"

#include <cstdint>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>

#include "hokuva/show/loadsave.h"
#include "libgr/notation.h"

namespace hokuva {

namespace {

class writer {
 public:
  explicit writer(std::ostream& os) : m_os(os) {}
  template <class T>
  void line(const T& value) {
    m_os << value << "\r\n" << std::flush;
  }
  void number(float value) { line(static_cast<double>(value)); }

 private:
  std::ostream& m_os;
};

class reader {
 public:
  explicit reader(std::istream& is) : m_is(is) { m_typed.imbue(std::locale::classic()); }

  bool failed() const { return m_is.fail(); }

  const std::string& next() {
    // A failed getline leaves the string alone; past the end lines are empty.
    m_line.clear();
    std::getline(m_is, m_line);
    return m_line;
  }
  std::uint32_t count() { return readcount(next().c_str()); }
  float number() { return readnumber(next().c_str()); }

  // The typed stream is never cleared: after one failed typed read the later
  // typed values of the file read as zeros too.
  template <class T>
  T typed() {
    m_typed.str(next());
    T value{};
    m_typed >> value;
    if (m_typed.fail()) value = T{};
    return value;
  }

 private:
  std::istream& m_is;
  std::string m_line;
  std::istringstream m_typed;
};

void writeshow(writer& w, const std::vector<firework_t>& show) {
  w.line(show.size());
  for (const firework_t& shell : show) {
    w.number(shell.launchtime);
    w.line(shell.position);
    w.line(shell.velocity);
    w.number(shell.bursttime);
    w.number(shell.size);
    w.number(shell.drag);
    w.line(shell.color);
    w.line(shell.fires.size());
    for (const fire_t& group : shell.fires) {
      w.line(group.direction);
      w.number(group.speed);
      w.line(group.powders.size());
      for (const powder_t& layer : group.powders) {
        w.number(layer.delay);
        w.number(layer.size);
        w.number(layer.drag);
        w.line(layer.films.size());
        for (const film_t& ramp : layer.films) {
          w.number(ramp.duration);
          w.line(ramp.from);
          w.line(ramp.to);
        }
      }
    }
  }
}

// Resizes list to the count read, overwriting the elements already there
// and growing it one record at a time, so that a count the file cannot hold
// stops at the first record that starts after the end of the file.
template <class T, class ReadOne>
void readlist(reader& r, std::vector<T>& list, ReadOne readone) {
  const std::uint32_t n = r.count();
  if (n < list.size()) list.resize(n);
  for (std::uint32_t i = 0; i < n; ++i) {
    if (i == list.size()) {
      if (r.failed()) return;
      list.emplace_back();
    }
    readone(r, list[i]);
  }
}

void readfilm(reader& r, film_t& ramp) {
  ramp.duration = r.number();
  ramp.from = r.typed<libgr::color3a_t>();
  ramp.to = r.typed<libgr::color3a_t>();
}

void readpowder(reader& r, powder_t& layer) {
  layer.delay = r.number();
  layer.size = r.number();
  layer.drag = r.number();
  readlist(r, layer.films, readfilm);
}

void readfire(reader& r, fire_t& group) {
  group.direction = r.typed<libgr::direction3_t>();
  group.speed = r.number();
  readlist(r, group.powders, readpowder);
}

void readshell(reader& r, firework_t& shell) {
  shell.launched = false;
  shell.exploded = false;
  shell.launchtime = r.number();
  shell.position = r.typed<libgr::position3_t>();
  shell.velocity = r.typed<libgr::direction3_t>();
  shell.bursttime = r.number();
  shell.size = r.number();
  shell.drag = r.number();
  shell.color = r.typed<libgr::color3a_t>();
  readlist(r, shell.fires, readfire);
}

}  // namespace

bool save_reference(const char* path, const std::vector<firework_t>& show) {
  std::ofstream file(path, std::ios::out | std::ios::binary | std::ios::trunc);
  if (!file.is_open()) return false;
  // The format is the C locale's whatever locale the process has set.
  file.imbue(std::locale::classic());
  writer w(file);
  writeshow(w, show);
  file.close();
  // A full disk or a failed close must not pass for a saved show.
  return !file.fail();
}

bool load_reference(const char* path, std::vector<firework_t>& show) {
  std::ifstream file(path, std::ios::in | std::ios::binary);
  if (!file.is_open()) return false;
  // A folder opens but cannot be read: like a file that cannot be opened, it
  // leaves the show alone.
  file.peek();
  if (file.bad()) return false;
  reader r(file);
  readlist(r, show, readshell);
  return !file.fail() && !file.bad();
}

}  // namespace hokuva
