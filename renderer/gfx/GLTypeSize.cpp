/*
 * Looks up the byte width of one GL value in a plain switch; the core and OES half-float enums are
 * different numbers, so each needs its own case.
 */
#include "renderer/gfx/GLTypeSize.h"

#include <GLES2/gl2ext.h>

namespace kite {
namespace renderer {

uint32_t glTypeSize(GLenum type) {
    switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE:
            return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
        case GL_HALF_FLOAT:
        case GL_HALF_FLOAT_OES:
            return 2;
        case GL_INT:
        case GL_UNSIGNED_INT:
        case GL_FLOAT:
            return 4;
        default:
            return 0;
    }
}

}  // namespace renderer
}  // namespace kite
