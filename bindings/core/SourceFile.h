#pragma once

#include <cstddef>

namespace kite {
namespace bindings {

// Which of a wrapper's messages a line of a source table is for.
enum class MessageKind : unsigned char {
    NativeThis,  // " : Invalid Native Object"
    Arguments,   // " : Error processing arguments" and a conversion's own text
    Count,       // the wrong-number-of-arguments line
    Refusal,     // an operation's own text (LocationLine::text says which)
    Invoke,      // "Failed to invoke %s, location: %s:%d"
};

// A line that log readers know a message of one wrapper by.
struct LocationLine {
    const char* wrapper;  // the wrapper's name as its messages print it
    MessageKind kind;
    int line;
    const char* text = nullptr;  // for Refusal: the refusal's text; null matches any
};

// The source file a module's messages name, independent of where the project keeps the
// code or where it was built, and the lines its log readers know. A message without a
// line here names the line of its row in the module's table.
struct SourceFile {
    const char* path;
    const LocationLine* lines = nullptr;
    size_t lineCount = 0;

    int lineOf(const char* wrapper, MessageKind kind, const char* text, int fallback) const;
};

template <size_t N>
constexpr SourceFile sourceFile(const char* path, const LocationLine (&lines)[N]) {
    return {path, lines, N};
}
constexpr SourceFile sourceFile(const char* path) { return {path, nullptr, 0}; }

}  // namespace bindings
}  // namespace kite
