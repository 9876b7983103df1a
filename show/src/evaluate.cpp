// The fast evaluation. Every float operation of the literal evaluation is
// kept, in its order; only work whose result cannot reach the frame is
// skipped, and work common to many groups or shells is done once.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <thread>
#include <unordered_map>
#include <utility>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "evaluate_fp.h"
#include "hokuva/show/evaluate_pool.h"
#include "hokuva/show/evaluate.h"
#include "hokuva/show/show_physics.h"

namespace hokuva {
namespace {

// One step of a hash in the style of FNV-1a, taking the float's 32 bits at once. Hashing bits and
// not values agrees with same_bits below, which also tells 0.0 from -0.0.
std::uint64_t mix(std::uint64_t h, float x) {
  h ^= std::bit_cast<std::uint32_t>(x);
  return h * 0x100000001b3ull;
}

std::uint64_t mix(std::uint64_t h, const libgr::color3a_t& c) {
  return mix(mix(mix(mix(h, c.r), c.g), c.b), c.a);
}

// Sorts groups by their layers before the exact comparison. Two different layer lists may still
// give the same hash, so a match only makes a class a candidate and same_layers decides.
std::uint64_t layers_hash(const std::vector<powder_t>& powders) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const powder_t& p : powders) {
    h = mix(mix(mix(h, p.delay), p.size), p.drag);
    h = (h ^ p.films.size()) * 0x100000001b3ull;
    for (const film_t& r : p.films) h = mix(mix(mix(h, r.duration), r.from), r.to);
  }
  return (h ^ powders.size()) * 0x100000001b3ull;
}

// Compares representations, not values: a NaN equals a NaN of the same bits, so such layers can
// still share a class, while 0.0 and -0.0 stay apart because they could lead to different result
// bits.
bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool same_bits(const libgr::color3a_t& a, const libgr::color3a_t& b) {
  return same_bits(a.r, b.r) && same_bits(a.g, b.g) && same_bits(a.b, b.b) && same_bits(a.a, b.a);
}

bool same_bits(const film_t& a, const film_t& b) {
  return same_bits(a.duration, b.duration) && same_bits(a.from, b.from) && same_bits(a.to, b.to);
}

}  // namespace

namespace {

unsigned default_threads() {
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown; the clamp turns that into one
  // thread.
  return std::clamp(cores, 1u, 8u);
}

}  // namespace

evaluator_t::evaluator_t() : m_threads(default_threads()) {}
evaluator_t::~evaluator_t() = default;
evaluator_t::evaluator_t(evaluator_t&& other) noexcept = default;
evaluator_t& evaluator_t::operator=(evaluator_t&& other) noexcept = default;

// A copy evaluates alone until its first big frame starts threads of its own.
evaluator_t::evaluator_t(const evaluator_t& other)
    : m_shells(other.m_shells),
      m_groups(other.m_groups),
      m_classes(other.m_classes),
      m_layers(other.m_layers),
      m_films(other.m_films),
      m_ops(other.m_ops),
      m_last_launch(other.m_last_launch),
      m_any_shell(other.m_any_shell),
      m_threads(other.m_threads),
      m_parallel_points(other.m_parallel_points),
      m_last_points(other.m_last_points) {}

evaluator_t& evaluator_t::operator=(const evaluator_t& other) {
  if (this != &other) {
    // All copying that can run out of memory happens here, before this object changes; what
    // follows swaps the lists and assigns plain values.
    evaluator_t copy(other);
    std::swap(m_shells, copy.m_shells);
    std::swap(m_groups, copy.m_groups);
    std::swap(m_classes, copy.m_classes);
    std::swap(m_layers, copy.m_layers);
    std::swap(m_films, copy.m_films);
    std::swap(m_ops, copy.m_ops);
    m_last_launch = copy.m_last_launch;
    m_any_shell = copy.m_any_shell;
    m_threads = copy.m_threads;
    m_parallel_points = copy.m_parallel_points;
    m_last_points = copy.m_last_points;
    // Chunks hold shell ranges and caches hold ops by class number, both of the show just
    // replaced. Empty chunks make the next parallel frame rebuild the two together.
    m_chunks.clear();
    m_caches.clear();
  }
  return *this;
}

