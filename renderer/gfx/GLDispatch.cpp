#include "renderer/gfx/GLDispatch.h"

namespace kite {
namespace renderer {

GLDispatch GLDispatch::direct() {
    GLDispatch table;
#define KITE_GL_DISPATCH_DIRECT(ret, name, params, args) table.name = &gl##name;
    KITE_GL_FUNCTIONS(KITE_GL_DISPATCH_DIRECT)
#undef KITE_GL_DISPATCH_DIRECT
    return table;
}

GLDispatch gl = GLDispatch::direct();

}  // namespace renderer
}  // namespace kite
