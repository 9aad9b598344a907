/*
 * Prepares script module text for execution. wrapModule encloses a module's source in an
 * immediately called function that receives the module's directory, and rewriteRequireModuleCalls
 * passes that directory on as an extra last argument of requireModule calls. The directory itself
 * is embedded as a literal by escapeForSingleQuotedLiteral. The remaining functions derive file
 * and report names from paths.
 */
#include "foundation/cipher/ModuleSource.h"

#include <cctype>
#include <cstdio>

namespace ModuleSource {

namespace {

const char kRequireModule[] = "requireModule(";
constexpr size_t kRequireModuleLength = sizeof(kRequireModule) - 1;

bool isAsciiAlnum(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Index just past the string literal starting at `start` (which holds its quote), or npos
// when the literal is not closed.
size_t skipStringLiteral(const std::string& text, size_t start) {
    const char quote = text[start];
    for (size_t i = start + 1; i < text.size(); ++i) {
        // A backslash hides the next character, so an escaped quote does not end the literal. An
        // unescaped line end is accepted only between backticks.
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == quote) {
            return i + 1;
        } else if (text[i] == '\n' && quote != '`') {
            return std::string::npos;
        }
    }
    return std::string::npos;
}

// Index of the parenthesis that closes the one just before `start`, or npos.
size_t findClosingParenthesis(const std::string& text, size_t start) {
    int depth = 1;
    size_t i = start;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"' || c == '\'' || c == '`') {
            // Parentheses inside a literal must not change the depth, so the scan jumps past its
            // closing quote.
            i = skipStringLiteral(text, i);
            if (i == std::string::npos) return std::string::npos;
            continue;
        }
        if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            return i;
        }
        ++i;
    }
    return std::string::npos;
}

bool isBlank(const std::string& text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (!isspace(static_cast<unsigned char>(text[i]))) return false;
    }
    return true;
}

}  // namespace

std::string companionName(const std::string& path) {
    const size_t dot = path.rfind('.');
    // main.js becomes main.jsc; a path with no dot, or with its only dot in front, gets the suffix
    // appended.
    if (dot == std::string::npos || dot == 0) return path + ".jsc";
    return path.substr(0, dot) + ".jsc";
}

std::string rewriteRequireModuleCalls(const std::string& source) {
    std::string out;
    out.reserve(source.size() + 64);
    // Marks how much of the source is already in the output; the text up to each insertion is
    // appended in one piece.
    size_t copied = 0;
    size_t at = source.find(kRequireModule);
    while (at != std::string::npos) {
        const size_t argsBegin = at + kRequireModuleLength;
        // A letter or digit just before the match means the name is the tail of a longer one.
        const bool standsAlone = at == 0 || !isAsciiAlnum(source[at - 1]);
        const size_t close = standsAlone ? findClosingParenthesis(source, argsBegin) : std::string::npos;
        // A call without arguments stays as it is, since the inserted comma would have nothing
        // before it.
        if (close == std::string::npos || isBlank(source, argsBegin, close)) {
            at = source.find(kRequireModule, argsBegin);
            continue;
        }
        // The closing parenthesis is left for the next append: requireModule("a") becomes
        // requireModule("a", currentScriptDir).
        out.append(source, copied, close - copied);
        out.append(", currentScriptDir");
        copied = close;
        at = source.find(kRequireModule, close);
    }
    out.append(source, copied, std::string::npos);
    return out;
}

std::string escapeForSingleQuotedLiteral(const std::string& text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\'': out += "\\'"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default:
                // A tab becomes \x09. Bytes from 0x80 up are copied unchanged, which keeps UTF-8
                // text intact, except for the two separators handled below.
                if (c < 0x20 || c == 0x7f) {
                    char escaped[8];
                    snprintf(escaped, sizeof(escaped), "\\x%02x", c);
                    out += escaped;
                } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                            static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                    // U+2028 and U+2029 end a line inside a literal in older script grammars.
                    out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    // With the loop's own increment, this consumes all three bytes.
                    i += 2;
                } else {
                    out += char(c);
                }
        }
    }
    return out;
}

std::string wrapModule(const std::string& source, const std::string& directory) {
    std::string text =
        "(function(currentScriptDir){ window.module = window.module || {}; "
        "var exports = window.module.exports = {}; ";
    text += rewriteRequireModuleCalls(source);
    // The leading newline ends a line comment on the module's last line, which would otherwise
    // swallow the closing code.
    text += "\nwindow.module.exports = window.module.exports || exports;\n})('";
    text += escapeForSingleQuotedLiteral(directory);
    text += "'); ";
    return text;
}

std::string reportName(const std::string& fullPath) {
    const size_t app = fullPath.find(".app");
    if (app == std::string::npos) return fullPath;
    // Steps over ".app" and the separator after it: X.app/src/a.js gives src/a.js.
    const size_t rest = app + 5;
    return rest < fullPath.size() ? fullPath.substr(rest) : std::string();
}

}  // namespace ModuleSource