// A thread count of 0 is taken as 1, which keeps evaluate on its serial path. A running pool is
// left alone here; the next parallel frame notices the new count and replaces it.
void evaluator_t::set_threads(unsigned threads, std::size_t points) {
  m_threads = std::max(threads, 1u);
  m_parallel_points = points;
}

// True when the layers and their films match the class bit for bit, so that ops worked out for the
// class serve this group without changing a bit of the frame.
bool evaluator_t::same_layers(const class_rec_t& c, const std::vector<powder_t>& powders) const {
  if (c.layer_count != powders.size()) return false;
  for (std::uint32_t i = 0; i < c.layer_count; ++i) {
    const layer_rec_t& l = m_layers[c.layer_begin + i];
    const powder_t& p = powders[i];
    if (!same_bits(l.delay, p.delay) || !same_bits(l.size, p.size) || !same_bits(l.drag, p.drag) ||
        l.film_count != p.films.size())
      return false;
    for (std::uint32_t j = 0; j < l.film_count; ++j)
      if (!same_bits(m_films[l.film_begin + j], p.films[j])) return false;
  }
  return true;
}

// Flattens the layers and films into the shared lists and returns the new class's number. Records
// refer to each other by index, not by pointer, because these lists move as they grow.
std::uint32_t evaluator_t::add_class(const std::vector<powder_t>& powders) {
  class_rec_t c{};
  c.layer_begin = static_cast<std::uint32_t>(m_layers.size());
  c.layer_count = static_cast<std::uint32_t>(powders.size());
  for (const powder_t& p : powders) {
    m_layers.push_back({p.delay, p.size, p.drag, static_cast<std::uint32_t>(m_films.size()),
                        static_cast<std::uint32_t>(p.films.size())});
    m_films.insert(m_films.end(), p.films.begin(), p.films.end());
  }
  // A class yields at most one op per layer, so its op block never grows.
  c.op_begin = static_cast<std::uint32_t>(m_ops.size());
  m_ops.resize(m_ops.size() + powders.size());
  m_classes.push_back(c);
  return static_cast<std::uint32_t>(m_classes.size() - 1);
}

