/*
 * Turns a Value tree into the text of an XML property list. write() has convert() build the
 * element tree, recursing through convertMap() and convertVector(), then wraps it in the
 * declaration, doctype and <plist> element and prints it. The tinyxml2 document owns the nodes
 * made on the way, so a conversion that gives up returns null without deleting anything. That null
 * passes up through the containers and makes write() return false.
 */
#include "foundation/files/PlistXmlWriter.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "foundation/Log.h"

namespace kite {

namespace {

// tinyxml2 prints an unknown node between "<!" and ">", so those characters are left out here.
constexpr const char* kDoctype =
    "DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"";

// The unused second parameter picks the overload by type. A float has to be read back as a float:
// 0.1f widened to double is about 0.10000000149, which "0.1" read as a double would not equal.
float parseBack(const char* text, float) { return strtof(text, nullptr); }
double parseBack(const char* text, double) { return strtod(text, nullptr); }

// The fewest significant digits that read back as the same number, so a written 0.1
// stays "0.1" instead of a long tail of binary noise.
template <typename Real>
std::string shortestText(Real value, int minDigits, int maxDigits) {
    // Ample room: 17 digits with sign, point and exponent take about 24 characters.
    char text[64];
    // Nine digits are enough to tell any two floats apart, and 17 any two doubles, which are the
    // upper limits convert() passes. For example 0.1f stops at six digits with "0.1", while one
    // third as a float fails at six and seven and stops at eight with "0.33333334".
    for (int digits = minDigits; digits <= maxDigits; ++digits) {
        snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
        if (parseBack(text, value) == value) break;
    }
    return text;
}

}  // namespace

bool PlistXmlWriter::write(const Value& root, std::string* xml) {
    tinyxml2::XMLDocument document;
    // Converting before anything else means that a refused tree leaves the caller's string
    // untouched.
    tinyxml2::XMLElement* object = convert(root, &document);
    if (object == nullptr) return false;
    // Nodes are printed in the order they are inserted, so the declaration has to go in first,
    // then the doctype, then <plist>.
    document.InsertEndChild(document.NewDeclaration());
    document.InsertEndChild(document.NewUnknown(kDoctype));
    tinyxml2::XMLElement* plist = document.NewElement("plist");
    plist->SetAttribute("version", "1.0");
    plist->InsertEndChild(object);
    document.InsertEndChild(plist);
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    // CStrSize() counts the terminating zero, which must not end up in the string.
    xml->assign(printer.CStr(), static_cast<size_t>(printer.CStrSize() - 1));
    return true;
}

tinyxml2::XMLElement* PlistXmlWriter::convert(const Value& value, tinyxml2::XMLDocument* document) {
    switch (value.getType()) {
        case Value::Type::BYTE:
        case Value::Type::INTEGER: return textElement("integer", std::to_string(value.toInt()), document);
        case Value::Type::UNSIGNED: return textElement("integer", std::to_string(value.toUnsigned()), document);
        case Value::Type::FLOAT: return textElement("real", shortestText(value.toFloat(), 6, 9), document);
        case Value::Type::DOUBLE: return textElement("real", shortestText(value.toDouble(), 15, 17), document);
        case Value::Type::BOOLEAN: return document->NewElement(value.toBool() ? "true" : "false");
        case Value::Type::STRING: return textElement("string", value.toString(), document);
        case Value::Type::VECTOR: return convertVector(value.getVector(), document);
        case Value::Type::MAP: return convertMap(value.getMap(), document);
        case Value::Type::NONE:
        case Value::Type::INT_KEY_MAP: break;
    }
    // Reached only by the two types that break out of the switch. A single Null deep in the tree
    // is enough to refuse all of it, including one that PlistXmlReader stored for a date or data
    // element.
    log("Plist: a %s cannot be written to a property list",
        value.getType() == Value::Type::NONE ? "Null value" : "map with integer keys");
    return nullptr;
}

tinyxml2::XMLElement* PlistXmlWriter::convertMap(const ValueMap& map, tinyxml2::XMLDocument* document) {
    // Sorting pointers avoids copying the values; they stay valid because the map is not changed
    // meanwhile. Keys compare character by character, so "item10" comes before "item2".
    std::vector<const ValueMap::value_type*> entries;
    entries.reserve(map.size());
    for (const auto& entry : map) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(), [](auto* a, auto* b) { return a->first < b->first; });
    tinyxml2::XMLElement* dict = document->NewElement("dict");
    for (const auto* entry : entries) {
        tinyxml2::XMLElement* value = convert(entry->second, document);
        if (value == nullptr) return nullptr;
        // Each key must stand directly before its value, since the pairing in a <dict> rests on
        // order alone.
        dict->InsertEndChild(textElement("key", entry->first, document));
        dict->InsertEndChild(value);
    }
    return dict;
}

tinyxml2::XMLElement* PlistXmlWriter::convertVector(const ValueVector& vector, tinyxml2::XMLDocument* document) {
    tinyxml2::XMLElement* array = document->NewElement("array");
    for (const Value& element : vector) {
        tinyxml2::XMLElement* converted = convert(element, document);
        if (converted == nullptr) return nullptr;
        array->InsertEndChild(converted);
    }
    return array;
}

tinyxml2::XMLElement* PlistXmlWriter::textElement(const char* name, const std::string& text,
                                                  tinyxml2::XMLDocument* document) {
    tinyxml2::XMLElement* element = document->NewElement(name);
    // The text goes in raw; tinyxml2 escapes characters such as & and < when it prints.
    element->SetText(text.c_str());
    return element;
}

}  // namespace kite
