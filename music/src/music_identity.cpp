/*
 * Gives a music file an identity from its size, its modification time and a hash of three samples:
 * start, middle and end. The cost therefore stays the same however long the file is. Comparison
 * uses size and hash alone, so a copy with a new modification time still counts as the same music.
 */
#include "hokuva/music/music_identity.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "libutils/error.h"
#include "libutils/regular_file.h"

namespace hokuva {

namespace {

constexpr std::uint64_t block = 64 * 1024;

// 64-bit FNV-1a, continued from `hash`.
std::uint64_t fnv1a(std::uint64_t hash, const unsigned char* data, std::size_t n) {
  // Each byte is mixed in before the multiplication, so the result depends on byte order and on
  // the hash passed in.
  for (std::size_t i = 0; i < n; ++i) hash = (hash ^ data[i]) * 0x100000001b3ull;
  return hash;
}

}  // namespace

bool identify_music(const std::string& path, music_identity_t& identity) {
  // A FIFO or a device would block the read or never end.
  if (const std::string problem = libutils::regular_file_problem(path, libutils::music_file); !problem.empty()) {
    libutils::report("%s: %s", path.c_str(), problem.c_str());
    return false;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    libutils::report("%s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    libutils::report("%s: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  const std::uint64_t size = std::uint64_t(st.st_size);
  std::uint64_t hash = 0xcbf29ce484222325ull;
  std::vector<unsigned char> buffer(block);
  // For 200000 bytes the samples start at 0, 67232 and 134464. A file of one block or less is read
  // from 0 all three times; the size test keeps the unsigned subtraction from wrapping.
  const std::uint64_t middle = size > block ? (size - block) / 2 : 0;
  const std::uint64_t last = size > block ? size - block : 0;
  for (std::uint64_t at : {std::uint64_t(0), middle, last}) {
    if (std::fseek(file.get(), long(at), SEEK_SET) != 0) {
      libutils::report("%s: cannot seek: %s", path.c_str(), std::strerror(errno));
      return false;
    }
    // A short read is normal for a small file: only the bytes received are hashed, and just a
    // stream error fails.
    const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file.get());
    if (std::ferror(file.get())) {
      libutils::report("%s: cannot read: %s", path.c_str(), std::strerror(errno));
      return false;
    }
    hash = fnv1a(hash, buffer.data(), got);
  }
  // The result is filled in only after all reads succeed, so a failure leaves the caller's
  // identity untouched.
  identity.size = size;
  identity.mtime_ns = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  identity.hash = hash;
  return true;
}

bool same_music(const music_identity_t& a, const music_identity_t& b) {
  return a.size == b.size && a.hash == b.hash;
}

}  // namespace hokuva
