#pragma once

// The `gl` functions of render state and clearing.

#include <GLES3/gl3.h>

#include <cstdint>

#include "bindings/gl/manual/GLConversions.h"
#include "bindings/gl/manual/GLFrame.h"

namespace kite {
namespace bindings {
namespace webgl {

void blendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
// WebGL 1 has the three equations of OpenGL ES 2 only (no MIN or MAX).
GLCheck blendEquation(GLenum mode);
GLCheck blendEquationSeparate(GLenum modeRGB, GLenum modeAlpha);
// WebGL refuses a constant colour factor paired with a constant alpha factor.
GLCheck blendFunc(GLenum sfactor, GLenum dfactor);
GLCheck blendFuncSeparate(GLenum srcRGB, GLenum dstRGB, GLenum srcAlpha, GLenum dstAlpha);
void clearDepth(GLfloat depth);
void clearStencil(GLint s);
void colorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha);
void cullFace(GLenum mode);
void depthFunc(GLenum func);
void depthMask(GLboolean flag);
GLCheck depthRange(GLfloat zNear, GLfloat zFar);
void frontFace(GLenum mode);
void hint(GLenum target, GLenum mode);
void lineWidth(GLfloat width);
void polygonOffset(GLfloat factor, GLfloat units);
void sampleCoverage(GLfloat value, GLboolean invert);
void stencilFunc(GLenum func, GLint ref, GLuint mask);
void stencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask);
void stencilMask(GLuint mask);
void stencilMaskSeparate(GLenum face, GLuint mask);
void stencilOp(GLenum fail, GLenum zfail, GLenum zpass);
void stencilOpSeparate(GLenum face, GLenum fail, GLenum zfail, GLenum zpass);
void finish();
void flush();
void clear(GLbitfield mask);
void clearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
// Only WebGL's capabilities can be enabled; any value can be disabled.
GLCheck enable(RequiredEnum cap);
void disable(GLenum cap);
void scissor(GLint x, GLint y, GLint width, GLint height);
void viewport(GLint x, GLint y, GLint width, GLint height);
// Refused without a program, and when the vertices would run past the bound array buffer.
GLCheck drawArrays(GLenum mode, GLint first, GLint count);
// Refused for an index type other than bytes and shorts, without a program or an index
// buffer, and when the indices would run past the bound element array buffer.
GLCheck drawElements(GLenum mode, GLint count, GLenum type, IndexOffset offset);

// The checks of the draws, shared with the command stream.
GLenum drawArraysError(GLint first, GLint count);
GLenum drawElementsError(GLint count, GLenum type, int64_t offset);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