// Rebuilds all records from the show. Groups with identical layers get one class, so colours and
// powers can be worked out once per class and time, leaving just the velocity to each group.
void evaluator_t::reset(const std::vector<firework_t>& show) {
  m_shells.clear();
  m_groups.clear();
  m_classes.clear();
  m_layers.clear();
  m_films.clear();
  m_ops.clear();
  m_any_shell = false;
  m_last_launch = 0.0f;
  m_chunks.clear();
  m_caches.clear();
  m_last_points = 0;

  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> classes_by_hash;
  bool have_last = false;
  std::uint32_t last_class = 0;
  m_shells.reserve(show.size());
  for (const firework_t& f : show) {
    // The self-comparison drops NaN launch times, which would otherwise stick as the latest: no
    // later time compares greater than NaN. The first usable launch is taken whatever its sign.
    if (f.launchtime == f.launchtime && (!m_any_shell || f.launchtime > m_last_launch)) {
      m_last_launch = f.launchtime;
      m_any_shell = true;
    }
    shell_rec_t s{};
    s.launchtime = f.launchtime;
    s.bursttime = f.bursttime;
    s.size = f.size;
    s.drag = f.drag;
    s.position = f.position;
    s.velocity = f.velocity;
    s.color = f.color;
    // The burst point does not depend on the frame's time, so it is worked out once here and read
    // by each frame after the burst.
    s.burst = burst_point(f);
    s.group_begin = static_cast<std::uint32_t>(m_groups.size());
    s.only_class = UINT32_MAX;
    for (const fire_t& g : f.fires) {
      std::uint32_t id;
      // Neighbouring groups often repeat the same layers; comparing with the class used last
      // spares them the hash and the lookup. The last class carries over from one shell to the
      // next.
      if (have_last && same_layers(m_classes[last_class], g.powders)) {
        id = last_class;
      } else {
        std::vector<std::uint32_t>& candidates = classes_by_hash[layers_hash(g.powders)];
        id = UINT32_MAX;
        for (std::uint32_t c : candidates)
          if (same_layers(m_classes[c], g.powders)) id = c;
        if (id == UINT32_MAX) {
          id = add_class(g.powders);
          candidates.push_back(id);
        }
      }
      have_last = true;
      last_class = id;
      m_groups.push_back({{g.speed * g.direction.x, g.speed * g.direction.y, g.speed * g.direction.z}, id});
    }
    s.group_end = static_cast<std::uint32_t>(m_groups.size());
    // only_class ends as the class all the shell's groups share, or UINT32_MAX when they differ or
    // there are none. Classes 3, 3, 5 set it to UINT32_MAX at the third group, and it stays so
    // since no class has that number.
    if (s.group_begin != s.group_end) {
      s.only_class = m_groups[s.group_begin].class_id;
      for (std::uint32_t gi = s.group_begin; gi != s.group_end; ++gi)
        if (m_groups[gi].class_id != s.only_class) s.only_class = UINT32_MAX;
    }
    m_shells.push_back(s);
  }
}

// The visible layers of a class at time tb since the burst: the running
// sums of the group rule, with the coefficients and colours of each point.
std::uint32_t evaluator_t::make_ops(const class_rec_t& c, float tb, op_t* ops) const {
  std::uint32_t n = 0;
  float acc = 0.0f;
  float rem = tb;
  float prev = 1.0f;
  const layer_rec_t* layer = m_layers.data() + c.layer_begin;
  const layer_rec_t* const layer_end = layer + c.layer_count;
  // With delays 0, 0.5, 1 and 0.25 at tb = 1.25, the second layer leaves acc 0.5 and rem 0.75, the
  // third is not due and is passed over without touching the sums, and the fourth still starts,
  // with acc 0.75 and rem 0.5.
  for (; layer != layer_end; ++layer) {
    const layer_rec_t& p = *layer;
    float u;
    bool is_body;
    if (p.delay == 0.0f) {
      // A layer without delay or films stands for the shell itself and ends the group: later
      // layers are not looked at, while ops already made stay.
      if (p.film_count == 0) {
        ops[n++] = {op_t::shell_point, 0, 0, 0, 0, 0, {}};
        break;
      }
      // Later delayed layers travel their first leg with this drag. It is stored before the colour
      // is looked up, so a body that has burnt out still hands it on.
      prev = p.drag;
      u = tb;
      is_body = true;
    } else if (p.delay <= rem) {
      acc = acc + p.delay;
      rem = rem - p.delay;
      u = rem;
      is_body = false;
    } else {
      continue;
    }
    const film_t* r = m_films.data() + p.film_begin;
    const film_t* const r_end = r + p.film_count;
    // Finds the ramp in force and the time spent in it: with durations 1 and 2, u = 1.5 lands in
    // the second ramp at 0.5. A time equal to a duration stays in that ramp, at its end colour.
    for (; r != r_end; ++r) {
      if (r->duration >= u) break;
      u = u - r->duration;
    }
    // All ramps are over and the layer has burnt out. It yields no op, but its part in acc, rem
    // and prev stands for the layers after it.
    if (r == r_end) continue;
    op_t& op = ops[n++];
    // Zero and endless durations are handled apart, as the division below would give NaN for them.
    // Otherwise 0.5 into a ramp of 2 gives w = 0.75: three quarters of the first colour and one of
    // the second.
    if (r->duration == 0.0f) {
      op.color = r->to;
    } else if (std::isinf(r->duration)) {
      op.color = r->from;
    } else {
      const float w = (r->duration - u) / r->duration;
      op.color = {w * r->from.r + (1.0f - w) * r->to.r, w * r->from.g + (1.0f - w) * r->to.g,
                  w * r->from.b + (1.0f - w) * r->to.b, w * r->from.a + (1.0f - w) * r->to.a};
    }
    op.size = p.size;
    // Whatever does not depend on the group's velocity goes into the coefficients, so the costly
    // pow runs once per class and time instead of once per group. The order of the multiplications
    // is the literal evaluation's, since another order could round differently.
    if (is_body) {
      op.kind = op_t::body;
      op.k0 = std::pow(p.drag, tb) * tb;
      op.k1 = (0.5f * tb) * gravity;
    } else {
      // A spark moves in two legs: k0 and k1 carry it along the body's path for acc seconds, k2
      // and k3 from there for the remaining rem seconds under its own drag.
      op.kind = op_t::spark;
      op.k0 = std::pow(prev, acc) * acc;
      op.k1 = (acc * 0.5f) * gravity;
      op.k2 = std::pow(p.drag, rem) * rem;
      op.k3 = (rem * 0.5f) * gravity;
    }
  }
  return n;
}

