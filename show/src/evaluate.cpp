// The fast evaluation. Every float operation of the literal evaluation is
// kept, in its order; only work whose result cannot reach the frame is
// skipped, and work common to many groups or shells is done once.
#include <bit>
#include <cstdint>
#include <cmath>
#include <unordered_map>

#include "evaluate_fp.h"
#include "hokuva/evaluate.h"
#include "hokuva/show_physics.h"

namespace hokuva {
namespace {

std::uint64_t mix(std::uint64_t h, float x) {
  h ^= std::bit_cast<std::uint32_t>(x);
  return h * 0x100000001b3ull;
}

std::uint64_t mix(std::uint64_t h, const libgr::color3a_t& c) {
  return mix(mix(mix(mix(h, c.r), c.g), c.b), c.a);
}

std::uint64_t layers_hash(const std::vector<powder_t>& powders) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const powder_t& p : powders) {
    h = mix(mix(mix(h, p.delay), p.size), p.drag);
    h = (h ^ p.films.size()) * 0x100000001b3ull;
    for (const film_t& r : p.films) h = mix(mix(mix(h, r.duration), r.from), r.to);
  }
  return (h ^ powders.size()) * 0x100000001b3ull;
}

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

bool same_bits(const libgr::color3a_t& a, const libgr::color3a_t& b) {
  return same_bits(a.r, b.r) && same_bits(a.g, b.g) && same_bits(a.b, b.b) && same_bits(a.a, b.a);
}

bool same_bits(const film_t& a, const film_t& b) {
  return same_bits(a.duration, b.duration) && same_bits(a.from, b.from) && same_bits(a.to, b.to);
}

}  // namespace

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

void evaluator_t::reset(const std::vector<firework_t>& show) {
  m_shells.clear();
  m_groups.clear();
  m_classes.clear();
  m_layers.clear();
  m_films.clear();
  m_ops.clear();
  m_any_shell = false;
  m_last_launch = 0.0f;

  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> classes_by_hash;
  bool have_last = false;
  std::uint32_t last_class = 0;
  m_shells.reserve(show.size());
  for (const firework_t& f : show) {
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
    s.burst = burst_point(f);
    s.group_begin = static_cast<std::uint32_t>(m_groups.size());
    for (const fire_t& g : f.fires) {
      std::uint32_t id;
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
    m_shells.push_back(s);
  }
}

// The visible layers of a class at time tb since the burst: the running
// sums of the group rule, with the coefficients and colours of each point.
void evaluator_t::make_ops(class_rec_t& c, float tb) {
  op_t* ops = m_ops.data() + c.op_begin;
  std::uint32_t n = 0;
  float acc = 0.0f;
  float rem = tb;
  float prev = 1.0f;
  const layer_rec_t* layer = m_layers.data() + c.layer_begin;
  const layer_rec_t* const layer_end = layer + c.layer_count;
  for (; layer != layer_end; ++layer) {
    const layer_rec_t& p = *layer;
    float u;
    bool is_body;
    if (p.delay == 0.0f) {
      if (p.film_count == 0) {
        ops[n++] = {op_t::shell_point, 0, 0, 0, 0, 0, {}};
        break;
      }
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
    for (; r != r_end; ++r) {
      if (r->duration >= u) break;
      u = u - r->duration;
    }
    if (r == r_end) continue;
    op_t& op = ops[n++];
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
    if (is_body) {
      op.kind = op_t::body;
      op.k0 = std::pow(p.drag, tb) * tb;
      op.k1 = (0.5f * tb) * gravity;
    } else {
      op.kind = op_t::spark;
      op.k0 = std::pow(prev, acc) * acc;
      op.k1 = (acc * 0.5f) * gravity;
      op.k2 = std::pow(p.drag, rem) * rem;
      op.k3 = (rem * 0.5f) * gravity;
    }
  }
  c.op_count = n;
  c.tb_bits = std::bit_cast<std::uint32_t>(tb);
  c.cached = true;
}

step_result_t evaluator_t::evaluate(std::vector<firework_t>& show, float t,
                                    std::vector<primitive_t>& out) {
  if (show.size() != m_shells.size()) reset(show);
  step_result_t result{0};
  out.clear();
  for (std::size_t i = 0; i < m_shells.size(); ++i) {
    const shell_rec_t& f = m_shells[i];
    firework_t& flags = show[i];
    if (f.launchtime >= t) {
      flags.launched = false;
      continue;
    }
    if (!flags.launched) {
      ++result.sounds;
      flags.launched = true;
    }
    const float dt = t - f.launchtime;
    const libgr::position3_t P = shell_in_flight(f.position, f.velocity, dt, std::pow(f.drag, dt));
    if (f.bursttime >= dt) {
      flags.exploded = false;
      out.push_back({P, f.size, f.color});
      continue;
    }
    if (!flags.exploded) {
      ++result.sounds;
      flags.exploded = true;
    }
    const float tb = dt - f.bursttime;
    const std::uint32_t tb_bits = std::bit_cast<std::uint32_t>(tb);
    const libgr::position3_t B = f.burst;
    for (std::uint32_t gi = f.group_begin; gi != f.group_end; ++gi) {
      const group_rec_t& g = m_groups[gi];
      class_rec_t& c = m_classes[g.class_id];
      if (!c.cached || c.tb_bits != tb_bits) make_ops(c, tb);
      const libgr::direction3_t v = g.v;
      const op_t* op = m_ops.data() + c.op_begin;
      const op_t* const op_end = op + c.op_count;
      for (; op != op_end; ++op) {
        switch (op->kind) {
          case op_t::shell_point:
            out.push_back({P, f.size, f.color});
            break;
          case op_t::body: {
            const float F = op->k0;
            out.push_back({{B.x + v.x * F, B.y + v.y * F, B.z + (v.z + op->k1) * F}, op->size, op->color});
            break;
          }
          case op_t::spark: {
            const float A = op->k0, R = op->k2;
            const libgr::position3_t E{B.x + A * v.x, B.y + A * v.y, B.z + (op->k1 + v.z) * A};
            out.push_back({{v.x * R + E.x, v.y * R + E.y, (op->k3 + v.z) * R + E.z}, op->size, op->color});
            break;
          }
        }
      }
    }
  }
  return result;
}

bool evaluator_t::should_restart(float t, std::size_t points) const {
  if (points != 0) return false;
  return t < 0.0f || !m_any_shell || !(m_last_launch >= t);
}

}  // namespace hokuva
