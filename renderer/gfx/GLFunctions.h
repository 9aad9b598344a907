/*
 * Holds a list of GL functions as a macro that applies another macro, X, to each entry. A user
 * defines X for one job, expands the list and undefines X again: GLDispatch makes its members and
 * fills them this way, and GLCallRecorder writes and installs its thunks. A new entry therefore
 * reaches the table and the recorder without further edits. The uniform vector and matrix families
 * come from two helper macros that receive the same X and produce entries of the same form. Those
 * helpers may be defined below the list because a macro body is expanded where it is used, not
 * where it is defined.
 */
#pragma once

// Every OpenGL ES entry point the graphics device layer calls, as
// X(return type, name without "gl", (parameters), (arguments)). The dispatch table and
// the call recorder are both generated from this one list.
#include <GLES3/gl3.h>

namespace kite {
namespace renderer {
// The list's return types are single words.
using GLString = const GLubyte*;
}  // namespace renderer
}  // namespace kite

// Parameters and arguments stand in brackets so that their commas do not split them into further
// macro arguments. The name is pasted, as in gl##name, so it must match the GL function exactly. A
// wrong parameter type fails to compile when direct() assigns the GL function to the member. The
// argument list has no such check: two swapped arguments of one type would compile, and the
// recorder would forward them in the wrong order. In the helper lines, suffix ui gives Uniform1uiv
// to Uniform4uiv, and shape 2x3 gives UniformMatrix2x3fv. Each line but the last needs its
// backslash.
#define KITE_GL_FUNCTIONS(X)                                                                         \
    X(void, ActiveTexture, (GLenum texture), (texture))                                              \
    X(void, AttachShader, (GLuint program, GLuint shader), (program, shader))                        \
    X(void, BindAttribLocation, (GLuint program, GLuint index, const GLchar* name), (program, index, name))\
    X(void, BindBuffer, (GLenum target, GLuint buffer), (target, buffer))                            \
    X(void, BindFramebuffer, (GLenum target, GLuint framebuffer), (target, framebuffer))             \
    X(void, BindRenderbuffer, (GLenum target, GLuint renderbuffer), (target, renderbuffer))          \
    X(void, BindTexture, (GLenum target, GLuint texture), (target, texture))                         \
    X(void, BlendColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                  \
    X(void, BlendEquation, (GLenum mode), (mode))                                                    \
    X(void, BlendEquationSeparate, (GLenum rgb, GLenum alpha), (rgb, alpha))                         \
    X(void, BlendFunc, (GLenum src, GLenum dst), (src, dst))                                         \
    X(void, BlendFuncSeparate, (GLenum src, GLenum dst, GLenum srcAlpha, GLenum dstAlpha),           \
      (src, dst, srcAlpha, dstAlpha))                                                                \
    X(void, BufferData, (GLenum target, GLsizeiptr size, const void* data, GLenum usage),             \
      (target, size, data, usage))                                                                   \
    X(void, BufferSubData, (GLenum target, GLintptr offset, GLsizeiptr size, const void* data),      \
      (target, offset, size, data))                                                                  \
    X(GLenum, CheckFramebufferStatus, (GLenum target), (target))                                     \
    X(void, Clear, (GLbitfield mask), (mask))                                                        \
    X(void, ClearColor, (GLfloat r, GLfloat g, GLfloat b, GLfloat a), (r, g, b, a))                  \
    X(void, ClearDepthf, (GLfloat depth), (depth))                                                   \
    X(void, ClearStencil, (GLint stencil), (stencil))                                                \
    X(void, ColorMask, (GLboolean r, GLboolean g, GLboolean b, GLboolean a), (r, g, b, a))           \
    X(void, CompileShader, (GLuint shader), (shader))                                                \
    X(void, CompressedTexImage2D,                                                                    \
      (GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,             \
       GLint border, GLsizei imageSize, const void* data),                                           \
      (target, level, internalFormat, width, height, border, imageSize, data))                       \
    X(void, CompressedTexSubImage2D,                                                                 \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,   \
       GLsizei imageSize, const void* data),                                                         \
      (target, level, x, y, width, height, format, imageSize, data))                                 \
    X(void, CopyTexImage2D,                                                                          \
      (GLenum target, GLint level, GLenum internalFormat, GLint x, GLint y, GLsizei width,           \
       GLsizei height, GLint border),                                                                \
      (target, level, internalFormat, x, y, width, height, border))                                  \
    X(void, CopyTexSubImage2D,                                                                       \
      (GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width,    \
       GLsizei height),                                                                              \
      (target, level, xOffset, yOffset, x, y, width, height))                                        \
    X(GLuint, CreateProgram, (), ())                                                                 \
    X(GLuint, CreateShader, (GLenum type), (type))                                                   \
    X(void, CullFace, (GLenum mode), (mode))                                                         \
    X(void, DeleteBuffers, (GLsizei n, const GLuint* buffers), (n, buffers))                         \
    X(void, DeleteFramebuffers, (GLsizei n, const GLuint* framebuffers), (n, framebuffers))          \
    X(void, DeleteProgram, (GLuint program), (program))                                              \
    X(void, DeleteRenderbuffers, (GLsizei n, const GLuint* renderbuffers), (n, renderbuffers))       \
    X(void, DeleteShader, (GLuint shader), (shader))                                                 \
    X(void, DeleteTextures, (GLsizei n, const GLuint* textures), (n, textures))                      \
    X(void, DepthFunc, (GLenum func), (func))                                                        \
    X(void, DepthMask, (GLboolean flag), (flag))                                                     \
    X(void, DepthRangef, (GLfloat nearValue, GLfloat farValue), (nearValue, farValue))               \
    X(void, DetachShader, (GLuint program, GLuint shader), (program, shader))                        \
    X(void, Disable, (GLenum cap), (cap))                                                            \
    X(void, DisableVertexAttribArray, (GLuint index), (index))                                       \
    X(void, DrawArrays, (GLenum mode, GLint first, GLsizei count), (mode, first, count))             \
    X(void, DrawElements, (GLenum mode, GLsizei count, GLenum type, const void* indices),            \
      (mode, count, type, indices))                                                                  \
    X(void, Enable, (GLenum cap), (cap))                                                             \
    X(void, EnableVertexAttribArray, (GLuint index), (index))                                        \
    X(void, FramebufferRenderbuffer,                                                                 \
      (GLenum target, GLenum attachment, GLenum renderbufferTarget, GLuint renderbuffer),            \
      (target, attachment, renderbufferTarget, renderbuffer))                                        \
    X(void, FramebufferTexture2D,                                                                    \
      (GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture, GLint level),         \
      (target, attachment, textureTarget, texture, level))                                           \
    X(void, Finish, (), ())                                                                          \
    X(void, Flush, (), ())                                                                           \
    X(void, FrontFace, (GLenum mode), (mode))                                                        \
    X(void, GenBuffers, (GLsizei n, GLuint* buffers), (n, buffers))                                  \
    X(void, GenerateMipmap, (GLenum target), (target))                                               \
    X(void, GenFramebuffers, (GLsizei n, GLuint* framebuffers), (n, framebuffers))                   \
    X(void, GenRenderbuffers, (GLsizei n, GLuint* renderbuffers), (n, renderbuffers))                \
    X(void, GenTextures, (GLsizei n, GLuint* textures), (n, textures))                               \
    X(void, GetActiveAttrib,                                                                         \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type,    \
       GLchar* name),                                                                                \
      (program, index, bufSize, length, size, type, name))                                           \
    X(void, GetActiveUniform,                                                                        \
      (GLuint program, GLuint index, GLsizei bufSize, GLsizei* length, GLint* size, GLenum* type,    \
       GLchar* name),                                                                                \
      (program, index, bufSize, length, size, type, name))                                           \
    X(void, GetAttachedShaders, (GLuint program, GLsizei maxCount, GLsizei* count, GLuint* shaders),     \
      (program, maxCount, count, shaders))                                                           \
    X(GLint, GetAttribLocation, (GLuint program, const GLchar* name), (program, name))               \
    X(void, GetBooleanv, (GLenum pname, GLboolean* data), (pname, data))                             \
    X(void, GetBufferParameteriv, (GLenum target, GLenum pname, GLint* params), (target, pname, params))\
    X(GLenum, GetError, (), ())                                                                      \
    X(void, GetFloatv, (GLenum pname, GLfloat* data), (pname, data))                                 \
    X(void, GetFramebufferAttachmentParameteriv, (GLenum target, GLenum attachment, GLenum pname,       \
       GLint* params), (target, attachment, pname, params))                                          \
    X(void, GetIntegerv, (GLenum pname, GLint* data), (pname, data))                                 \
    X(void, GetProgramInfoLog, (GLuint program, GLsizei bufSize, GLsizei* length, GLchar* log),      \
      (program, bufSize, length, log))                                                               \
    X(void, GetProgramiv, (GLuint program, GLenum pname, GLint* params), (program, pname, params))   \
    X(void, GetRenderbufferParameteriv, (GLenum target, GLenum pname, GLint* params),                  \
      (target, pname, params))                                                                       \
    X(void, GetShaderInfoLog, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* log),        \
      (shader, bufSize, length, log))                                                                \
    X(void, GetShaderiv, (GLuint shader, GLenum pname, GLint* params), (shader, pname, params))      \
    X(void, GetShaderPrecisionFormat, (GLenum shaderType, GLenum precisionType, GLint* range,          \
       GLint* precision), (shaderType, precisionType, range, precision))                             \
    X(void, GetShaderSource, (GLuint shader, GLsizei bufSize, GLsizei* length, GLchar* source),      \
      (shader, bufSize, length, source))                                                             \
    X(void, GetTexParameterfv, (GLenum target, GLenum pname, GLfloat* params), (target, pname, params))\
    X(void, GetTexParameteriv, (GLenum target, GLenum pname, GLint* params), (target, pname, params))\
    X(void, GetUniformfv, (GLuint program, GLint location, GLfloat* params), (program, location, params))\
    X(void, GetUniformiv, (GLuint program, GLint location, GLint* params), (program, location, params))\
    X(GLString, GetString, (GLenum name), (name))                                                    \
    X(GLint, GetUniformLocation, (GLuint program, const GLchar* name), (program, name))              \
    X(void, GetVertexAttribfv, (GLuint index, GLenum pname, GLfloat* params), (index, pname, params))\
    X(void, GetVertexAttribiv, (GLuint index, GLenum pname, GLint* params), (index, pname, params))  \
    X(void, GetVertexAttribPointerv, (GLuint index, GLenum pname, void** pointer), (index, pname, pointer))\
    X(void, Hint, (GLenum target, GLenum mode), (target, mode))                                      \
    X(GLboolean, IsBuffer, (GLuint name), (name))                                                    \
    X(GLboolean, IsEnabled, (GLenum cap), (cap))                                                     \
    X(GLboolean, IsFramebuffer, (GLuint name), (name))                                               \
    X(GLboolean, IsProgram, (GLuint name), (name))                                                   \
    X(GLboolean, IsRenderbuffer, (GLuint name), (name))                                              \
    X(GLboolean, IsShader, (GLuint name), (name))                                                    \
    X(GLboolean, IsTexture, (GLuint name), (name))                                                   \
    X(void, LineWidth, (GLfloat width), (width))                                                     \
    X(void, LinkProgram, (GLuint program), (program))                                                \
    X(void, PixelStorei, (GLenum pname, GLint param), (pname, param))                                \
    X(void, PolygonOffset, (GLfloat factor, GLfloat units), (factor, units))                         \
    X(void, ReadPixels, (GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type,  \
       void* pixels), (x, y, width, height, format, type, pixels))                                   \
    X(void, ReleaseShaderCompiler, (), ())                                                           \
    X(void, RenderbufferStorage, (GLenum target, GLenum format, GLsizei width, GLsizei height),      \
      (target, format, width, height))                                                               \
    X(void, SampleCoverage, (GLfloat value, GLboolean invert), (value, invert))                      \
    X(void, Scissor, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))       \
    X(void, ShaderSource,                                                                            \
      (GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths),            \
      (shader, count, strings, lengths))                                                             \
    X(void, StencilFunc, (GLenum func, GLint ref, GLuint mask), (func, ref, mask))                   \
    X(void, StencilFuncSeparate, (GLenum face, GLenum func, GLint ref, GLuint mask),                 \
      (face, func, ref, mask))                                                                       \
    X(void, StencilMask, (GLuint mask), (mask))                                                      \
    X(void, StencilMaskSeparate, (GLenum face, GLuint mask), (face, mask))                           \
    X(void, StencilOp, (GLenum fail, GLenum zFail, GLenum zPass), (fail, zFail, zPass))              \
    X(void, StencilOpSeparate, (GLenum face, GLenum fail, GLenum zFail, GLenum zPass),               \
      (face, fail, zFail, zPass))                                                                    \
    X(void, TexImage2D,                                                                              \
      (GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,              \
       GLint border, GLenum format, GLenum type, const void* pixels),                                \
      (target, level, internalFormat, width, height, border, format, type, pixels))                  \
    X(void, TexParameterf, (GLenum target, GLenum pname, GLfloat param), (target, pname, param))     \
    X(void, TexParameteri, (GLenum target, GLenum pname, GLint param), (target, pname, param))       \
    X(void, TexSubImage2D,                                                                           \
      (GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,   \
       GLenum type, const void* pixels),                                                             \
      (target, level, x, y, width, height, format, type, pixels))                                    \
    X(void, Uniform1f, (GLint location, GLfloat v0), (location, v0))                                 \
    X(void, Uniform1i, (GLint location, GLint v0), (location, v0))                                   \
    X(void, Uniform1ui, (GLint location, GLuint v0), (location, v0))                                 \
    X(void, Uniform2f, (GLint location, GLfloat v0, GLfloat v1), (location, v0, v1))                 \
    X(void, Uniform3f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2), (location, v0, v1, v2)) \
    X(void, Uniform4f, (GLint location, GLfloat v0, GLfloat v1, GLfloat v2, GLfloat v3),               \
      (location, v0, v1, v2, v3))                                                                    \
    X(void, Uniform2i, (GLint location, GLint v0, GLint v1), (location, v0, v1))                     \
    X(void, Uniform3i, (GLint location, GLint v0, GLint v1, GLint v2), (location, v0, v1, v2))       \
    X(void, Uniform4i, (GLint location, GLint v0, GLint v1, GLint v2, GLint v3),                       \
      (location, v0, v1, v2, v3))                                                                    \
    KITE_GL_UNIFORM_VECTORS(X, f, GLfloat)                                                           \
    KITE_GL_UNIFORM_VECTORS(X, i, GLint)                                                             \
    KITE_GL_UNIFORM_VECTORS(X, ui, GLuint)                                                           \
    KITE_GL_UNIFORM_MATRIX(X, 2)                                                                     \
    KITE_GL_UNIFORM_MATRIX(X, 3)                                                                     \
    KITE_GL_UNIFORM_MATRIX(X, 4)                                                                     \
    KITE_GL_UNIFORM_MATRIX(X, 2x3)                                                                   \
    KITE_GL_UNIFORM_MATRIX(X, 3x2)                                                                   \
    KITE_GL_UNIFORM_MATRIX(X, 2x4)                                                                   \
    KITE_GL_UNIFORM_MATRIX(X, 4x2)                                                                   \
    KITE_GL_UNIFORM_MATRIX(X, 3x4)                                                                   \
    KITE_GL_UNIFORM_MATRIX(X, 4x3)                                                                   \
    X(void, UseProgram, (GLuint program), (program))                                                 \
    X(void, ValidateProgram, (GLuint program), (program))                                            \
    X(void, VertexAttrib1f, (GLuint index, GLfloat x), (index, x))                                   \
    X(void, VertexAttrib2f, (GLuint index, GLfloat x, GLfloat y), (index, x, y))                     \
    X(void, VertexAttrib3f, (GLuint index, GLfloat x, GLfloat y, GLfloat z), (index, x, y, z))       \
    X(void, VertexAttrib4f, (GLuint index, GLfloat x, GLfloat y, GLfloat z, GLfloat w), (index, x, y, z, w))\
    X(void, VertexAttrib1fv, (GLuint index, const GLfloat* values), (index, values))                 \
    X(void, VertexAttrib2fv, (GLuint index, const GLfloat* values), (index, values))                 \
    X(void, VertexAttrib3fv, (GLuint index, const GLfloat* values), (index, values))                 \
    X(void, VertexAttrib4fv, (GLuint index, const GLfloat* values), (index, values))                 \
    X(void, VertexAttribPointer,                                                                     \
      (GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,                  \
       const void* pointer),                                                                         \
      (index, size, type, normalized, stride, pointer))                                              \
    X(void, Viewport, (GLint x, GLint y, GLsizei width, GLsizei height), (x, y, width, height))

// glUniform{1,2,3,4}<suffix>v.
#define KITE_GL_UNIFORM_VECTORS(X, suffix, T)                                                        \
    X(void, Uniform1##suffix##v, (GLint location, GLsizei count, const T* value), (location, count, value)) \
    X(void, Uniform2##suffix##v, (GLint location, GLsizei count, const T* value), (location, count, value)) \
    X(void, Uniform3##suffix##v, (GLint location, GLsizei count, const T* value), (location, count, value)) \
    X(void, Uniform4##suffix##v, (GLint location, GLsizei count, const T* value), (location, count, value))

// glUniformMatrix<shape>fv.
#define KITE_GL_UNIFORM_MATRIX(X, shape)                                                             \
    X(void, UniformMatrix##shape##fv,                                                                \
      (GLint location, GLsizei count, GLboolean transpose, const GLfloat* value),                    \
      (location, count, transpose, value))
