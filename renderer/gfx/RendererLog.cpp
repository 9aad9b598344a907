/*
 * Formats a message into a fixed stack buffer and passes it to kite::log with its level and line
 * number in front.
 */
#include "renderer/gfx/RendererLog.h"

#include "foundation/Log.h"

#include <cstdarg>
#include <cstdio>

namespace kite {
namespace renderer {

void rendererLog(char level, int line, const char* format, ...) {
    char message[16384];
    va_list args;
    va_start(args, format);
    // Text beyond 16383 characters is cut, and the result is still null-terminated.
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    kite::log("%c/renderer (%d): %s", level, line, message);
}

}  // namespace renderer
}  // namespace kite
