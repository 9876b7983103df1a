/*
 * Draws an array of primitives as textured point sprites, sized and coloured per vertex. Each
 * object owns a vertex array and a buffer, while the shader program, its uniform locations and the
 * sprite texture are static and shared between objects. Init comes first and sets up both kinds;
 * Update fills the buffer and records the vertex layout, Draw issues the points, and Destroy gives
 * up the object's share. Before Init, the other three return at once.
 */
#include "hokuva/render/draw.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "default_unpack.h"

namespace hokuva {

unsigned char s_teximg[s_teximg_side * s_teximg_side * 4];

// gl_PointSize is the distance in x, after the divide by w, between the vertex and a copy moved by
// PointSize along x once ModelviewMtx is applied, so a sprite's size follows the projection.
// Vectors stand to the left of the matrices, which fixes how Draw must upload them.
const char draw_t::s_vertex_shader_code[] =
    "#version 330\n"
    "\n"
    "layout (location = 0) in vec3 Position;\n"
    "layout (location = 1) in float PointSize;\n"
    "layout (location = 2) in vec4 Color;\n"
    "\n"
    "vec4 vertexPosition1;\n"
    "vec4 vertexPosition2;\n"
    "out vec4 vertexColor;\n"
    "\n"
    "uniform mat4 ModelviewMtx;\n"
    "uniform mat4 Projection;\n"
    "\n"
    "void main()\n"
    "{\n"
    "\tvertexPosition1\t= vec4(Position,1.0) * ModelviewMtx;\n"
    "\tvertexColor\t\t= Color;\n"
    "\tgl_Position\t\t= vertexPosition1 * Projection;\n"
    "\tvertexPosition2\t= vertexPosition1;\n"
    "\tvertexPosition2.x+=PointSize;\n"
    "\tvertexPosition2\t= vertexPosition2 * Projection;\n"
    "\tvertexPosition2\t/= vertexPosition2.w;\n"
    "\tgl_Position\t\t/= gl_Position.w;\n"
    "\tgl_PointSize\t= (vertexPosition2.x - gl_Position.x);\n"
    "}\n";
const size_t draw_t::s_vertex_shader_size = sizeof(s_vertex_shader_code);

const char draw_t::s_fragment_shader_code[] =
    "#version 330\n"
    "\n"
    "in vec4\tvertexColor;\n"
    "\n"
    "layout (location = 0) out vec4 fragmentColor;\n"
    "\n"
    "uniform sampler2D Tex;\n"
    "\n"
    "void main()\n"
    "{\n"
    "\tfragmentColor\t= vertexColor * texture(Tex, gl_PointCoord);\n"
    "}\n";
const size_t draw_t::s_fragment_shader_size = sizeof(s_fragment_shader_code);

gl_program_t draw_t::s_gl_program;
GLint draw_t::s_model_location = 0;
GLint draw_t::s_proj_location = 0;
GLint draw_t::s_tex_location = 0;
GLuint draw_t::s_texid = 0;

namespace {

constexpr GLsizei stride = sizeof(primitive_t);
// The buffer is read in steps of this many bytes: three floats of position, one of size and four
// of colour, 8 * 4 = 32.
static_assert(stride == 32);

// Single precision throughout, so the image is the same on every compiler.
void make_sprite_image() {
  for (size_t j = 0; j < s_teximg_side; ++j) {
    for (size_t i = 0; i < s_teximg_side; ++i) {
      // Indices map to -1..1 about the image's centre: 0 gives -1 and 255 gives 1.
      const float v = (static_cast<float>(j) - 127.5f) / 127.5f;
      const float u = (static_cast<float>(i) - 127.5f) / 127.5f;
      const float d2 = u * u + v * v;
      unsigned char* texel = s_teximg + (j * s_teximg_side + i) * 4;
      texel[0] = texel[1] = texel[2] = 255;
      // Alpha is the height of a unit hemisphere: a d2 of 0.75 gives 255 * 0.5 = 127.5, stored as
      // 127. Outside the circle it is 0, and the test keeps the square root from a negative
      // number.
      texel[3] = d2 > 1.0f ? 0 : static_cast<unsigned char>(255.0f * std::sqrt(1.0f - d2));
    }
  }
}

// glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER in the bound vertex array, so
// both must be bound before this is called.
void set_vertex_layout() {
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(primitive_t, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(primitive_t, size)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(primitive_t, color)));
}

// GLU reads the image through the caller's unpack state and hands its
// reduced images to an unpack buffer if one is bound; the image is tightly
// packed client memory, so upload it with the default state and give the
// caller's back.
void build_sprite_texture() {
  const default_unpack_t unpack;
  gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA, s_teximg_side, s_teximg_side, GL_RGBA, GL_UNSIGNED_BYTE, s_teximg);
}

}  // namespace

