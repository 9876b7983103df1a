/*
 * Keeps the stars in two GL buffers, one for position, size and colour and one for motion, and
 * adds their light into whatever framebuffer is bound. After init, update fills the buffers and
 * sets the count and moving flag that later draws read. A draw picks a program and a corner count
 * for the wanted part, and draw_with sets the uniforms and issues the call, as points or as
 * instanced strips. Two vertex arrays read the same buffers and differ only in divisor.
 * night_points_cheaper touches no GL: it estimates the fill cost of both ways, and its answer is
 * handed to draw.
 */
#include "night_sprites.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "night_pass.h"
#include "night_sprite_screen.h"
#include "libgr/vecmath.h"

namespace hokuva {

namespace {

constexpr GLsizei point_stride = sizeof(primitive_t);
constexpr GLsizei motion_stride = sizeof(motion_t);
constexpr GLuint motion_attribute = 3;

// Every attribute advances once per star: per instance (divisor 1) for
// quads whose four corners come from gl_VertexID, per vertex for points.
void set_vertex_layout(GLuint points, GLuint motion, GLuint divisor) {
  glBindBuffer(GL_ARRAY_BUFFER, points);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, point_stride,
                        reinterpret_cast<const void*>(offsetof(primitive_t, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, point_stride,
                        reinterpret_cast<const void*>(offsetof(primitive_t, size)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, point_stride,
                        reinterpret_cast<const void*>(offsetof(primitive_t, color)));
  glBindBuffer(GL_ARRAY_BUFFER, motion);
  // The pointer is recorded but the array not enabled: draw_with switches it on or off for each
  // draw. Four floats are read from the start of each motion_t.
  glVertexAttribPointer(motion_attribute, 4, GL_FLOAT, GL_FALSE, motion_stride, nullptr);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  // Pointers and divisors are stored in the bound vertex array, so the caller must bind its own
  // before calling.
  for (GLuint a = 0; a <= motion_attribute; ++a) glVertexAttribDivisor(a, divisor);
}

// Gives the buffer new storage under the same name, so the vertex arrays that point at it stay
// valid when update grows it. The old contents are lost.
void allocate(GLuint buffer, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
}

// The bytes must fit the storage from allocate, since glBufferSubData cannot grow a buffer; update
// makes sure of that first.
void upload(GLuint buffer, const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// Deleting GL objects needs a current context, so without one they are left alone.
night_sprites_t::~night_sprites_t() {
  if (gl_context_current()) destroy();
}

// m_init is set last, so if any program fails to build, update, draw and splits do nothing or
// return false.
void night_sprites_t::init(std::size_t capacity) {
  if (m_init) return;
  if (!init_program(m_program, "sprite.vert.glsl", "sprite.frag.glsl")) return;
  if (!init_program(m_point_program, "sprite.vert.glsl", "sprite.frag.glsl", "#define POINTS\n")) return;
  if (!init_program(m_core_program, "sprite.vert.glsl", "sprite.frag.glsl", "#define POINTS\n#define CORES\n")) return;
  if (!init_program(m_head_program, "sprite.vert.glsl", "sprite.frag.glsl", "#define POINTS\n#define HALOS\n#define HEADS\n"))
    return;
  if (!init_program(m_trail_program, "sprite.vert.glsl", "sprite.frag.glsl", "#define HALOS\n#define TRAILS\n")) return;
  capacity = std::max<std::size_t>(capacity, 1);
  // The query returns the smallest and largest size; the ones stand if it writes nothing.
  GLfloat point_sizes[2] = {1.0f, 1.0f};
  glGetFloatv(GL_POINT_SIZE_RANGE, point_sizes);
  m_max_point_size = point_sizes[1];
  glGenVertexArrays(1, &m_vao);
  glGenVertexArrays(1, &m_point_vao);
  glGenBuffers(1, &m_points);
  glGenBuffers(1, &m_motion);
  allocate(m_points, capacity * point_stride);
  allocate(m_motion, capacity * motion_stride);
  glBindVertexArray(m_vao);
  set_vertex_layout(m_points, m_motion, 1);
  glBindVertexArray(m_point_vao);
  set_vertex_layout(m_points, m_motion, 0);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  m_capacity = capacity;
  m_init = true;
}

void night_sprites_t::update(const primitive_t* points, const motion_t* motion, std::size_t count) {
  if (!m_init) return;
  // GL takes its counts as signed ints, so the cut keeps the casts in draw_with from overflowing.
  count = std::min<std::size_t>(count, INT_MAX);
  // Storage grows to exactly the count and never shrinks: from a capacity of 1000, 1500 stars make
  // it 1500, and 1200 after that reuse it.
  if (count > m_capacity) {
    allocate(m_points, count * point_stride);
    allocate(m_motion, count * motion_stride);
    m_capacity = count;
  }
  if (count) upload(m_points, points, count * point_stride);
  // Without motion the buffer keeps its old contents, which m_moving then keeps draw_with from
  // reading.
  if (count && motion) upload(m_motion, motion, count * motion_stride);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  m_count = count;
  m_moving = motion != nullptr;
}

// Projects each star's head and tail to pixels, then sums the area of its square as a point and of
// its boxes as a quad plus a fixed overhead. Stars behind the eye or off the screen count in
// neither sum.
bool night_points_cheaper(const primitive_t* points, const motion_t* motion, std::size_t count,
                          const frame_input_t& frame, const night_settings_t& settings, bool held) {
  if (!motion) return true;
  // A quad's corners and its setup, in fragments' worth of the rasteriser's time.
  constexpr double quad_overhead = 300.0;
  const libgr::matrix3w_t viewprojection = frame.model * frame.projection;
  const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
  const float streak_time = std::clamp(frame.dt, 0.0f, settings.max_streak_time);
  double as_points = 0.0, as_quads = 0.0;
  for (std::size_t i = 0; i < count; ++i) {
    const primitive_t& p = points[i];
    const libgr::vector3w_t head_clip = libgr::vector3w_t{p.position.x, p.position.y, p.position.z, 1.0f} * viewprojection;
    // Written as a negation so that a NaN w is skipped too.
    if (!(head_clip.w > 0.0f)) continue;
    const motion_t& m = motion[i];
    const float span = night_span(settings, m, streak_time);
    // With w 0 the velocity transforms as a direction, without the matrix's translation, so
    // subtracting it from the head gives the clip position span seconds earlier without a second
    // full transform.
    const libgr::vector3w_t back =
        libgr::vector3w_t{m.velocity.x * span, m.velocity.y * span, m.velocity.z * span, 0.0f} * viewprojection;
    const libgr::vector3w_t tail_clip{head_clip.x - back.x, head_clip.y - back.y, head_clip.z - back.z,
                                      head_clip.w - back.w};
    const night_pixel_t head = night_to_pixels(head_clip, w, h);
    // A tail behind the eye has no usable perspective divide, so the streak shrinks to its head.
    const night_pixel_t tail = tail_clip.w > 0.0f ? night_to_pixels(tail_clip, w, h) : head;
    const night_sprite_size_t size = night_sprite_size(p.size, head_clip.w, frame.projection.m[0], w, settings);
    const float halo = size.halo, reach = night_trail_reach(size, m.shell <= 0.5f && !held);
    const float len = std::hypot(head.x - tail.x, head.y - tail.y);
    // One infinite or NaN length would spoil both sums for all the stars.
    if (!std::isfinite(len)) continue;
    // Pulls the tail towards the head: with max_streak 100, a length of 400 gives k 0.25 and a
    // streak of 100 pixels.
    const float k = len > settings.max_streak ? settings.max_streak / len : 1.0f;
    const float tx = head.x - (head.x - tail.x) * k, ty = head.y - (head.y - tail.y) * k;
    // The box on the screen, as the vertex shader clips a point's.
    const float x0 = std::max(std::min(head.x, tx) - halo, 0.0f), x1 = std::min(std::max(head.x, tx) + halo, w);
    const float y0 = std::max(std::min(head.y, ty) - halo, 0.0f), y1 = std::min(std::max(head.y, ty) + halo, h);
    if (x1 <= x0 || y1 <= y0) continue;
    // A point is square, so the longer side counts both ways, with two pixels of margin.
    const double side = std::max(x1 - x0, y1 - y0) + 2.0;
    as_points += side * side;
    // The trail's box, then the head's (sprite.vert.glsl).
    const double boxes = std::max(len * k - halo + reach, 0.0f) * 2.0 * reach + 4.0 * halo * halo;
    // With halo and reach 5 and wholly on screen, a level streak of 100 pixels costs 112 * 112 =
    // 12544 as a point but 1100 + 300 = 1400 as a quad. A still star costs 12 * 12 = 144 against
    // 100 + 300 = 400, so there the point wins.
    as_quads += std::min(boxes, static_cast<double>(x1 - x0) * (y1 - y0)) + quad_overhead;
  }
  // A tie goes to points, as does a count of 0.
  return as_points <= as_quads;
}

namespace {

// The side of the point around the longest streak with its halo.
float widest_point(const night_settings_t& settings) {
  // The halo reaches past both ends, at least 2.5 pixels each: max_streak 100, halo_scale 4 and
  // max_core 10 give 100 + 2 * 20 + 2 = 142.
  return settings.max_streak + 2.0f * std::max(0.5f * settings.halo_scale * settings.max_core, 2.5f) + 2.0f;
}

}  // namespace

bool night_sprites_t::splits(const night_settings_t& settings) const {
  return m_init && widest_point(settings) <= m_max_point_size;
}

void night_sprites_t::draw(const frame_input_t& frame, const night_settings_t& settings, bool held,
                           bool points_cheaper, float gathered, part_t part, float pixel_scale) const {
  if (!m_init) return;
  switch (part) {
    case part_t::cores:
      draw_with(m_core_program.program(), 0, frame, settings, false, 1.0f, 1.0f);
      break;
    case part_t::halos:
      // The heads' halos as points around the heads, the trails as quads
      // along them: far fewer fragments than a square over each trail,
      // and fewer corners than quads with a head.
      draw_with(m_head_program.program(), 0, frame, settings, false, 1.0f, pixel_scale);
      // Both draws add their light, so their order does not matter.
      draw_with(m_trail_program.program(), 4, frame, settings, false, 1.0f, pixel_scale);
      break;
    case part_t::whole: {
      // A point per star costs the rasteriser far less than an instanced
      // strip, where points are large enough for the longest streak with its halo.
      const bool as_points = widest_point(settings) <= m_max_point_size && points_cheaper;
      draw_with(as_points ? m_point_program.program() : m_program.program(), as_points ? 0 : 8, frame, settings,
                held, gathered, 1.0f);
      break;
    }
  }
}

void night_sprites_t::draw_with(GLuint program, int corners, const frame_input_t& frame,
                                const night_settings_t& settings, bool held, float gathered, float pixel_scale) const {
  // A frame may ask for more stars than were uploaded; the rest of the buffer is never drawn.
  const std::size_t count = std::min(frame.count, m_count);
  if (count == 0) return;
  const bool as_points = corners == 0;
  // A uniform the program lacks gives location -1, which glUniform ignores, so one list of
  // settings serves all five programs.
  const auto at = [program](const char* name) { return glGetUniformLocation(program, name); };
  glUseProgram(program);
  glUniform1f(at("PixelScale"), pixel_scale);
  const libgr::matrix3w_t viewprojection = frame.model * frame.projection;
  glUniformMatrix4fv(at("ViewProjection"), 1, GL_TRUE, viewprojection.m);
  // Row vectors: view x reaches clip x through element (0, 0).
  glUniform1f(at("ProjectionScale"), frame.projection.m[0]);
  glUniform2f(at("Viewport"), static_cast<float>(frame.width), static_cast<float>(frame.height));
  // The same clamp as in night_points_cheaper, so the streaks drawn are those its estimate
  // measured.
  const float streak_time = std::clamp(frame.dt, 0.0f, settings.max_streak_time);
  glUniform1f(at("StreakTime"), streak_time);
  glUniform1f(at("TailTime"), settings.tail_time);
  glUniform1f(at("CoreScale"), settings.core_scale);
  glUniform2f(at("CoreRange"), settings.min_core, settings.max_core);
  glUniform1f(at("BareCore"), settings.bare_core);
  glUniform1f(at("HaloScale"), settings.halo_scale);
  // A long exposure adds up the cores' lines, each frame's light for the
  // frame's time: no halos, which added frame after frame would fill the
  // sky, and no fading trail, the path being drawn as the star crosses it.
  glUniform1f(at("HaloStrength"), settings.halo_strength);
  glUniform1f(at("Brightness"), settings.brightness * (held ? gathered : 1.0f));
  glUniform1f(at("MaxStreak"), settings.max_streak);
  glUniform1f(at("TrailTime"), settings.trail_time);
  glUniform1f(at("TrailStrength"), held ? 0.0f : settings.trail_strength);
  const float span = std::max(streak_time, settings.trail_time);
  // The frame's part of the whole span: 0.02 s of streak with a trail_time of 0.5 gives 0.04. The
  // test on span avoids 0 / 0.
  glUniform1f(at("HeldShare"), held && span > 0.0f ? streak_time / span : 0.0f);
  glUniform1f(at("ShellLight"), settings.shell_light);
  glUniform1f(at("Time"), frame.time);
  glUniform1f(at("FlickerDepth"), settings.flicker_depth);
  glUniform1f(at("FlickerRate"), settings.flicker_rate);

  // Must match the draw call below: divisor 0 steps per point, divisor 1 per instance.
  glBindVertexArray(as_points ? m_point_vao : m_vao);
  // Without motion every star reads one still, non-shell motion.
  if (m_moving) {
    // The enable flag belongs to the vertex array just bound, so it is set on each draw, whichever
    // of the two is in use.
    glEnableVertexAttribArray(motion_attribute);
  } else {
    glDisableVertexAttribArray(motion_attribute);
    glVertexAttrib4f(motion_attribute, 0.0f, 0.0f, 0.0f, 0.0f);
  }
  glEnable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  // Plain addition gives the same sum in any order, so the stars need no sorting.
  glBlendFunc(GL_ONE, GL_ONE);
  if (as_points) {
    // Without this GL ignores the size the vertex shader writes and uses the fixed point size.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(count));
    glDisable(GL_PROGRAM_POINT_SIZE);
  } else {
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, corners, static_cast<GLsizei>(count));
  }
  // The blend factors stay at one and one, so later passes that blend must set their own.
  glDisable(GL_BLEND);
  glBlendEquation(GL_FUNC_ADD);
  glBindVertexArray(0);
  glUseProgram(0);
}

// Needs a current context. Clearing m_init makes a second call harmless and lets init build
// everything anew.
void night_sprites_t::destroy() {
  if (!m_init) return;
  m_program.Destroy();
  m_point_program.Destroy();
  m_core_program.Destroy();
  m_head_program.Destroy();
  m_trail_program.Destroy();
  glDeleteBuffers(1, &m_motion);
  glDeleteBuffers(1, &m_points);
  glDeleteVertexArrays(1, &m_vao);
  glDeleteVertexArrays(1, &m_point_vao);
  m_vao = m_point_vao = m_points = m_motion = 0;
  m_capacity = m_count = 0;
  m_init = false;
}

}  // namespace hokuva
