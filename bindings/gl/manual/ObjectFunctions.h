#pragma once

// The `gl` functions that make, delete and identify GL objects, and getError.

#include <GLES3/gl3.h>

#include <cstdint>

#include "bindings/gl/manual/GLFrame.h"
#include "bindings/gl/manual/WebGLObject.h"
#include "scripting/jswrapper/Value.h"

namespace kite {
namespace bindings {
namespace webgl {

// The emulated error when one is pending (which it clears), else GL's own.
uint32_t getError();

se::Value createProgram();
Checked<se::Value> createShader(GLenum type);
se::Value createTexture();
se::Value createBuffer();
se::Value createRenderbuffer();
se::Value createFramebuffer();

void deleteProgram(ProgramArg program);
void deleteShader(ShaderArg shader);
void deleteTexture(TextureArg texture);
void deleteBuffer(BufferArg buffer);
void deleteRenderbuffer(RenderbufferArg renderbuffer);
void deleteFramebuffer(FramebufferArg framebuffer);

// False for null and for an object of another kind, without asking GL.
bool isBuffer(AnyWebGLArg object);
bool isFramebuffer(AnyWebGLArg object);
bool isProgram(AnyWebGLArg object);
bool isRenderbuffer(AnyWebGLArg object);
bool isShader(AnyWebGLArg object);
bool isTexture(AnyWebGLArg object);

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
