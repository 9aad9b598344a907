// The `gl` interface on the `__gl` object: the frame-clearing subset of WebGL that a game
// needs to put colour on the screen (clear colour, clear, viewport, scissor and the
// capabilities switched with enable/disable).
#include "bindings/gl/manual/WebGLBindings.h"

#include <GLES3/gl3.h>

#include "scripting/jswrapper/SeApi.h"
#include "bindings/core/GlobalFunctions.h"
#include "bindings/core/ModuleCallbacks.h"
#include "bindings/core/ScriptConversions.h"

namespace {

GLint defaultFramebuffer = 0;

// Converts the call's arguments with one conversion each; false on a wrong count or a
// value that does not convert.
template <typename T, size_t N>
bool readArguments(se::State& s, T (&out)[N], bool (*convert)(const se::Value&, T*)) {
    const auto& args = s.args();
    if (args.size() != N) {
        SE_REPORT_WRONG_ARGC(args.size(), N);
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        SE_PRECONDITION2(convert(args[i], &out[i]), false, "Error processing arguments");
    }
    return true;
}

bool JSB_glClearColor(se::State& s) {
    float c[4];
    if (!readArguments(s, c, seval_to_float)) return false;
    glClearColor(c[0], c[1], c[2], c[3]);
    return true;
}
SE_BIND_FUNC(JSB_glClearColor)

bool JSB_glClear(se::State& s) {
    uint32_t mask[1];
    if (!readArguments(s, mask, seval_to_uint32)) return false;
    glClear(mask[0] & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT));
    return true;
}
SE_BIND_FUNC(JSB_glClear)

bool JSB_glViewport(se::State& s) {
    int32_t r[4];
    if (!readArguments(s, r, seval_to_int32)) return false;
    SE_PRECONDITION2(r[2] >= 0 && r[3] >= 0, false, "Error processing arguments");
    glViewport(r[0], r[1], r[2], r[3]);
    return true;
}
SE_BIND_FUNC(JSB_glViewport)

bool JSB_glScissor(se::State& s) {
    int32_t r[4];
    if (!readArguments(s, r, seval_to_int32)) return false;
    SE_PRECONDITION2(r[2] >= 0 && r[3] >= 0, false, "Error processing arguments");
    glScissor(r[0], r[1], r[2], r[3]);
    return true;
}
SE_BIND_FUNC(JSB_glScissor)

bool JSB_glEnable(se::State& s) {
    uint32_t cap[1];
    if (!readArguments(s, cap, seval_to_uint32)) return false;
    glEnable(cap[0]);
    return true;
}
SE_BIND_FUNC(JSB_glEnable)

bool JSB_glDisable(se::State& s) {
    uint32_t cap[1];
    if (!readArguments(s, cap, seval_to_uint32)) return false;
    glDisable(cap[0]);
    return true;
}
SE_BIND_FUNC(JSB_glDisable)

}  // namespace

uint32_t jsb_gl_default_framebuffer() { return uint32_t(defaultFramebuffer); }

bool JSB_register_opengl(se::Object* global) {
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &defaultFramebuffer);
    se::Object* gl = glObject;
    if (gl == nullptr) return true;
    gl->defineFunction("clearColor", _SE(JSB_glClearColor));
    gl->defineFunction("clear", _SE(JSB_glClear));
    gl->defineFunction("viewport", _SE(JSB_glViewport));
    gl->defineFunction("scissor", _SE(JSB_glScissor));
    gl->defineFunction("enable", _SE(JSB_glEnable));
    gl->defineFunction("disable", _SE(JSB_glDisable));
    return true;
}
