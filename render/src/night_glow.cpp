#include "night_glow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "night_sky.h"
#include "night_sprite_screen.h"
#include "libgr/vecmath.h"

namespace hokuva {

namespace {

constexpr float pi = std::numbers::pi_v<float>;

// The far level's Gaussian, exp(-x * x / 18) in near texels, read as eight
// samples between pairs of near texels; and the tent that enlarges it.
const std::vector<float> far_offsets{-7.0f, -5.0f, -3.0f, -1.0f, 1.0f, 3.0f, 5.0f, 7.0f};
const std::vector<float> up_offsets{-1.0f, 0.0f, 1.0f};
const std::vector<float> up_weights{0.25f, 0.5f, 0.25f};

std::vector<float> far_weights() {
  std::vector<float> w;
  float sum = 0.0f;
  for (float x : far_offsets) sum += std::exp(-x * x / 18.0f);
  for (float x : far_offsets) w.push_back(std::exp(-x * x / 18.0f) / sum);
  return w;
}

using texel_t = night_glow_t::texel_t;

// Along rows: out[o] of each of lines rows from the taps of o in the row of
// in, rows told dark giving none.
void resample_rows(const std::vector<texel_t>& in, std::vector<texel_t>& out, const night_glow_t::taps_t& taps,
                   int lines, int in_width, const std::vector<unsigned char>& lit) {
  const int out_width = static_cast<int>(taps.index.size()) / std::max(taps.count, 1);
  for (int l = 0; l < lines; ++l) {
    texel_t* o = out.data() + static_cast<std::ptrdiff_t>(l) * out_width;
    if (!lit[static_cast<std::size_t>(l)]) {
      std::fill_n(o, out_width, texel_t{});
      continue;
    }
    const texel_t* row = in.data() + static_cast<std::ptrdiff_t>(l) * in_width;
    const int* index = taps.index.data();
    const float* weight = taps.weight.data();
    for (int k = 0; k < out_width; ++k) {
      texel_t sum{};
      for (int t = 0; t < taps.count; ++t, ++index, ++weight) sum += *weight * row[*index];
      o[k] = sum;
    }
  }
}

// Along columns: row o of out from the taps of o over whole rows of in
// (width texels each), rows told dark read as none; true if it has light.
bool resample_column(const std::vector<texel_t>& in, texel_t* out, const night_glow_t::taps_t& taps, int o,
                     int width, const std::vector<unsigned char>& lit) {
  // The rows read, each once per output texel, summed in registers.
  std::vector<const texel_t*> rows;
  std::vector<float> weights;
  for (int t = 0; t < taps.count; ++t) {
    const std::size_t tap = static_cast<std::size_t>(o) * taps.count + t;
    const int index = taps.index[tap];
    if (taps.weight[tap] == 0.0f || !lit[static_cast<std::size_t>(index)]) continue;
    rows.push_back(in.data() + static_cast<std::ptrdiff_t>(index) * width);
    weights.push_back(taps.weight[tap]);
  }
  const std::size_t n = rows.size();
  // Four texels at a time, whose sums do not wait for each other.
  int k = 0;
  for (; k + 4 <= width; k += 4) {
    texel_t a{}, b{}, c{}, d{};
    for (std::size_t t = 0; t < n; ++t) {
      const texel_t* row = rows[t] + k;
      a += weights[t] * row[0];
      b += weights[t] * row[1];
      c += weights[t] * row[2];
      d += weights[t] * row[3];
    }
    out[k] = a;
    out[k + 1] = b;
    out[k + 2] = c;
    out[k + 3] = d;
  }
  for (; k < width; ++k) {
    texel_t sum{};
    for (std::size_t t = 0; t < n; ++t) sum += weights[t] * rows[t][k];
    out[k] = sum;
  }
  return n > 0;
}

}  // namespace

night_glow_t::taps_t night_glow_taps(int in, int out, const std::vector<float>& offsets,
                                     const std::vector<float>& weights) {
  night_glow_t::taps_t taps;
  if (in <= 0 || out <= 0) return taps;
  std::vector<std::vector<std::pair<int, float>>> lists(static_cast<std::size_t>(out));
  const auto add = [in](std::vector<std::pair<int, float>>& list, int index, float weight) {
    if (weight == 0.0f) return;
    index = std::clamp(index, 0, in - 1);
    for (std::pair<int, float>& t : list)
      if (t.first == index) {
        t.second += weight;
        return;
      }
    list.emplace_back(index, weight);
  };
  for (int o = 0; o < out; ++o) {
    // The output texel's centre in input texels, less the half texel of
    // bilinear sampling.
    const float centre = (static_cast<float>(o) + 0.5f) * static_cast<float>(in) / static_cast<float>(out) - 0.5f;
    for (std::size_t k = 0; k < offsets.size(); ++k) {
      const float at = centre + offsets[k];
      const float low = std::floor(at);
      const float f = at - low;
      add(lists[static_cast<std::size_t>(o)], static_cast<int>(low), weights[k] * (1.0f - f));
      add(lists[static_cast<std::size_t>(o)], static_cast<int>(low) + 1, weights[k] * f);
    }
  }
  for (const auto& list : lists) taps.count = std::max(taps.count, static_cast<int>(list.size()));
  for (const auto& list : lists)
    for (int t = 0; t < taps.count; ++t) {
      const bool real = t < static_cast<int>(list.size());
      taps.index.push_back(real ? list[static_cast<std::size_t>(t)].first : 0);
      taps.weight.push_back(real ? list[static_cast<std::size_t>(t)].second : 0.0f);
    }
  return taps;
}

void night_glow_t::reset(int w, int h) {
  m_lit = false;
  m_clouds.clear();
  if (w != m_width || h != m_height) {
    m_width = w;
    m_height = h;
    const bool glows = fits(w, h);
    m_near_w = glows ? w >> 2 : 0;
    m_near_h = glows ? h >> 2 : 0;
    m_far_w = glows ? w >> 4 : 0;
    m_far_h = glows ? h >> 4 : 0;
    const std::vector<float> weights = far_weights();
    m_far_x = night_glow_taps(m_near_w, m_far_w, far_offsets, weights);
    m_far_y = night_glow_taps(m_near_h, m_far_h, far_offsets, weights);
    m_up_x = night_glow_taps(m_far_w, m_near_w, up_offsets, up_weights);
    m_up_y = night_glow_taps(m_far_h, m_near_h, up_offsets, up_weights);
    m_far_columns.assign(static_cast<std::size_t>(m_near_w) * m_far_h, texel_t{});
    m_far.assign(static_cast<std::size_t>(m_far_w) * m_far_h, texel_t{});
    m_cloud_far.assign(static_cast<std::size_t>(m_far_w) * m_far_h, texel_t{});
    m_cloud_up_rows.assign(static_cast<std::size_t>(m_near_w) * m_far_h, texel_t{});
    m_up_rows.assign(static_cast<std::size_t>(m_near_w) * m_far_h, texel_t{});
    m_out.assign(static_cast<std::size_t>(m_near_w) * m_near_h * 4, 0.0f);
    m_out_lit.assign(static_cast<std::size_t>(m_near_h), 0);
    m_share_valid = false;
    m_near.assign(static_cast<std::size_t>(m_near_w) * m_near_h, texel_t{});
    m_near_rows_lit.assign(static_cast<std::size_t>(m_near_h), 0);
    m_to_near_x = glows ? static_cast<float>(m_near_w) / static_cast<float>(w) : 0.0f;
    m_to_near_y = glows ? static_cast<float>(m_near_h) / static_cast<float>(h) : 0.0f;
  }
  // Only the rows that hold light need clearing.
  m_near.resize(static_cast<std::size_t>(m_near_w) * m_near_h);
  m_near_rows_lit.resize(static_cast<std::size_t>(m_near_h), 1);
  for (int j = 0; j < m_near_h; ++j)
    if (m_near_rows_lit[static_cast<std::size_t>(j)])
      std::fill_n(m_near.begin() + static_cast<std::ptrdiff_t>(j) * m_near_w, m_near_w, texel_t{});
  std::fill(m_near_rows_lit.begin(), m_near_rows_lit.end(), 0);
}

// How far the glow spreads light, for a picture whose sides are multiples
// of 16 (others spread it a little further per texel, well within a cell):
// a point of a sprite's streak reaches near texels whose centres are up to
// 4 pixels away; a far texel reads near texels up to 8 away (32 pixels)
// from its centre; enlarging reads far texels up to 2 away (32 pixels);
// the near level is softened over 2 texels (8 pixels) each way, and the
// tone map reads it up to 1 texel (4 pixels) away. So no glow lies
// farther than 80 pixels from a sprite.

// Light at pixel (x, y), already divided by a near texel's area, shared
// bilinearly among the four texels around it; what falls off the level is lost.
void night_glow_t::splat(float x, float y, texel_t light) {
  const float u = x * m_to_near_x - 0.5f;
  const float v = y * m_to_near_y - 0.5f;
  const float u0 = std::floor(u), v0 = std::floor(v);
  if (!(u0 >= -1.0f && u0 < static_cast<float>(m_near_w) && v0 >= -1.0f && v0 < static_cast<float>(m_near_h))) return;
  const int i0 = static_cast<int>(u0), j0 = static_cast<int>(v0);
  const float fu = u - u0, fv = v - v0;
  for (int dj = 0; dj < 2; ++dj) {
    const int j = j0 + dj;
    if (j < 0 || j >= m_near_h) continue;
    const float wv = dj ? fv : 1.0f - fv;
    for (int di = 0; di < 2; ++di) {
      const int i = i0 + di;
      if (i < 0 || i >= m_near_w) continue;
      m_near[static_cast<std::size_t>(j) * m_near_w + i] += wv * (di ? fu : 1.0f - fu) * light;
      m_near_rows_lit[static_cast<std::size_t>(j)] = 1;
      m_lit = true;
    }
  }
}

// The sprite's light, as sprite.vert.glsl and sprite.frag.glsl draw it,
// integrated over its core and halo: a disc at the head and the
// cross-section along the trail, weighted by how the trail fades.
void night_glow_t::add_star(const primitive_t& p, const motion_t& m, const libgr::matrix3w_t& viewprojection,
                            const frame_input_t& frame, const night_settings_t& settings, float streak_time) {
  if (night_dark(p.color)) return;
  const float er = p.color.r * p.color.a, eg = p.color.g * p.color.a, eb = p.color.b * p.color.a;
  const libgr::vector3w_t head_clip = libgr::vector3w_t{p.position.x, p.position.y, p.position.z, 1.0f} * viewprojection;
  if (!(head_clip.w > 0.0f)) return;
  const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
  const night_pixel_t head = night_to_pixels(head_clip, w, h);
  const night_sprite_size_t size = night_sprite_size(p.size, head_clip.w, frame.projection.m[0], w, settings);
  const float diameter = size.diameter, clamped = size.clamped, core = size.core, halo = size.halo;

  // A motion that is no number is none.
  const bool moves = std::isfinite(m.velocity.x) && std::isfinite(m.velocity.y) && std::isfinite(m.velocity.z);
  const bool shell = moves && m.shell > 0.5f;
  const float span = moves ? night_span(settings, m, streak_time) : 0.0f;
  const libgr::direction3_t v = moves ? m.velocity : libgr::direction3_t{};
  const libgr::vector3w_t back = libgr::vector3w_t{v.x * span, v.y * span, v.z * span, 0.0f} * viewprojection;
  const libgr::vector3w_t tail_clip{head_clip.x - back.x, head_clip.y - back.y, head_clip.z - back.z, head_clip.w - back.w};
  night_pixel_t tail = tail_clip.w > 0.0f ? night_to_pixels(tail_clip, w, h) : head;
  float len = std::hypot(head.x - tail.x, head.y - tail.y);
  if (len > settings.max_streak) {
    const float k = settings.max_streak / len;
    tail = {head.x - (head.x - tail.x) * k, head.y - (head.y - tail.y) * k};
    len = settings.max_streak;
  }
  // A streak wholly a texel or more off the level would splat nothing:
  // stars fallen below the picture or flown off its sides cost no more.
  const float off_x = 1.0f / m_to_near_x, off_y = 1.0f / m_to_near_y;
  if (std::max(head.x, tail.x) < -off_x || std::min(head.x, tail.x) > w + off_x ||
      std::max(head.y, tail.y) < -off_y || std::min(head.y, tail.y) > h + off_y)
    return;
  const float shrink = diameter < clamped ? (diameter * diameter) / (clamped * clamped) : 1.0f;

  // exp(-2 (d / core)^2) + strength (1 - d / halo)^3 out to the halo.
  const float hs = size.bare ? 0.0f : settings.halo_strength;
  const float edge = std::sqrt(2.0f) * halo / core;
  const float disc = 0.5f * pi * core * core * (1.0f - std::exp(-edge * edge)) + hs * pi * halo * halo / 10.0f;
  // A star's trail is drawn as a bare star's, out to its own reach.
  const float reach = night_trail_reach(size, !shell);
  const float trail_hs = shell ? hs : 0.0f, trail_edge = std::sqrt(2.0f) * reach / core;
  const float trail_disc =
      0.5f * pi * core * core * (1.0f - std::exp(-trail_edge * trail_edge)) + trail_hs * pi * reach * reach / 10.0f;
  const float across = core * std::sqrt(0.5f * pi) * std::erf(trail_edge) + 0.5f * trail_hs * reach;
  // From the far end (a = 0) to the star (a = 1): a shell's tail fades to
  // a tenth, a star's trail to nothing.
  const auto fade = [&](float a) { return shell ? 0.1f + 0.9f * a * a : settings.trail_strength * a * a; };

  // Per near texel's area, in pixels.
  const float area = (w / static_cast<float>(m_near_w)) * (h / static_cast<float>(m_near_h));
  const float scale = settings.brightness * shrink * (shell ? settings.shell_light : 1.0f) / area;
  const texel_t emitted{er * scale, eg * scale, eb * scale, 0.0f};
  if (!std::isfinite(head.x) || !std::isfinite(head.y) || !std::isfinite(tail.x) || !std::isfinite(tail.y) ||
      !std::isfinite(emitted[0] + emitted[1] + emitted[2]) || !std::isfinite(disc + len))
    return;

  // Points along the streak a near texel apart share its light.
  const int steps = std::max(1, static_cast<int>(std::ceil(len / 4.0f)));
  const float piece = len * across / static_cast<float>(steps);
  for (int k = 0; k <= steps; ++k) {
    const float a = static_cast<float>(k) / static_cast<float>(steps);
    float light = (k == 0 || k == steps ? 0.5f : 1.0f) * piece * fade(a);
    // The streak's round ends, and a star's own core and halo at its head.
    // A streak of no length is all head (a = 1).
    if (k == 0) light += 0.5f * trail_disc * fade(len > 0.0f ? 0.0f : 1.0f);
    if (k == steps) light += 0.5f * trail_disc * fade(1.0f) + (shell ? 0.0f : disc);
    splat(tail.x + (head.x - tail.x) * a, tail.y + (head.y - tail.y) * a, light * emitted);
  }
}

void night_glow_t::add_cloud(float x, float y, float radius, texel_t light) {
  if (m_near_w == 0 || !(radius > 0.0f) || !std::isfinite(x + y + radius)) return;
  m_clouds.push_back({x, y, radius, light});
}

// The clouds go into a far level of their own, so that they stay soft and
// no threshold of the stars' glow takes their faint light: points
// a far texel (16 pixels) apart over each disc, at most 12 x 12 of them.
void night_glow_t::splat_clouds(std::vector<unsigned char>& far_lit) {
  const float to_far_x = static_cast<float>(m_far_w) / static_cast<float>(m_width);
  const float to_far_y = static_cast<float>(m_far_h) / static_cast<float>(m_height);
  // The far level's texels are spread over near texels when enlarged: a
  // texel there holds the mean of the near light it stands for.
  const float far_area = 1.0f / (to_far_x * to_far_y);
  for (const cloud_t& c : m_clouds) {
    const float step = std::max(1.0f / to_far_x, c.radius / 6.0f);
    const int n = static_cast<int>(c.radius / step);
    int inside = 0;
    for (int j = -n; j <= n; ++j)
      for (int i = -n; i <= n; ++i) inside += i * i + j * j <= n * n;
    const texel_t each = (pi * c.radius * c.radius / far_area / static_cast<float>(inside)) * c.light;
    for (int j = -n; j <= n; ++j)
      for (int i = -n; i <= n; ++i) {
        if (i * i + j * j > n * n) continue;
        const float u = (c.x + static_cast<float>(i) * step) * to_far_x - 0.5f;
        const float v = (c.y + static_cast<float>(j) * step) * to_far_y - 0.5f;
        const float u0 = std::floor(u), v0 = std::floor(v);
        if (!(u0 >= -1.0f && u0 < static_cast<float>(m_far_w) && v0 >= -1.0f && v0 < static_cast<float>(m_far_h)))
          continue;
        const int i0 = static_cast<int>(u0), j0 = static_cast<int>(v0);
        const float fu = u - u0, fv = v - v0;
        for (int dj = 0; dj < 2; ++dj)
          for (int di = 0; di < 2; ++di) {
            const int fi = i0 + di, fj = j0 + dj;
            if (fi < 0 || fi >= m_far_w || fj < 0 || fj >= m_far_h) continue;
            m_cloud_far[static_cast<std::size_t>(fj) * m_far_w + fi] +=
                (dj ? fv : 1.0f - fv) * (di ? fu : 1.0f - fu) * each;
            far_lit[static_cast<std::size_t>(fj)] = 1;
          }
      }
  }
}

void night_glow_t::add_stars(const primitive_t* points, const motion_t* motion, std::size_t count,
                             const frame_input_t& frame, const night_settings_t& settings) {
  if (m_near_w == 0 || frame.width != m_width || frame.height != m_height) return;
  const libgr::matrix3w_t viewprojection = frame.model * frame.projection;
  const float streak_time = std::clamp(frame.dt, 0.0f, settings.max_streak_time);
  for (std::size_t i = 0; i < count; ++i)
    add_star(points[i], motion ? motion[i] : motion_t{}, viewprojection, frame, settings, streak_time);
}

bool night_glow_t::sky_share(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection) {
  if (m_share_valid && m_share_model == model && m_share_projection == projection) return false;
  // The ground height changes nothing of the share.
  const night_sky_rays_t rays = night_sky_t::rays(model, projection, 0.0f);
  m_share.resize(static_cast<std::size_t>(m_near_w) * m_near_h);
  for (int j = 0; j < m_near_h; ++j)
    for (int i = 0; i < m_near_w; ++i) {
      const float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(m_near_w) * 2.0f - 1.0f;
      const float y = (static_cast<float>(j) + 0.5f) / static_cast<float>(m_near_h) * 2.0f - 1.0f;
      m_share[static_cast<std::size_t>(j) * m_near_w + i] = night_sky_t::glow_share(rays, x, y);
    }
  m_share_model = model;
  m_share_projection = projection;
  m_share_valid = true;
  return true;
}

void night_glow_t::soften_near(std::vector<unsigned char>& soft_lit) {
  const int nw = m_near_w, nh = m_near_h;
  static constexpr float binomial[5] = {1.0f / 16.0f, 4.0f / 16.0f, 6.0f / 16.0f, 4.0f / 16.0f, 1.0f / 16.0f};
  m_soft_rows.resize(m_near.size());
  m_soft.resize(m_near.size());
  for (int j = 0; j < nh; ++j) {
    if (!m_near_rows_lit[static_cast<std::size_t>(j)]) continue;
    const texel_t* in = m_near.data() + static_cast<std::ptrdiff_t>(j) * nw;
    texel_t* out = m_soft_rows.data() + static_cast<std::ptrdiff_t>(j) * nw;
    for (int i = 0; i < nw; ++i) {
      texel_t sum{};
      for (int k = -2; k <= 2; ++k) {
        const int at = i + k;
        if (at >= 0 && at < nw) sum += binomial[k + 2] * in[at];
      }
      out[i] = sum;
    }
  }
  for (int j = 0; j < nh; ++j) {
    bool any = false;
    for (int k = -2; k <= 2; ++k) {
      const int at = j + k;
      any = any || (at >= 0 && at < nh && m_near_rows_lit[static_cast<std::size_t>(at)]);
    }
    soft_lit[static_cast<std::size_t>(j)] = any;
    if (!any) continue;
    texel_t* out = m_soft.data() + static_cast<std::ptrdiff_t>(j) * nw;
    std::fill_n(out, nw, texel_t{});
    for (int k = -2; k <= 2; ++k) {
      const int at = j + k;
      if (at < 0 || at >= nh || !m_near_rows_lit[static_cast<std::size_t>(at)]) continue;
      const texel_t* in = m_soft_rows.data() + static_cast<std::ptrdiff_t>(at) * nw;
      for (int i = 0; i < nw; ++i) out[i] += binomial[k + 2] * in[i];
    }
  }
}

const std::vector<float>& night_glow_t::spread(const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection,
                                               bool with_light) {
  m_changed_first = m_changed_end = 0;
  if (m_near_w == 0) return m_out;
  const bool new_share = sky_share(model, projection);
  const int nw = m_near_w, nh = m_near_h, fw = m_far_w, fh = m_far_h;
  std::vector<unsigned char> far_lit(static_cast<std::size_t>(fh), 0);
  const bool lit = with_light && m_lit;
  if (lit) {
    // The far level along columns (whole rows at a time, the cheaper way
    // round), then rows; enlarged along rows here and along columns below,
    // onto the near level.
    // Only the light of bright texels spreads far, as a lens's glare does
    // around a bright star: the faint light of many small stars would
    // otherwise add up to a haze over the sky between them.
    m_bright.resize(m_near.size());
    for (int j = 0; j < nh; ++j) {
      if (!m_near_rows_lit[static_cast<std::size_t>(j)]) continue;
      const texel_t* in = m_near.data() + static_cast<std::ptrdiff_t>(j) * nw;
      texel_t* out = m_bright.data() + static_cast<std::ptrdiff_t>(j) * nw;
      for (int i = 0; i < nw; ++i) {
        const float peak = std::max({in[i][0], in[i][1], in[i][2]});
        out[i] = peak > m_threshold ? (1.0f - m_threshold / peak) * in[i] : texel_t{};
      }
    }
    for (int j = 0; j < fh; ++j)
      far_lit[static_cast<std::size_t>(j)] = resample_column(
          m_threshold > 0.0f ? m_bright : m_near, m_far_columns.data() + static_cast<std::ptrdiff_t>(j) * nw, m_far_y, j, nw, m_near_rows_lit);
    resample_rows(m_far_columns, m_far, m_far_x, fh, nw, far_lit);
    resample_rows(m_far, m_up_rows, m_up_x, fh, fw, far_lit);
  }
  std::vector<unsigned char> cloud_lit(static_cast<std::size_t>(fh), 0);
  const bool clouds = with_light && !m_clouds.empty();
  if (clouds) {
    std::fill(m_cloud_far.begin(), m_cloud_far.end(), texel_t{});
    splat_clouds(cloud_lit);
    resample_rows(m_cloud_far, m_cloud_up_rows, m_up_x, fh, fw, cloud_lit);
  }
  // The near level softened by a binomial of five texels each way, so that
  // a halo's glow falls off smoothly to nothing instead of ending on the
  // straight edges of bilinear texels.
  std::vector<unsigned char> soft_lit(static_cast<std::size_t>(nh), 0);
  if (lit) soften_near(soft_lit);
  std::vector<texel_t> row(static_cast<std::size_t>(nw)), cloud_row(static_cast<std::size_t>(nw));
  int first = new_share ? 0 : nh, end = new_share ? nh : 0;
  for (int j = 0; j < nh; ++j) {
    const bool near_lit = lit && soft_lit[static_cast<std::size_t>(j)];
    const bool far_has = lit && resample_column(m_up_rows, row.data(), m_up_y, j, nw, far_lit);
    const bool cloud_has = clouds && resample_column(m_cloud_up_rows, cloud_row.data(), m_up_y, j, nw, cloud_lit);
    const bool has = far_has || near_lit || cloud_has;
    const bool had = m_out_lit[static_cast<std::size_t>(j)] != 0;
    m_out_lit[static_cast<std::size_t>(j)] = has;
    if (!has && !had && !new_share) continue;
    first = std::min(first, j);
    end = std::max(end, j + 1);
    float* o = m_out.data() + static_cast<std::size_t>(j) * nw * 4;
    const float* share = m_share.data() + static_cast<std::size_t>(j) * nw;
    // The softened level exists only once light has been softened into it.
    const texel_t* near = near_lit ? m_soft.data() + static_cast<std::size_t>(j) * nw : nullptr;
    for (int i = 0; i < nw; ++i) {
      const texel_t light = (near_lit ? near[i] : texel_t{}) +
                            (far_has ? s_far_weight * row[static_cast<std::size_t>(i)] : texel_t{}) +
                            (cloud_has ? s_far_weight * cloud_row[static_cast<std::size_t>(i)] : texel_t{});
      o[i * 4] = light[0];
      o[i * 4 + 1] = light[1];
      o[i * 4 + 2] = light[2];
      o[i * 4 + 3] = share[i];
    }
  }
  if (first < end) {
    m_changed_first = first;
    m_changed_end = end;
  }
  return m_out;
}

}  // namespace hokuva
