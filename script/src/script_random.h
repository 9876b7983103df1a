#pragma once
// The script's own random numbers: a fixed generator and fixed conversions,
// so that one script and seed give the same show on every machine.
#include <cstdint>

namespace hokuva {

class script_random_t {
 public:
  explicit script_random_t(std::uint64_t seed) : m_state(seed) {}
  // splitmix64.
  std::uint64_t next() {
    std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Uniform in [0, 1), from the top 53 bits.
  double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::uint64_t m_state;
};

// A seed of its own for each shot, independent of the others.
inline std::uint64_t shot_seed(std::uint64_t seed, unsigned cue, unsigned shot) {
  script_random_t r(seed ^ (static_cast<std::uint64_t>(cue) << 32 | shot));
  return r.next();
}

}  // namespace hokuva
