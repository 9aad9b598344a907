#pragma once

namespace kite {

// The engine's log line: printf-style text, a newline appended, written to standard
// output and flushed.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kite
