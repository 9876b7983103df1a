// The evaluation of a show at one show time: which points are visible and
// which sounds are due. Free of OpenGL and of the clock.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "hokuva/show/firework.h"

namespace hokuva {

class evaluate_pool_t;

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
//
// A frame of more points than parallel_points (judged by the frame before
// it) is shared across threads, shell by shell; the points, their order and
// the flags are those one thread gives, byte for byte.
class evaluator_t {
 public:
  evaluator_t();
  ~evaluator_t();
  evaluator_t(const evaluator_t& other);
  evaluator_t& operator=(const evaluator_t& other);
  evaluator_t(evaluator_t&& other) noexcept;
  evaluator_t& operator=(evaluator_t&& other) noexcept;

  void reset(const std::vector<firework_t>& show);
  step_result_t evaluate(std::vector<firework_t>& show, float t, std::vector<primitive_t>& out);
  // As evaluate(), on the caller's thread, appending to what `out` holds:
  // shows played piece by piece write each piece's points in place.
  step_result_t evaluate_onto(std::vector<firework_t>& show, float t, std::vector<primitive_t>& out);
  // should_restart() for the show given to reset(), without walking it.
  bool should_restart(float t, std::size_t points) const;

  // Up to `threads` threads (the caller's included; 1 evaluates on the
  // caller alone) for frames of more than `points` points. The default is
  // the machine's cores, at most 8, above parallel_points.
  void set_threads(unsigned threads, std::size_t points = parallel_points);
  static constexpr std::size_t parallel_points = 100000;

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
    // The class every group of the shell has, or UINT32_MAX.
    std::uint32_t only_class;
  };

  // A thread's own copy of the classes' ops, so threads never share one
  // being rewritten; an op block is placed in ops when first needed.
  struct thread_cache_t {
    struct entry_t {
      std::uint32_t op_begin, op_count, tb_bits;
      bool cached;
    };
    std::vector<entry_t> entries;
    std::vector<op_t> ops;
  };
  // A run of shells evaluated by one task, with what its first pass found.
  struct chunk_t {
    std::uint32_t shell_begin, shell_end;
    std::size_t points;
    unsigned sounds;
  };
  struct op_span_t {
    const op_t* begin;
    const op_t* end;
  };
  struct frame_job_t;

  bool same_layers(const class_rec_t& c, const std::vector<powder_t>& powders) const;
  std::uint32_t add_class(const std::vector<powder_t>& powders);
  std::uint32_t make_ops(const class_rec_t& c, float tb, op_t* ops) const;
  op_span_t cached_ops(std::uint32_t class_id, float tb);
  op_span_t thread_ops(thread_cache_t& cache, std::uint32_t class_id, float tb) const;
  template <class Ops, class Put>
  void shell_points(const shell_rec_t& f, float t, Ops&& ops_for, Put&& put) const;
  template <class Ops>
  std::size_t shell_point_count(const shell_rec_t& f, float t, Ops&& ops_for) const;
  void make_chunks(unsigned threads);
  void evaluate_parallel(std::vector<firework_t>& show, float t, std::vector<primitive_t>& out,
                         step_result_t& result);
  static void count_chunk(void* job, unsigned chunk, unsigned thread);
  static void write_chunk(void* job, unsigned chunk, unsigned thread);

  std::vector<shell_rec_t> m_shells;
  std::vector<group_rec_t> m_groups;
  std::vector<class_rec_t> m_classes;
  std::vector<layer_rec_t> m_layers;
  std::vector<film_t> m_films;
  std::vector<op_t> m_ops;
  float m_last_launch = 0.0f;
  bool m_any_shell = false;

  unsigned m_threads;
  std::size_t m_parallel_points = parallel_points;
  std::size_t m_last_points = 0;
  std::vector<chunk_t> m_chunks;
  std::vector<thread_cache_t> m_caches;
  // Started with the first frame that needs it; never shared between copies.
  std::unique_ptr<evaluate_pool_t> m_pool;
};

}  // namespace hokuva
