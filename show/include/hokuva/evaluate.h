// The evaluation of a show at one show time: which points are visible and
// which sounds are due. Free of OpenGL and of the clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "hokuva/firework.h"

namespace hokuva {

// What one evaluation step found.
struct step_result_t {
  // Number of play(false) calls due, launch and burst sounds in order.
  unsigned sounds;
};

// The fast evaluation: the same output bit for bit. reset() precomputes from
// a show (after its launch points are raised, and again whenever it
// changes); evaluate() clears `out` (keeping its capacity), appends the
// visible points in evaluation order and updates the launched/exploded
// flags of every shell exactly as the literal algorithm does.
class evaluator_t {
 public:
  void reset(const std::vector<firework_t>& show);
  step_result_t evaluate(std::vector<firework_t>& show, float t, std::vector<primitive_t>& out);
  // should_restart() for the show given to reset(), without walking it.
  bool should_restart(float t, std::size_t points) const;

 private:
  // Groups whose layer lists are identical, bit for bit, share one class:
  // everything but the star's velocity is then common to all of them.
  struct layer_rec_t {
    float delay, size, drag;
    std::uint32_t film_begin, film_count;
  };
  struct class_rec_t {
    std::uint32_t layer_begin, layer_count;
    std::uint32_t op_begin, op_count;
    std::uint32_t tb_bits;  // the time since the burst the ops were made for
    bool cached;
  };
  // One visible layer of a class at one time since the burst.
  struct op_t {
    enum kind_t : std::uint32_t { shell_point, body, spark } kind;
    float k0, k1, k2, k3;
    float size;
    libgr::color3a_t color;
  };
  struct group_rec_t {
    libgr::direction3_t v;
    std::uint32_t class_id;
  };
  struct shell_rec_t {
    float launchtime, bursttime, size, drag;
    libgr::position3_t position, burst;
    libgr::direction3_t velocity;
    libgr::color3a_t color;
    std::uint32_t group_begin, group_end;
  };

  bool same_layers(const class_rec_t& c, const std::vector<powder_t>& powders) const;
  std::uint32_t add_class(const std::vector<powder_t>& powders);
  void make_ops(class_rec_t& c, float tb);

  std::vector<shell_rec_t> m_shells;
  std::vector<group_rec_t> m_groups;
  std::vector<class_rec_t> m_classes;
  std::vector<layer_rec_t> m_layers;
  std::vector<film_t> m_films;
  std::vector<op_t> m_ops;
  float m_last_launch = 0.0f;
  bool m_any_shell = false;
};

}  // namespace hokuva
