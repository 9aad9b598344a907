#pragma once

namespace kite {

// The engine's log line: printf-style text cut to 16380 characters, a newline appended,
// written to standard output in one write and flushed. No prefix, level or time stamp.
// Safe to call from any thread: every call formats into its own buffer.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Where the log lines go. The engine's go to standard output, as on the device; a tool
// whose standard output is the data it prints sends them to standard error, so that the
// data stays what a comparison or a file reads.
enum class LogOutput { StandardOutput, StandardError };
void setLogOutput(LogOutput output);

}  // namespace kite
