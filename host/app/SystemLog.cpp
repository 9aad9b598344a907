/*
 * Formats a message into a fixed buffer and writes it to standard error with its newline in one
 * call.
 */
#include "host/app/SystemLog.h"

#include <cstdarg>
#include <algorithm>
#include <cstdio>
#include <string>

namespace kite {
namespace host {

void systemLog(const char* format, ...) {
    char buffer[4096];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    if (length < 0) return;
    // vsnprintf returns the untruncated length, so a 5000-character message is cut to 4095.
    std::string line(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof(buffer) - 1));
    line.push_back('\n');
    fwrite(line.data(), 1, line.size(), stderr);
    fflush(stderr);
}

}  // namespace host
}  // namespace kite
