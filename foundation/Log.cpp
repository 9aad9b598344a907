#include "foundation/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kite {

namespace {

constexpr size_t kInitialBufferSize = 16384;
// Room kept free at the end of the buffer: the newline, the terminator and slack, so
// the text itself is cut to 16380 characters in the first buffer.
constexpr size_t kReservedTail = 4;
// A negative vsnprintf result is an encoding error that a larger buffer does not cure,
// so the doubling stops here instead of looping forever.
constexpr int kMaxAttempts = 4;

}  // namespace

void log(const char* format, ...) {
    size_t bufferSize = kInitialBufferSize;
    size_t allocated = 0;
    char* buffer = nullptr;
    va_list args;
    va_start(args, format);
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
        char* grown = static_cast<char*>(realloc(buffer, bufferSize));
        if (grown == nullptr) break;
        buffer = grown;
        allocated = bufferSize;
        // Zero-filled so that whatever a failed format left behind is still terminated.
        memset(buffer, 0, bufferSize);
        va_list attemptArgs;
        va_copy(attemptArgs, args);
        int written = vsnprintf(buffer, bufferSize - kReservedTail + 1, format, attemptArgs);
        va_end(attemptArgs);
        if (written >= 0) break;
        bufferSize *= 2;
    }
    va_end(args);
    if (buffer == nullptr) return;
    buffer[allocated - kReservedTail] = '\0';
    strcat(buffer, "\n");
    fputs(buffer, stdout);
    fflush(stdout);
    free(buffer);
}

}  // namespace kite