// Holds one time per class, so shells that burst together share the work and another time
// overwrites it. The span points into m_ops and is good only until the same class is asked for
// another time.
evaluator_t::op_span_t evaluator_t::cached_ops(std::uint32_t class_id, float tb) {
  class_rec_t& c = m_classes[class_id];
  const std::uint32_t tb_bits = std::bit_cast<std::uint32_t>(tb);
  // The cached flag is needed besides the bits, as a class never worked out could otherwise match
  // a time by chance.
  if (!c.cached || c.tb_bits != tb_bits) {
    c.op_count = make_ops(c, tb, m_ops.data() + c.op_begin);
    c.tb_bits = tb_bits;
    c.cached = true;
  }
  const op_t* const begin = m_ops.data() + c.op_begin;
  return {begin, begin + c.op_count};
}

// The same lookup for a pool thread, which writes only to its own cache and just reads the
// classes, so no lock is needed. Growing cache.ops may move it: a span must be finished with
// before another class is asked for.
evaluator_t::op_span_t evaluator_t::thread_ops(thread_cache_t& cache, std::uint32_t class_id, float tb) const {
  const class_rec_t& c = m_classes[class_id];
  thread_cache_t::entry_t& e = cache.entries[class_id];
  if (e.op_begin == UINT32_MAX) {
    e.op_begin = static_cast<std::uint32_t>(cache.ops.size());
    cache.ops.resize(cache.ops.size() + c.layer_count);
  }
  const std::uint32_t tb_bits = std::bit_cast<std::uint32_t>(tb);
  if (!e.cached || e.tb_bits != tb_bits) {
    e.op_count = make_ops(c, tb, cache.ops.data() + e.op_begin);
    e.tb_bits = tb_bits;
    e.cached = true;
  }
  const op_t* const begin = cache.ops.data() + e.op_begin;
  return {begin, begin + e.op_count};
}

