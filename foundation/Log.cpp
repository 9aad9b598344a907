#include "foundation/Log.h"

#include <atomic>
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

// Read on every thread that logs, set once by a program before it starts any.
std::atomic<LogOutput> logOutput{LogOutput::StandardOutput};

FILE* logStream() { return logOutput.load(std::memory_order_relaxed) == LogOutput::StandardError ? stderr : stdout; }

}  // namespace

void setLogOutput(LogOutput output) { logOutput.store(output, std::memory_order_relaxed); }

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
    FILE* stream = logStream();
    fputs(buffer, stream);
    fflush(stream);
    free(buffer);
}

}  // namespace kite
