#pragma once

#include <cstddef>

#include "foundation/Value.h"

namespace tinyxml2 {
class XMLElement;
}

namespace kite {

// Reads XML property lists into Value trees: string, integer (32-bit), real (double),
// true/false, dict and array; dates and data become Null.
class PlistXmlReader {
public:
    // False (with a log line) when the bytes are not a well-formed XML property list.
    static bool parse(const char* bytes, size_t size, Value* root);

private:
    static bool convert(const tinyxml2::XMLElement* element, Value* out);
    static bool convertDictionary(const tinyxml2::XMLElement* element, Value* out);
    static bool convertArray(const tinyxml2::XMLElement* element, Value* out);
    static bool convertNumber(const tinyxml2::XMLElement* element, bool integer, Value* out);
};

}  // namespace kite
