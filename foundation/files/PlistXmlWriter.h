#pragma once

#include <string>

#include "foundation/Value.h"

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
}

namespace kite {

// Writes Value trees as XML property lists. Dictionary keys are written in sorted order
// so that the same tree always gives the same file.
class PlistXmlWriter {
public:
    // False (with a log line) when the tree holds something a property list cannot carry:
    // a Null value or an integer-keyed map.
    static bool write(const Value& root, std::string* xml);

private:
    static tinyxml2::XMLElement* convert(const Value& value, tinyxml2::XMLDocument* document);
    static tinyxml2::XMLElement* convertMap(const ValueMap& map, tinyxml2::XMLDocument* document);
    static tinyxml2::XMLElement* convertVector(const ValueVector& vector, tinyxml2::XMLDocument* document);
    static tinyxml2::XMLElement* textElement(const char* name, const std::string& text,
                                             tinyxml2::XMLDocument* document);
};

}  // namespace kite