// One shell's points at show time t, in evaluation order; the flags are
// left to the caller.
template <class Ops, class Put>
void evaluator_t::shell_points(const shell_rec_t& f, float t, Ops&& ops_for, Put&& put) const {
  if (f.launchtime >= t) return;
  const float dt = t - f.launchtime;
  const libgr::position3_t P = shell_in_flight(f.position, f.velocity, dt, std::pow(f.drag, dt));
  // Until the burst, and at its very instant, the shell is a single point in its own size and
  // colour.
  if (f.bursttime >= dt) {
    put(primitive_t{P, f.size, f.color});
    return;
  }
  const float tb = dt - f.bursttime;
  const libgr::position3_t B = f.burst;
  // Neighbouring groups mostly share their class: its ops are looked up once.
  std::uint32_t last_class = UINT32_MAX;
  op_span_t ops{nullptr, nullptr};
  for (std::uint32_t gi = f.group_begin; gi != f.group_end; ++gi) {
    const group_rec_t& g = m_groups[gi];
    if (g.class_id != last_class) {
      ops = ops_for(g.class_id, tb);
      last_class = g.class_id;
    }
    const libgr::direction3_t v = g.v;
    // Ops are in layer order within the group, and groups in show order, so the points come out in
    // the same sequence as from the literal evaluation.
    for (const op_t* op = ops.begin; op != ops.end; ++op) {
      switch (op->kind) {
        case op_t::shell_point:
          // P is the shell's own path carried on past the burst, not the burst point.
          put(primitive_t{P, f.size, f.color});
          break;
        case op_t::body: {
          const float F = op->k0;
          put(primitive_t{{B.x + v.x * F, B.y + v.y * F, B.z + (v.z + op->k1) * F}, op->size, op->color});
          break;
        }
        case op_t::spark: {
          const float A = op->k0, R = op->k2;
          // E is where the spark starts its second leg: the body's place acc seconds after the
          // burst.
          const libgr::position3_t E{B.x + A * v.x, B.y + A * v.y, B.z + (op->k1 + v.z) * A};
          put(primitive_t{{v.x * R + E.x, v.y * R + E.y, (op->k3 + v.z) * R + E.z}, op->size, op->color});
          break;
        }
      }
    }
  }
}

// How many points shell_points gives, without working them out.
template <class Ops>
std::size_t evaluator_t::shell_point_count(const shell_rec_t& f, float t, Ops&& ops_for) const {
  // The tests here must stay those of shell_points. The parallel frame places each chunk by these
  // counts, so a difference would make chunks overlap or leave points unwritten.
  if (f.launchtime >= t) return 0;
  const float dt = t - f.launchtime;
  if (f.bursttime >= dt) return 1;
  const float tb = dt - f.bursttime;
  // With one class for all groups a multiplication is enough: 176 groups with 3 visible layers
  // give 528 points.
  if (f.only_class != UINT32_MAX) {
    const op_span_t ops = ops_for(f.only_class, tb);
    return static_cast<std::size_t>(ops.end - ops.begin) * (f.group_end - f.group_begin);
  }
  std::size_t n = 0;
  for (std::uint32_t gi = f.group_begin; gi != f.group_end; ++gi) {
    const op_span_t ops = ops_for(m_groups[gi].class_id, tb);
    n += static_cast<std::size_t>(ops.end - ops.begin);
  }
  return n;
}

namespace {

// The launched and exploded flags as the literal evaluation leaves them at
// show time t, counting the sounds they start.
unsigned update_flags(firework_t& flags, float launchtime, float bursttime, float t) {
  // Time may run backwards. A frame at or before the launch clears launched, and one during the
  // rise clears exploded, so both can sound again.
  if (launchtime >= t) {
    flags.launched = false;
    return 0;
  }
  // A single frame that jumps over both launch and burst can count two sounds for one shell.
  unsigned sounds = 0;
  if (!flags.launched) {
    ++sounds;
    flags.launched = true;
  }
  const float dt = t - launchtime;
  if (bursttime >= dt) {
    flags.exploded = false;
  } else if (!flags.exploded) {
    ++sounds;
    flags.exploded = true;
  }
  return sounds;
}

}  // namespace

step_result_t evaluator_t::evaluate(std::vector<firework_t>& show, float t,
                                    std::vector<primitive_t>& out) {
  // Only a changed number of shells is noticed here. The paths come from the records, not from the
  // show, so a shell edited in place has no effect until reset runs.
  if (show.size() != m_shells.size()) reset(show);
  step_result_t result{0};
  // The last frame's point count stands in for this one's, which is not known yet. After a reset
  // it is 0, so the first frame runs serially.
  if (m_threads > 1 && m_last_points > m_parallel_points && m_shells.size() > 1) {
    evaluate_parallel(show, t, out, result);
  } else {
    out.clear();
    result = evaluate_onto(show, t, out);
  }
  m_last_points = out.size();
  return result;
}

