/*
 * Detects saves by comparing stat stamps, not contents. Stamps lie in lists parallel to the paths:
 * watch fills them, changed updates them look by look, and accept overwrites one file's entries.
 */
#include "file_watch.h"

#include <sys/stat.h>

namespace hokuva {

file_watch_t::stamp_t file_watch_t::stamp_of(const std::string& path) {
  struct stat st {};
  // A missing file gets the default stamp, so creating or deleting one counts as a change.
  if (::stat(path.c_str(), &st) != 0) return {};
  return {true, static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
          static_cast<std::uintmax_t>(st.st_size), static_cast<std::uintmax_t>(st.st_ino)};
}

void file_watch_t::watch(std::vector<std::string> paths) {
  m_paths = std::move(paths);
  m_told.clear();
  for (const std::string& p : m_paths) m_told.push_back(stamp_of(p));
  m_seen = m_told;
  m_looked = false;
}

const std::vector<std::string>& file_watch_t::paths() const { return m_paths; }

void file_watch_t::accept(const std::string& path) {
  for (std::size_t i = 0; i < m_paths.size(); ++i)
    if (m_paths[i] == path) m_told[i] = m_seen[i] = stamp_of(path);
}

bool file_watch_t::changed(std::uint32_t now_ms, std::uint32_t interval_ms) {
  if (m_paths.empty()) return false;
  // Unsigned difference: the clock may wrap.
  if (m_looked && now_ms - m_last_look < interval_ms) return false;
  m_looked = true;
  m_last_look = now_ms;
  std::vector<stamp_t> now;
  for (const std::string& p : m_paths) now.push_back(stamp_of(p));
  // A save before look 2 makes it differ from look 1; look 3 matches look 2 and is told; look 4
  // equals m_told.
  const bool settled = now == m_seen;
  m_seen = now;
  if (!settled || now == m_told) return false;
  m_told = now;
  return true;
}

}  // namespace hokuva
