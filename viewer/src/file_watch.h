#pragma once
// Files watched for a save: a show script, its beat file and its music. A change is told
// once the files have held still for one look, so that an editor's save in
// several writes is read whole.
#include <cstdint>
#include <string>
#include <vector>

namespace hokuva {

// How often a paused viewer, which has no idle calls, looks at its files:
// the watch's own interval.
inline constexpr double paused_watch_seconds = 0.1;

class file_watch_t {
 public:
  // Remembers how the files stand now.
  void watch(std::vector<std::string> paths);
  const std::vector<std::string>& paths() const;
  // Takes the file as it stands now as told: our own write, not a save.
  void accept(const std::string& path);
  // Looks at the files (at most every `interval_ms` of the millisecond clock
  // now_ms); true once for each change, when it has held still since the
  // look before.
  bool changed(std::uint32_t now_ms, std::uint32_t interval_ms = 100);

 private:
  struct stamp_t {
    bool exists = false;
    std::int64_t modified_ns = 0;
    std::uintmax_t size = 0;
    std::uintmax_t inode = 0;
    bool operator==(const stamp_t&) const = default;
  };
  static stamp_t stamp_of(const std::string& path);

  std::vector<std::string> m_paths;
  std::vector<stamp_t> m_told;     // as they stood when last told (or watched)
  std::vector<stamp_t> m_seen;     // as they stood at the last look
  std::uint32_t m_last_look = 0;
  bool m_looked = false;
};

}  // namespace hokuva
