/*
 * Formats into a fixed buffer, which cuts a message to 4095 characters, and drops one trailing
 * line end so that the line is not ended twice.
 */
#include "audio/AudioLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "foundation/Log.h"

namespace kite {

void audioLog(char level, const char* module, int line, const char* format, ...) {
    char message[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(message, sizeof(message), format, args);
    va_end(args);
    size_t length = strlen(message);
    if (length > 0 && message[length - 1] == '\n') message[length - 1] = '\0';
    kite::log("%c/%s (%d): %s", level, module, line, message);
}

}  // namespace kite
