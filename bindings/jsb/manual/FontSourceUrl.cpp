#include "bindings/jsb/manual/FontSourceUrl.h"

#include <vector>

#include "foundation/StringUtils.h"

namespace kite {

namespace {

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// For every position, the first position from it on where the closing "' )" (spaces
// allowed around the quote) begins, or npos; built from the end in one pass.
std::vector<size_t> closingQuotesFrom(const std::string& text) {
    const size_t npos = std::string::npos;
    std::vector<size_t> closing(text.size() + 1, npos);
    bool parenthesisFollows = false;  // spaces then ')' from the position on
    bool quoteFollows = false;        // spaces, the quote, spaces then ')' from the position on
    for (size_t at = text.size(); at-- > 0;) {
        const char c = text[at];
        const bool quoteHere = c == '\'' && parenthesisFollows;
        quoteFollows = quoteHere || (isAsciiSpace(c) && quoteFollows);
        parenthesisFollows = c == ')' || (isAsciiSpace(c) && parenthesisFollows);
        closing[at] = quoteFollows ? at : closing[at + 1];
    }
    return closing;
}

// For every position, the first line break from it on, or the text's size.
std::vector<size_t> lineBreaksFrom(const std::string& text) {
    std::vector<size_t> breaks(text.size() + 1, text.size());
    for (size_t at = text.size(); at-- > 0;) breaks[at] = isLineBreak(text[at]) ? at : breaks[at + 1];
    return breaks;
}

}  // namespace

std::string FontSourceUrl::path(const std::string& source) {
    std::vector<size_t> closing;
    std::vector<size_t> breaks;
    for (size_t form = source.find("url("); form != std::string::npos; form = source.find("url(", form + 1)) {
        const size_t quote = skipWhile(source, form + 4, isAsciiSpace);
        if (quote >= source.size() || source[quote] != '\'') continue;
        if (closing.empty()) {
            closing = closingQuotesFrom(source);
            breaks = lineBreaksFrom(source);
        }
        // The path is the shortest run from its first non-space that a closing form
        // follows; the spaces before that closing form are not part of it.
        const size_t start = skipWhile(source, quote + 1, isAsciiSpace);
        const size_t end = closing[start];
        if (end != std::string::npos && breaks[start] >= end) return source.substr(start, end - start);
    }
    return std::string();
}

}  // namespace kite
