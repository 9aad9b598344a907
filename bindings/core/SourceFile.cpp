/*
 * Finds the line number to print for a wrapper's message by scanning the table in order.
 */
#include "bindings/core/SourceFile.h"

#include <cstring>

namespace kite {
namespace bindings {

int SourceFile::lineOf(const char* wrapper, MessageKind kind, const char* text, int fallback) const {
    for (size_t i = 0; i < lineCount; ++i) {
        const LocationLine& entry = lines[i];
        if (entry.kind != kind || strcmp(entry.wrapper, wrapper) != 0) continue;
        // An entry without text matches any message, so specific entries must precede it.
        if (entry.text != nullptr && (text == nullptr || strcmp(entry.text, text) != 0)) continue;
        return entry.line;
    }
    return fallback;
}

}  // namespace bindings
}  // namespace kite
