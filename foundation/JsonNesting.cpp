#include "foundation/JsonNesting.h"

#include <cstring>

namespace kite {

namespace {

// The first `wanted` at or after `from` and before `end`, or `end`.
size_t find(const char* text, size_t end, size_t from, char wanted) {
    const void* found = std::memchr(text + from, wanted, end - from);
    return found == nullptr ? end : static_cast<size_t>(static_cast<const char*>(found) - text);
}

// Where the string that starts after the opening quote at `start` ends: at its closing
// quote, or at `length` when it is never closed. An escaped character is skipped whole,
// so neither \" nor the second half of \\ is taken for a quote.
size_t endOfString(const char* text, size_t length, size_t start) {
    // Strings are most of a manifest's bytes: the library's search passes over them far
    // faster than a loop that looks at each byte. Each search starts where the last one
    // stopped, so a text of many escapes is still read once.
    size_t quoteAt = find(text, length, start, '"');
    size_t from = start;
    while (true) {
        const size_t escapeAt = find(text, quoteAt, from, '\\');
        if (escapeAt == quoteAt) return quoteAt;
        from = escapeAt + 2;
        if (from >= length) return length;
        // The quote found was the escaped character.
        if (from > quoteAt) quoteAt = find(text, length, from, '"');
    }
}

}  // namespace

bool jsonNestsWithin(const char* text, size_t length, int maxDepth) {
    int depth = 0;
    for (size_t i = 0; i < length; ++i) {
        switch (text[i]) {
            case '"': i = endOfString(text, length, i + 1); break;
            case '[':
            case '{':
                if (++depth > maxDepth) return false;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return true;
}

}  // namespace kite
