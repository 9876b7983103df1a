// Temporary OpenGL declarations: the few OpenGL 1.1 entry points the
// foundation needs. The header generated from the registry replaces this one.
#pragma once
#if defined(__gl_h_) || defined(__GL_H__)
#error "include gl_extloader.h instead of <GL/gl.h>"
#endif
#define __gl_h_
#define __GL_H__

// Declares the C types, constants and prototypes needed to clear, read back and query a
// framebuffer without a system header. Both guard macros are defined above so that a gl.h included
// later, if it tests either one, adds no second set of declarations.
typedef unsigned int GLenum;
typedef unsigned int GLbitfield;
typedef unsigned int GLuint;
typedef int GLint;
typedef int GLsizei;
typedef unsigned char GLboolean;
typedef unsigned char GLubyte;
typedef float GLfloat;
typedef float GLclampf;
typedef void GLvoid;

#define GL_COLOR_BUFFER_BIT 0x00004000
#define GL_DEPTH_TEST 0x0B71
#define GL_DITHER 0x0BD0
#define GL_RGB 0x1907
#define GL_RGBA 0x1908
#define GL_UNSIGNED_BYTE 0x1401
#define GL_NO_ERROR 0
#define GL_VERSION 0x1F02

extern "C" {
void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha);
void glClear(GLbitfield mask);
void glDisable(GLenum cap);
void glEnable(GLenum cap);
GLenum glGetError(void);
const GLubyte* glGetString(GLenum name);
// Rows are padded to GL_PACK_ALIGNMENT, 4 by default: a GL_RGB row 5 pixels wide takes 16 bytes,
// not 15.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, GLvoid* pixels);
void glFinish(void);
}
