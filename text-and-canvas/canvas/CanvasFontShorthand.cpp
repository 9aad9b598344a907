#include "text-and-canvas/canvas/CanvasFontShorthand.h"

#include <algorithm>

#include "foundation/StringUtils.h"

namespace kite {

namespace {

bool isWordChar(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

}  // namespace

CanvasFontShorthand::Font CanvasFontShorthand::parse(const std::string& text) {
    Font font;
    size_t at = 0;
    while (at < text.size()) {
        const bool bold = text.compare(at, 4, "bold") == 0;
        const size_t digits = skipWhile(text, bold ? at + 4 : at, isAsciiSpace);
        if (digits < text.size() && isAsciiDigit(text[digits])) {
            const size_t afterSize = sizeEnd(text, digits);
            std::string family;
            if (afterSize != std::string::npos && readFamily(text, afterSize, family)) {
                font.bold = bold;
                font.size = text.substr(digits, afterSize - 2 - digits);
                font.family = family;
                return font;
            }
        }
        // Every later start up to the end of these spaces and digits reaches the same
        // place and fails the same way (no "bold" can begin among them), so one look
        // covers them all and the text is read once.
        at = std::max(at + 1, skipWhile(text, digits, isAsciiDigit));
    }
    return font;
}

size_t CanvasFontShorthand::sizeEnd(const std::string& text, size_t at) {
    at = skipWhile(text, at, isAsciiDigit);
    if (at + 1 < text.size() && text[at] == '.' && isAsciiDigit(text[at + 1])) {
        at = skipWhile(text, at + 1, isAsciiDigit);
    }
    if (text.compare(at, 2, "px") != 0) return std::string::npos;
    return at + 2;
}

bool CanvasFontShorthand::readFamily(const std::string& text, size_t at, std::string& family) {
    const size_t start = skipWhile(text, at, isAsciiSpace);
    if (start == at || start >= text.size()) return false;
    auto isFamilyChar = [](char c) { return isWordChar(c) || c == '-'; };
    if (isFamilyChar(text[start])) {
        size_t end = start;
        while (end < text.size() && isFamilyChar(text[end])) ++end;
        family = text.substr(start, end - start);
        return true;
    }
    if (text[start] != '"') return false;
    size_t end = start + 1;
    while (end < text.size() && (isFamilyChar(text[end]) || text[end] == ' ')) ++end;
    // The quoted family must hold something and close at the very end of the text.
    if (end == start + 1 || end + 1 != text.size() || text[end] != '"') return false;
    family = text.substr(start);
    return true;
}

}  // namespace kite
