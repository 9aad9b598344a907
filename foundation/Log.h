#pragma once

namespace kite {

// The engine's log line: printf-style text cut to 16380 characters, a newline appended,
// written to standard output in one write and flushed. No prefix, level or time stamp.
// Safe to call from any thread: every call formats into its own buffer.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace kite