draw_t::~draw_t() {
  if (m_init) Destroy();
}

void draw_t::Init(size_t capacity) {
  if (m_init) return;
  // The sprite texture is shared like the program: made with it, deleted with it.
  const bool created = s_gl_program.Init(s_vertex_shader_code, s_vertex_shader_size, s_fragment_shader_code,
                                         s_fragment_shader_size);
  // Only the object whose Init creates the program looks up the locations; later ones reuse the
  // static values.
  if (created) {
    s_model_location = s_gl_program.getUniformLocation("ModelviewMtx");
    s_proj_location = s_gl_program.getUniformLocation("Projection");
    s_tex_location = s_gl_program.getUniformLocation("Tex");
  }
  glGenVertexArrays(1, &m_vao);
  glGenBuffers(1, &m_vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity * stride), nullptr, GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  m_capacity = capacity;
  if (created) {
    make_sprite_image();
    glGenTextures(1, &s_texid);
    glBindTexture(GL_TEXTURE_2D, s_texid);
    build_sprite_texture();
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  m_init = true;
}

void draw_t::Update(const primitive_t* primitives, size_t count) {
  if (!m_init) return;
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  if (count > m_capacity) {
    // Only shells without layers can outgrow the capacity given to Init.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * stride), primitives, GL_STREAM_DRAW);
    m_capacity = count;
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * stride), primitives);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  if (count == 0) return;
  glBindVertexArray(m_vao);
  glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
  set_vertex_layout();
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
}

void draw_t::Draw(size_t count, const libgr::matrix3w_t& model, const libgr::matrix3w_t& projection) const {
  if (!m_init) return;
  // The limit is the buffer's capacity, not the number last uploaded, so count should not exceed
  // that of the last Update, or older buffer contents are drawn. INT_MAX keeps the cast to GLsizei
  // from overflowing.
  const size_t drawn = std::min({count, m_capacity, static_cast<size_t>(INT_MAX)});
  s_gl_program.Use();
  // GL_TRUE transposes the matrices on upload, so m is read row by row, as the shader's vector *
  // matrix order expects.
  glUniformMatrix4fv(s_model_location, 1, GL_TRUE, model.m);
  glUniformMatrix4fv(s_proj_location, 1, GL_TRUE, projection.m);
  glUniform1i(s_tex_location, 0);
  glBindVertexArray(m_vao);
  glEnable(GL_POINT_SPRITE);
  glEnable(GL_PROGRAM_POINT_SIZE);
  glPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE, 1.0f);
  glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, s_texid);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(drawn));
  glDisable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindVertexArray(0);
  s_gl_program.Unuse();
}

void draw_t::Destroy() {
  if (!m_init) return;
  // The program is given up first because the checks below read its count afterwards: at zero the
  // shared texture goes too.
  s_gl_program.Destroy();
  // Without a current context (process exit) the objects went with it.
  if (gl_context_current()) {
    if (s_gl_program.refcount() == 0) glDeleteTextures(1, &s_texid);
    glDeleteBuffers(1, &m_vbo);
    glDeleteVertexArrays(1, &m_vao);
  }
  if (s_gl_program.refcount() == 0) s_texid = 0;
  m_vao = m_vbo = 0;
  m_capacity = 0;
  m_init = false;
}

}  // namespace hokuva
