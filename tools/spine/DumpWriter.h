#pragma once

#include <string>

#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace kite {
namespace spinetool {

// Builds the dump text: one record a line, tokens separated by spaces, strings as JSON
// strings, numbers with nine significant digits, lists in brackets.
class DumpWriter {
public:
    DumpWriter& word(const char* text);
    DumpWriter& field(const char* key);
    DumpWriter& number(double value);
    DumpWriter& integer(long long value);
    DumpWriter& flag(bool value) { return integer(value ? 1 : 0); }
    DumpWriter& text(const spine::String& value);
    DumpWriter& numbers(const float* values, size_t count);
    DumpWriter& numbers(const spine::Vector<float>& values) { return numbers(values.buffer(), values.size()); }
    template <typename T>
    DumpWriter& integers(const spine::Vector<T>& values) {
        beginList();
        for (size_t i = 0; i < values.size(); ++i) listInteger((long long)values[i]);
        return endList();
    }
    DumpWriter& beginList();
    DumpWriter& listNumber(double value);
    DumpWriter& listInteger(long long value);
    DumpWriter& listText(const spine::String& value);
    DumpWriter& endList();
    void endLine();

    const std::string& result() const { return _out; }

private:
    void separate();
    void appendNumber(double value);
    void appendText(const spine::String& value);

    std::string _out;
    bool _lineStarted = false;
    bool _listStarted = false;
};

}  // namespace spinetool
}  // namespace kite
