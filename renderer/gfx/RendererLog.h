#pragma once

namespace kite {
namespace renderer {

// The renderer's log line: "<level>/renderer (<line>): <message>" and a line end, on
// standard output. The line number is part of each message's fixed text, so callers pass
// it rather than __LINE__; level is 'D', 'W' or 'E'.
void rendererLog(char level, int line, const char* format, ...) __attribute__((format(printf, 3, 4)));

}  // namespace renderer
}  // namespace kite
