#pragma once

namespace kite {
namespace host {

// The platform's system log, where the platform glue reports: one printf-style line to
// standard error, flushed, with a newline appended.
void systemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace host
}  // namespace kite
