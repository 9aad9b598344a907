#pragma once

#include "renderer/gfx/GLFunctions.h"

#include <GLES3/gl3.h>

namespace kite {
namespace renderer {

// The GL entry points of the graphics device layer. Each member starts out as the GL
// function itself, so production code calls straight into GL; tests swap members to
// watch which calls the layer makes (GLCallRecorder).
struct GLDispatch {
#define KITE_GL_DISPATCH_MEMBER(ret, name, params, args) ret(GL_APIENTRYP name) params = nullptr;
    KITE_GL_FUNCTIONS(KITE_GL_DISPATCH_MEMBER)
#undef KITE_GL_DISPATCH_MEMBER

    // A table of the real GL functions. Constant, so the table is filled before any
    // static initialiser of another file could draw.
    static constexpr GLDispatch direct() {
        GLDispatch table;
#define KITE_GL_DISPATCH_DIRECT(ret, name, params, args) table.name = &gl##name;
        KITE_GL_FUNCTIONS(KITE_GL_DISPATCH_DIRECT)
#undef KITE_GL_DISPATCH_DIRECT
        return table;
    }
};

// The table every GL call of the layer goes through; main thread only.
extern GLDispatch gl;

}  // namespace renderer
}  // namespace kite
