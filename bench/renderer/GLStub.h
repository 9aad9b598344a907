#pragma once

// Benchmarks' way to leave out the GL driver: entry points that do nothing, swapped into
// the device layer's dispatch table, which leaves the runtime's own share of a frame.
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLFunctions.h"

namespace kite {
namespace renderer {
namespace stub {

#define KITE_GL_NOOP(ret, name, params, args) \
    inline ret GL_APIENTRY noop##name params { return ret(); }
KITE_GL_FUNCTIONS(KITE_GL_NOOP)
#undef KITE_GL_NOOP

inline GLDispatch noopDispatch() {
    GLDispatch table;
#define KITE_GL_NOOP_ENTRY(ret, name, params, args) table.name = &noop##name;
    KITE_GL_FUNCTIONS(KITE_GL_NOOP_ENTRY)
#undef KITE_GL_NOOP_ENTRY
    return table;
}

// Swaps in the do-nothing entry points while it lives, when asked to.
class GLStubbed {
public:
    explicit GLStubbed(bool stub) : _saved(gl) {
        if (stub) gl = noopDispatch();
    }
    ~GLStubbed() { gl = _saved; }
    GLStubbed(const GLStubbed&) = delete;
    GLStubbed& operator=(const GLStubbed&) = delete;

private:
    GLDispatch _saved;
};

}  // namespace stub
}  // namespace renderer
}  // namespace kite
