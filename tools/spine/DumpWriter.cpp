/*
 * Appends tokens to one growing string and keeps the separators right through two flags.
 * _lineStarted decides whether the next token needs a space before it, _listStarted whether the
 * next list item needs a comma. Calls chain, and a record must be closed with endLine so that the
 * next one starts without a space.
 */
#include "tools/spine/DumpWriter.h"

#include <cmath>
#include <cstdio>

namespace kite {
namespace spinetool {

// Runs once before each token; list items bypass it and place their own commas.
void DumpWriter::separate() {
    if (_lineStarted) _out += ' ';
    _lineStarted = true;
}

DumpWriter& DumpWriter::word(const char* text) {
    separate();
    _out += text;
    return *this;
}

// Clearing the flag after the equals sign lets the value follow without a space:
// word("bone").field("x").number(1.5) gives bone x=1.5.
DumpWriter& DumpWriter::field(const char* key) {
    separate();
    _out += key;
    _out += '=';
    _lineStarted = false;
    return *this;
}

void DumpWriter::appendNumber(double value) {
    char text[32];
    if (value == 0) value = 0;  // no "-0"
    // Written as the reference runtime's dump writes them, whatever the C library's spelling.
    if (std::isnan(value)) {
        _out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        _out += value > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // Nine significant digits are enough to tell any two floats apart, and 32 bytes hold the
    // longest such text, exponent included.
    std::snprintf(text, sizeof(text), "%.9g", value);
    _out += text;
}

void DumpWriter::appendText(const spine::String& value) {
    if (value.isNull()) {
        _out += "null";
        return;
    }
    _out += '"';
    for (size_t i = 0; i < value.length(); ++i) {
        unsigned char c = (unsigned char)value.buffer()[i];
        if (c == '"' || c == '\\') {
            _out += '\\';
            _out += (char)c;
        } else if (c < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", c);
            _out += escape;
        } else {
            _out += (char)c;
        }
    }
    _out += '"';
}

DumpWriter& DumpWriter::number(double value) {
    separate();
    appendNumber(value);
    return *this;
}

DumpWriter& DumpWriter::integer(long long value) {
    separate();
    _out += std::to_string(value);
    return *this;
}

DumpWriter& DumpWriter::text(const spine::String& value) {
    separate();
    appendText(value);
    return *this;
}

DumpWriter& DumpWriter::numbers(const float* values, size_t count) {
    beginList();
    for (size_t i = 0; i < count; ++i) listNumber(values[i]);
    return endList();
}

// There is one _listStarted flag, so lists cannot be nested. An empty list comes out as [].
DumpWriter& DumpWriter::beginList() {
    separate();
    _out += '[';
    _listStarted = false;
    return *this;
}

DumpWriter& DumpWriter::listNumber(double value) {
    if (_listStarted) _out += ',';
    _listStarted = true;
    appendNumber(value);
    return *this;
}

DumpWriter& DumpWriter::listInteger(long long value) {
    if (_listStarted) _out += ',';
    _listStarted = true;
    _out += std::to_string(value);
    return *this;
}

DumpWriter& DumpWriter::listText(const spine::String& value) {
    if (_listStarted) _out += ',';
    _listStarted = true;
    appendText(value);
    return *this;
}

DumpWriter& DumpWriter::endList() {
    _out += ']';
    return *this;
}

void DumpWriter::endLine() {
    _out += '\n';
    _lineStarted = false;
}

}  // namespace spinetool
}  // namespace kite
