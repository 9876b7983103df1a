/*
 * Draws a quad with either one texture as it is or the brighter of two images, channel by channel.
 * Each class shares one counted program among its objects, while every object owns its own vertex
 * array and buffer. Init must come before Draw, which otherwise does nothing, and Destroy gives
 * back the object's share. The GL work needs a current context, though destruction also copes
 * without one.
 */
#include "hokuva/render/texture.h"

#include "libgr/constants.h"
#include "libgr/projection.h"

#include "default_unpack.h"

namespace hokuva {

// Both passes use this vertex shader. The position is a row vector on the left, so the model
// matrix applies before the projection. This goes with the transposed upload in begin_quad_pass;
// changing one means changing the other.
const char s_compare_vertex_shader_code[] =
    "#version 330\n"
    "layout (location = 0) in vec3 Position;\n"
    "layout (location = 1) in vec2 TexCoord;\n"
    "out vec2 txc;\n"
    "uniform\tmat4\tModelviewMtx;\n"
    "uniform\tmat4\tProjection;\n"
    "void main()\n"
    "{\n"
    "\ttxc\t\t\t= TexCoord;\n"
    "\tgl_Position\t= vec4(Position,1.0) * ModelviewMtx * Projection;\n"
    "}\n";
// The text is an array, so sizeof gives its length with the terminating zero byte; for a pointer
// it would give the pointer's size.
const size_t s_compare_vertex_shader_size = sizeof(s_compare_vertex_shader_code);

const char texture_t::s_texture_fragment_shader_code[] =
    "#version 330\n"
    "in vec2 txc;\n"
    "\n"
    "layout (location = 0) out vec4 FragmentColor;\n"
    "\n"
    "uniform sampler2D\tTex;\n"
    "\n"
    "void main()\n"
    "{\n"
    "\tvec4\tcolor\t= texture(Tex, txc);\n"
    "\tFragmentColor\t= color;\n"
    "}\n";
const size_t texture_t::s_texture_fragment_shader_size = sizeof(s_texture_fragment_shader_code);

// Takes the larger value of each channel, alpha included, so the result can mix both images: (0.2,
// 0.9) and (0.5, 0.1) in red and green give (0.5, 0.9).
const char compare_t::s_compare_fragment_shader_code[] =
    "#version 330\n"
    "in vec2 txc;\n"
    "\n"
    "layout (location = 0) out vec4 FragmentColor;\n"
    "\n"
    "uniform sampler2D\tTex1;\n"
    "uniform sampler2D\tTex2;\n"
    "\n"
    "vec4 compare_greater(vec4 c1, vec4 c2)\n"
    "{\n"
    "\tvec4\tr;\n"
    "\tif (c1.x > c2.x) {\n"
    "\t\tr.x\t= c1.x;\n"
    "\t}\n"
    "\telse {\n"
    "\t\tr.x\t= c2.x;\n"
    "\t}\n"
    "\tif (c1.y > c2.y) {\n"
    "\t\tr.y\t= c1.y;\n"
    "\t}\n"
    "\telse {\n"
    "\t\tr.y\t= c2.y;\n"
    "\t}\n"
    "\tif (c1.z > c2.z) {\n"
    "\t\tr.z\t= c1.z;\n"
    "\t}\n"
    "\telse {\n"
    "\t\tr.z\t= c2.z;\n"
    "\t}\n"
    "\tif (c1.w > c2.w) {\n"
    "\t\tr.w\t= c1.w;\n"
    "\t}\n"
    "\telse {\n"
    "\t\tr.w\t= c2.w;\n"
    "\t}\n"
    "\treturn\tr;\n"
    "}\n"
    "void main()\n"
    "{\n"
    "\tvec4\tcolor1\t= texture(Tex1, txc);\n"
    "\tvec4\tcolor2\t= texture(Tex2, txc);\n"
    "\tFragmentColor\t= compare_greater(color1, color2);\n"
    "}\n";
const size_t compare_t::s_compare_fragment_shader_size = sizeof(s_compare_fragment_shader_code);

// One program for all texture_t objects, with the uniform locations that the first Init looks up.
gl_program_t texture_t::s_gl_program;
GLint texture_t::s_model_location = 0;
GLint texture_t::s_proj_location = 0;
GLint texture_t::s_tex_location = 0;

gl_program_t compare_t::s_gl_program;
GLint compare_t::s_model_location = 0;
GLint compare_t::s_proj_location = 0;
GLint compare_t::s_tex1_location = 0;
GLint compare_t::s_tex2_location = 0;
// The names of the two textures every compare_t uploads into, so a draw by one object replaces the
// images of another.
GLuint compare_t::s_tex1id = 0;
GLuint compare_t::s_tex2id = 0;

namespace {

// Five floats, 20 bytes a vertex: the position starts at byte 0 and the texture coordinates at
// byte 12.
constexpr GLsizei stride = 5 * sizeof(float);

// The quad both passes draw: x, y, z, s, t per vertex, a triangle strip.
const float s_quad_vertices[20] = {
    -1.0f, -1.0f, 0.0f, 0.0f, 0.0f,  //
    -1.0f, 1.0f,  0.0f, 0.0f, 1.0f,  //
    1.0f,  -1.0f, 0.0f, 1.0f, 0.0f,  //
    1.0f,  1.0f,  0.0f, 1.0f, 1.0f,  //
};

// Makes the quad's buffer from its table and its vertex array.
void make_quad(GLuint& vao, GLuint& vbo) {
  // A reference keeps the array type, so sizeof(vertices) below is the full 80 bytes.
  const auto& vertices = s_quad_vertices;
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(vertices), vertices, GL_STREAM_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(vao);
  // glVertexAttribPointer records the buffer bound at that moment in the vertex array, so it has
  // to be bound here. Unbinding it afterwards loses nothing.
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindVertexArray(0);
}

void delete_quad(GLuint& vao, GLuint& vbo) {
  // Without a context the names are only forgotten, as there is nothing to delete them with.
  if (gl_context_current()) {
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
  }
  vao = vbo = 0;
}

// The unit square seen straight on: x and y unchanged, z negated.
void quad_matrices(libgr::matrix3w_t& model, libgr::matrix3w_t& projection) {
  libgr::orthoview_t view;
  view.setAspectRatio(1.0, 1.0);
  // The quad lies at z = 0, midway between these planes, so it is not clipped.
  view.znear = -1.0;
  view.zfar = 1.0;
  projection = libgr::getOrthoMatrix(libgr::getOrtho(view));
  model = libgr::Imtx;
}

// A quad pass begins with its program and the unit square's matrices.
void begin_quad_pass(gl_program_t& program, GLint model_location, GLint proj_location, libgr::matrix3w_t& model,
                     libgr::matrix3w_t& projection) {
  quad_matrices(model, projection);
  // glUniform calls act on the program in use, so this comes before them.
  program.Use();
  // GL_TRUE has GL read the matrices row by row.
  glUniformMatrix4fv(model_location, 1, GL_TRUE, model.m);
  glUniformMatrix4fv(proj_location, 1, GL_TRUE, projection.m);
}

void nearest_filters() {
  // Filters belong to the texture, so the right one must already be bound on the active unit.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// Uploads the image as its layout says (rows padded to 4 bytes, read from
// client memory) whatever pixel-store state the caller left.
void upload(const libgr::image2d_t& image) {
  // Named so that it lives until the upload is done; an unnamed temporary would be gone before
  // glTexImage2D runs.
  const default_unpack_t unpack;
  // The image has three bytes a pixel and the texture four channels, so alpha reads as 1. A row 5
  // pixels wide has 15 bytes and takes up 16.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width(), image.height(), 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
}

}  // namespace

texture_t::~texture_t() {
  if (m_init) Destroy();
}

void texture_t::Init() {
  if (m_init) return;
  // True only for the object that builds the program; later ones find the static locations already
  // set.
  if (s_gl_program.Init(s_compare_vertex_shader_code, s_compare_vertex_shader_size, s_texture_fragment_shader_code,
                        s_texture_fragment_shader_size)) {
    s_model_location = s_gl_program.getUniformLocation("ModelviewMtx");
    s_proj_location = s_gl_program.getUniformLocation("Projection");
    s_tex_location = s_gl_program.getUniformLocation("Tex");
  }
  make_quad(m_vao, m_vbo);
  m_init = true;
}

void texture_t::Draw(GLuint texture) {
  if (!m_init) return;
  begin_quad_pass(s_gl_program, s_model_location, s_proj_location, m_modelmtx, m_projmtx);
  // A sampler takes the number of a texture unit, not a texture's name.
  glUniform1i(s_tex_location, 0);
  glBindVertexArray(m_vao);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  // The filters set next stay with the caller's texture after the draw, and it stays bound to unit
  // 0.
  glBindTexture(GL_TEXTURE_2D, texture);
  // Nearest filtering also completes a texture without mipmap levels.
  nearest_filters();
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_2D);
  glBindVertexArray(0);
  s_gl_program.Unuse();
}

void texture_t::Destroy() {
  if (!m_init) return;
  // Gives up one share; the program itself goes with the last object.
  s_gl_program.Destroy();
  delete_quad(m_vao, m_vbo);
  m_init = false;
}

compare_t::~compare_t() {
  if (m_init) Destroy();
}

void compare_t::Init() {
  if (m_init) return;
  // The two textures are shared like the program: made with it, deleted with it.
  if (s_gl_program.Init(s_compare_vertex_shader_code, s_compare_vertex_shader_size, s_compare_fragment_shader_code,
                        s_compare_fragment_shader_size)) {
    s_model_location = s_gl_program.getUniformLocation("ModelviewMtx");
    s_proj_location = s_gl_program.getUniformLocation("Projection");
    s_tex1_location = s_gl_program.getUniformLocation("Tex1");
    s_tex2_location = s_gl_program.getUniformLocation("Tex2");
    glGenTextures(1, &s_tex1id);
    glGenTextures(1, &s_tex2id);
  }
  // The quad is made for each object, outside the branch for the shared parts.
  make_quad(m_vao, m_vbo);
  m_init = true;
}

void compare_t::Draw(const libgr::image2d_t& first, const libgr::image2d_t& second) {
  if (!m_init) return;
  begin_quad_pass(s_gl_program, s_model_location, s_proj_location, m_modelmtx, m_projmtx);
  glUniform1i(s_tex1_location, 0);
  glUniform1i(s_tex2_location, 1);
  glBindVertexArray(m_vao);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, s_tex1id);
  nearest_filters();
  // Uploaded anew on every draw, so the images may change in content and size between calls.
  upload(first);
  glActiveTexture(GL_TEXTURE1);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, s_tex2id);
  nearest_filters();
  upload(second);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glActiveTexture(GL_TEXTURE1);
  glDisable(GL_TEXTURE_2D);
  // Ends with unit 0 active, so later texture calls do not land on unit 1.
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_TEXTURE_2D);
  glBindVertexArray(0);
  s_gl_program.Unuse();
}

void compare_t::Destroy() {
  if (!m_init) return;
  s_gl_program.Destroy();
  // Read after the program's Destroy has lowered the count: 0 means this was the last user, and
  // the shared textures go too.
  if (s_gl_program.refcount() == 0) {
    if (gl_context_current()) {
      glDeleteTextures(1, &s_tex2id);
      glDeleteTextures(1, &s_tex1id);
    }
    // Zeroed even without a context, so no stale names remain for a later Init.
    s_tex1id = s_tex2id = 0;
  }
  delete_quad(m_vao, m_vbo);
  m_init = false;
}

}  // namespace hokuva