// Appends to out without clearing it, so a caller can gather several shows in one list. The show
// itself is used only for its flags.
step_result_t evaluator_t::evaluate_onto(std::vector<firework_t>& show, float t, std::vector<primitive_t>& out) {
  if (show.size() != m_shells.size()) reset(show);
  step_result_t result{0};
  const auto ops_for = [this](std::uint32_t class_id, float tb) { return cached_ops(class_id, tb); };
  const auto put = [&out](const primitive_t& p) { out.push_back(p); };
  for (std::size_t i = 0; i < m_shells.size(); ++i) {
    const shell_rec_t& f = m_shells[i];
    result.sounds += update_flags(show[i], f.launchtime, f.bursttime, t);
    shell_points(f, t, ops_for, put);
  }
  return result;
}

// What the tasks of one parallel frame share.
struct evaluator_t::frame_job_t {
  evaluator_t* self;
  std::vector<firework_t>* show;
  float t;
  // Null during the counting pass; set once the list has its final size, before the writing pass.
  primitive_t* out;
};

// First pass: the flags, the sounds and the number of points of each chunk.
void evaluator_t::count_chunk(void* context, unsigned chunk_index, unsigned thread) {
  frame_job_t& job = *static_cast<frame_job_t*>(context);
  evaluator_t& self = *job.self;
  chunk_t& chunk = self.m_chunks[chunk_index];
  // The caches are chosen by thread and not by chunk, so tasks running at the same time must come
  // with different thread numbers.
  thread_cache_t& cache = self.m_caches[thread];
  const auto ops_for = [&](std::uint32_t class_id, float tb) { return self.thread_ops(cache, class_id, tb); };
  // Chunks live on from frame to frame, and after the last one points holds a start position, not
  // a count.
  chunk.points = 0;
  chunk.sounds = 0;
  for (std::uint32_t i = chunk.shell_begin; i != chunk.shell_end; ++i) {
    const shell_rec_t& f = self.m_shells[i];
    chunk.sounds += update_flags((*job.show)[i], f.launchtime, f.bursttime, job.t);
    chunk.points += self.shell_point_count(f, job.t, ops_for);
  }
}

// Second pass: each chunk's points, written where the chunks before it end.
void evaluator_t::write_chunk(void* context, unsigned chunk_index, unsigned thread) {
  frame_job_t& job = *static_cast<frame_job_t*>(context);
  evaluator_t& self = *job.self;
  const chunk_t& chunk = self.m_chunks[chunk_index];
  thread_cache_t& cache = self.m_caches[thread];
  const auto ops_for = [&](std::uint32_t class_id, float tb) { return self.thread_ops(cache, class_id, tb); };
  // By now points has been turned from a count into the place of the chunk's first point. Chunks
  // therefore fill separate stretches and need no lock.
  primitive_t* at = job.out + chunk.points;
#if defined(__SSE2__)
  // A frame this big never fits a cache: the points go straight to memory
  // instead of each line being read in first. The list's storage is 16-byte
  // aligned, and a point is two 16-byte halves.
  if (reinterpret_cast<std::uintptr_t>(at) % 16 == 0) {
    const auto put = [&at](const primitive_t& p) {
      float* to = reinterpret_cast<float*>(at++);
      // Relies on a point being eight floats in the order position, size, colour. The streaming
      // store faults on an address that is not a multiple of 16, hence the test above and the
      // plain loop below.
      _mm_stream_ps(to, _mm_setr_ps(p.position.x, p.position.y, p.position.z, p.size));
      _mm_stream_ps(to + 4, _mm_setr_ps(p.color.r, p.color.g, p.color.b, p.color.a));
    };
    for (std::uint32_t i = chunk.shell_begin; i != chunk.shell_end; ++i)
      self.shell_points(self.m_shells[i], job.t, ops_for, put);
    // Streaming stores are weakly ordered; the fence completes them before the task is reported
    // done and another thread reads the points.
    _mm_sfence();
    return;
  }
#endif
  const auto put = [&at](const primitive_t& p) { *at++ = p; };
  for (std::uint32_t i = chunk.shell_begin; i != chunk.shell_end; ++i)
    self.shell_points(self.m_shells[i], job.t, ops_for, put);
}

