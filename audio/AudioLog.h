#pragma once

namespace kite {

// The audio classes' log line: "<level>/<module> (<line>): <message>" on standard output,
// ended by exactly one line end whether or not the message carries its own. The line
// number is part of each message's fixed text, so callers pass it rather than __LINE__.
void audioLog(char level, const char* module, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

}  // namespace kite
