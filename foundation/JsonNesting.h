#pragma once

#include <cstddef>

namespace kite {

// How deep a JSON text from outside may nest. rapidjson's reader, and the code that walks
// or writes back a parsed tree, recurse once per level; a few hundred levels is far more
// than any real document has and far less than a thread's stack can take.
constexpr int kJsonNestingLimit = 256;

// Whether no array or object in `text` lies more than `maxDepth` levels deep. Only the
// brackets and braces outside strings count; it does not check that the text is JSON,
// so a caller still parses it. Closers with nothing open are passed over, so they cannot
// hide the depth of what follows them.
bool jsonNestsWithin(const char* text, size_t length, int maxDepth);

}  // namespace kite