// Shells split into runs of about equal work, several per thread so that a
// thread finishing early takes another.
void evaluator_t::make_chunks(unsigned threads) {
  m_chunks.clear();
  const std::size_t wanted = std::min<std::size_t>(m_shells.size(), std::size_t(threads) * 8);
  std::size_t total = 0;
  // A shell weighs one plus its number of groups, whatever is visible at the moment. The split is
  // thus independent of time and is kept across frames.
  for (const shell_rec_t& f : m_shells) total += 1 + (f.group_end - f.group_begin);
  std::size_t done = 0;
  std::uint32_t begin = 0;
  for (std::uint32_t i = 0; i < m_shells.size(); ++i) {
    done += 1 + (m_shells[i].group_end - m_shells[i].group_begin);
    // Closes a run once its share of the total is reached, multiplied out to avoid division.
    // Weights 1, 1, 1, 9 with 4 wanted give two runs, the first three shells and the last: 3 * 4
    // reaches 12 * 1. The last shell closes a run in any case.
    if (done * wanted >= total * (m_chunks.size() + 1) || i + 1 == m_shells.size()) {
      m_chunks.push_back({begin, i + 1, 0, 0});
      begin = i + 1;
    }
  }
}

void evaluator_t::evaluate_parallel(std::vector<firework_t>& show, float t, std::vector<primitive_t>& out,
                                    step_result_t& result) {
  // Clearing the chunks along with a new pool makes the block below size both the split and the
  // caches for the new number of threads.
  if (!m_pool || m_pool->threads() != m_threads) {
    m_pool = std::make_unique<evaluate_pool_t>(m_threads);
    m_chunks.clear();
  }
  if (m_chunks.empty()) {
    make_chunks(m_threads);
    m_caches.assign(m_threads, {});
  }
  for (thread_cache_t& cache : m_caches)
    if (cache.entries.size() != m_classes.size()) {
      // UINT32_MAX marks a class that has no room in this thread's ops yet; thread_ops gives it
      // some on first use.
      cache.entries.assign(m_classes.size(), {UINT32_MAX, 0, 0, false});
      cache.ops.clear();
    }
  frame_job_t job{this, &show, t, nullptr};
  const unsigned chunks = static_cast<unsigned>(m_chunks.size());
  m_pool->run(chunks, count_chunk, &job);
  // Each chunk's count becomes where its points start.
  std::size_t total = 0;
  // Counts 5, 3 and 4 become starts 0, 5 and 8, with 12 in all. The chunks follow the order of the
  // shells, so the result is ordered as in a serial frame.
  for (chunk_t& chunk : m_chunks) {
    result.sounds += chunk.sounds;
    const std::size_t n = chunk.points;
    chunk.points = total;
    total += n;
  }
  // Every element is written below: growing is the only filling done here.
  out.resize(total);
  // Taken only after the resize, which may move the storage.
  job.out = out.data();
  m_pool->run(chunks, write_chunk, &job);
}

bool evaluator_t::should_restart(float t, std::size_t points) const {
  if (points != 0) return false;
  // Comparing with the latest launch is enough: if any shell launches at or after t, the latest
  // one does. Shells whose launch time is NaN hold nothing back.
  return t < 0.0f || !m_any_shell || !(m_last_launch >= t);
}

}  // namespace hokuva
