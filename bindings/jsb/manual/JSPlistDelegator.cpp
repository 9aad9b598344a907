/*
 * Turns property-list XML into JSON text in one pass, without building a tree. plistToJsonText
 * runs a SAX parser whose callbacks append to _resultText: a start tag writes the separator and
 * opening bracket, text gathers in _elementText, and the end tag writes the value. The single
 * instance shares these buffers between calls, so one conversion must finish before another
 * begins.
 */
#include "bindings/jsb/manual/JSPlistDelegator.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && isSpace(text[begin])) ++begin;
    while (end > begin && isSpace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

}  // namespace

__JSPlistDelegator* __JSPlistDelegator::getInstance() {
    static __JSPlistDelegator* instance = new (std::nothrow) __JSPlistDelegator();
    return instance;
}

std::string __JSPlistDelegator::plistToJsonText(const std::string& text) {
    _resultText.clear();
    kite::SAXParser parser;
    // When init fails nothing is parsed and the result is an empty string.
    if (parser.init("UTF-8")) {
        parser.setDelegator(this);
        parser.parse(text.data(), text.size());
    }
    return _resultText;
}

void __JSPlistDelegator::onStartElement(void*, const char* name, const char**) {
    _collectingText = true;
    _elementText.clear();
    if (!_resultText.empty()) {
        const char last = _resultText.back();
        // The last character written decides the comma. For a = 1, b = true, the key b starts
        // after {"a":1 and gets one, while each value follows ':' and gets none. Text cannot
        // mislead this, since a string always ends in its closing quote.
        if (last != '{' && last != '[' && last != ':') _resultText += ',';
    }
    if (std::strcmp(name, "dict") == 0) {
        _resultText += '{';
    } else if (std::strcmp(name, "array") == 0) {
        _resultText += '[';
    }
}

void __JSPlistDelegator::onEndElement(void*, const char* name) {
    // Whitespace between an end tag and the next start tag is ignored from here on.
    _collectingText = false;
    if (std::strcmp(name, "dict") == 0) {
        _resultText += '}';
    } else if (std::strcmp(name, "array") == 0) {
        _resultText += ']';
    } else if (std::strcmp(name, "key") == 0) {
        appendString(_elementText);
        _resultText += ':';
    } else if (std::strcmp(name, "string") == 0) {
        appendString(_elementText);
    } else if (std::strcmp(name, "false") == 0) {
        _resultText += "false";
    } else if (std::strcmp(name, "true") == 0) {
        _resultText += "true";
    } else if (std::strcmp(name, "real") == 0 || std::strcmp(name, "integer") == 0) {
        appendNumber(_elementText);
    }
}

void __JSPlistDelegator::onText(void*, const char* text, size_t length) {
    if (_collectingText) _elementText.append(text, strnlen(text, length));
}

// A JSON string of exactly the text. A line break reads as a space, as property-list
// strings have always reached script; every other control character is escaped.
void __JSPlistDelegator::appendString(const std::string& text) {
    _resultText += '"';
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            _resultText += '\\';
            _resultText += c;
        } else if (c == '\n') {
            _resultText += ' ';
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            _resultText += escaped;
        } else {
            _resultText += c;
        }
    }
    _resultText += '"';
}

// The number the element holds, written as a number; text that is no finite number
// arrives as the string it is.
void __JSPlistDelegator::appendNumber(const std::string& text) {
    const std::string number = trimmed(text);
    char* end = nullptr;
    const double value = number.empty() ? 0.0 : std::strtod(number.c_str(), &end);
    // The whole trimmed text must be a number: " 42 " gives 42, while "12px" leaves end short of
    // the end, and "1e999" overflows to infinity, so both become strings.
    if (number.empty() || end != number.c_str() + number.size() || !std::isfinite(value)) {
        appendString(text);
        return;
    }
    char written[32];
    // Seventeen significant digits bring back the same double when parsed, so 0.1 is written as
    // 0.10000000000000001; the longest result fits in 32 bytes.
    std::snprintf(written, sizeof written, "%.17g", value);
    _resultText += written;
}
