#include "foundation/JsonNesting.h"

namespace kite {

namespace {

// Where the string that starts after the opening quote at `start` ends: at its closing
// quote, or at `length` when it is never closed. An escaped character is skipped whole,
// so neither \" nor the second half of \\ is taken for a quote.
size_t endOfString(const char* text, size_t length, size_t start) {
    for (size_t i = start; i < length; ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i;
        }
    }
    return length;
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
