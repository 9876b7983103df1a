#pragma once
// GLSL shaders and programs: compiling, linking, and one program shared by
// every instance of a renderer class through a reference count.
#include <cstddef>
#include <type_traits>

#include "gl_extloader.h"

namespace hokuva {

// Compiles one shader; returns its name also when compiling failed (the log
// is then on standard error). length counts the terminating zero byte.
GLuint InitShader(GLenum type, const char* source, int length);
// Links the count shaders into a new program; returns its name also when
// linking failed.
GLuint InitProgram(size_t count, const int* shaders);

// True when the calling thread has a current OpenGL context, as the
// program's context query says: renderer objects destroyed at process exit,
// after the window system is gone, must not call GL.
bool gl_context_current();

class gl_program_t {
 public:
  // True when this call created the program; false when it only counted.
  bool Init(const char* vertexsource, size_t vertexsize, const char* fragmentsource, size_t fragmentsize);
  // The call that brings the count to 0 deletes the shaders and the program.
  void Destroy();
  GLint getUniformLocation(const char* name);
  void Use();
  void Unuse();

  size_t refcount() const { return m_refcount; }
  GLuint program() const { return m_program; }
  GLuint vertexshader() const { return m_vertexshader; }
  GLuint fragmentshader() const { return m_fragmentshader; }

 private:
  size_t m_refcount = 0;
  GLuint m_vertexshader = 0;
  GLuint m_fragmentshader = 0;
  GLuint m_program = 0;
};

// Renderer globals still reach their static program while statics are torn
// down at process exit: it must have nothing to destroy.
static_assert(std::is_trivially_destructible_v<gl_program_t>);

}  // namespace hokuva
