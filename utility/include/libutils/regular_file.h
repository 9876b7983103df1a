#pragma once
// Reading a file a person names (a show script, an include, music, a .beats
// file): only a regular file is read, and only up to a cap for its kind, so a
// FIFO never blocks a program and a device or a huge file never fills memory.
#include <cstdint>
#include <string>

namespace libutils {

// A kind of file and the most bytes read of it. The caps are far above any
// real file of the kind: a show script of 10,000 cues is under 1 MB.
struct file_kind_t {
  const char* name;    // "show script", said in the refusal
  std::uint64_t cap;   // bytes
};

inline constexpr file_kind_t show_script_file{"show script", 16ull << 20};
inline constexpr file_kind_t effect_file{"effect file", 16ull << 20};
inline constexpr file_kind_t beats_file{".beats file", 16ull << 20};
inline constexpr file_kind_t music_file{"music file", 4ull << 30};
inline constexpr file_kind_t waveform_file{"waveform file", 16ull << 20};

// Why path cannot be read as a file of this kind: "is a FIFO, not a
// regular file", "is larger than the 16 MB a show script may have", the
// system's reason; empty when it can. Opens without blocking and looks at
// what was opened, so a FIFO is named, never waited on.
std::string regular_file_problem(const std::string& path, const file_kind_t& kind);

// The whole of the regular file at path, at most kind.cap bytes; false with
// the reason (as above) otherwise.
bool read_regular_file(const std::string& path, const file_kind_t& kind, std::string& text,
                       std::string& reason);

}  // namespace libutils
