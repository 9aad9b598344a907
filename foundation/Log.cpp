#include "foundation/Log.h"

#include <cstdarg>
#include <cstdio>

namespace kite {

void log(const char* format, ...) {
    char buffer[16384];
    va_list args;
    va_start(args, format);
    int written = vsnprintf(buffer, sizeof(buffer) - 2, format, args);
    va_end(args);
    if (written < 0) written = 0;
    fprintf(stdout, "%s\n", buffer);
    fflush(stdout);
}

}  // namespace kite
