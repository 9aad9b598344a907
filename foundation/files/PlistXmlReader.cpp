/*
 * Turns the bytes of an XML property list into a Value tree. parse() turns away empty and binary
 * input, lets tinyxml2 build a document and passes its root object to convert(). That picks a
 * conversion by tag name and recurses through convertDictionary() and convertArray() for nested
 * content. A false result from a nested element travels straight back up, so one bad element fails
 * the whole parse and the caller's root is reset to Null.
 */
#include "foundation/files/PlistXmlReader.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/Log.h"

namespace kite {

namespace {

bool named(const tinyxml2::XMLElement* element, const char* name) { return strcmp(element->Name(), name) == 0; }

// GetText() gives null for an element without text, such as <string/>. Mapping that to "" makes it
// an empty string and gives convertNumber() a pointer it can parse.
const char* textOf(const tinyxml2::XMLElement* element) {
    const char* text = element->GetText();
    return text == nullptr ? "" : text;
}

// A document without the <plist> wrapper is accepted, its root element being the object itself.
// Inside <plist> only the first child element counts. The result is null for an empty <plist>.
const tinyxml2::XMLElement* rootObject(const tinyxml2::XMLDocument& document) {
    const tinyxml2::XMLElement* root = document.RootElement();
    if (root == nullptr || !named(root, "plist")) return root;
    return root->FirstChildElement();
}

}  // namespace

bool PlistXmlReader::parse(const char* bytes, size_t size, Value* root) {
    *root = Value();
    if (bytes == nullptr || size == 0) {
        log("Plist: no data to parse");
        return false;
    }
    // The size test must come first, so that memcmp does not read past a buffer shorter than six
    // bytes.
    if (size >= 6 && memcmp(bytes, "bplist", 6) == 0) {
        log("Plist: binary property lists are not supported, only XML ones");
        return false;
    }
    tinyxml2::XMLDocument document;
    if (document.Parse(bytes, size) != tinyxml2::XML_SUCCESS) {
        log("Plist: malformed XML: %s", document.ErrorStr());
        return false;
    }
    const tinyxml2::XMLElement* object = rootObject(document);
    if (object == nullptr) {
        log("Plist: the property list holds no object");
        return false;
    }
    if (!convert(object, root)) {
        *root = Value();
        return false;
    }
    return true;
}

bool PlistXmlReader::convert(const tinyxml2::XMLElement* element, Value* out) {
    if (named(element, "dict")) return convertDictionary(element, out);
    if (named(element, "array")) return convertArray(element, out);
    if (named(element, "string")) {
        *out = Value(textOf(element));
        return true;
    }
    if (named(element, "integer")) return convertNumber(element, true, out);
    if (named(element, "real")) return convertNumber(element, false, out);
    if (named(element, "true") || named(element, "false")) {
        *out = Value(named(element, "true"));
        return true;
    }
    // Dates and data succeed with Null, so the rest of the list still loads, while an unknown tag
    // fails the parse.
    if (named(element, "date") || named(element, "data")) {
        *out = Value();
        return true;
    }
    log("Plist: unknown element <%s> on line %d", element->Name(), element->GetLineNum());
    return false;
}

bool PlistXmlReader::convertDictionary(const tinyxml2::XMLElement* element, Value* out) {
    ValueMap map;
    // Children are taken in pairs, key then value, and the loop steps on from the value. A last
    // key with nothing after it, or two values in a row, fails the dictionary.
    for (const tinyxml2::XMLElement* key = element->FirstChildElement(); key != nullptr;) {
        const tinyxml2::XMLElement* value = key->NextSiblingElement();
        if (!named(key, "key") || value == nullptr) {
            log("Plist: <dict> entry without a key and a value on line %d", key->GetLineNum());
            return false;
        }
        Value converted;
        if (!convert(value, &converted)) return false;
        // A repeated key overwrites the earlier value, so the last one in the file wins.
        map[textOf(key)] = std::move(converted);
        key = value->NextSiblingElement();
    }
    *out = Value(std::move(map));
    return true;
}

bool PlistXmlReader::convertArray(const tinyxml2::XMLElement* element, Value* out) {
    ValueVector vector;
    for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        Value converted;
        if (!convert(child, &converted)) return false;
        vector.push_back(std::move(converted));
    }
    *out = Value(std::move(vector));
    return true;
}

bool PlistXmlReader::convertNumber(const tinyxml2::XMLElement* element, bool integer, Value* out) {
    const char* text = textOf(element);
    char* end = nullptr;
    errno = 0;
    if (integer) {
        // Base 10 is fixed: "010" is ten, and "0x10" stops at the x and is rejected below. The
        // cast keeps the low 32 bits, so 4294967295 reads as -1.
        long long parsed = strtoll(text, &end, 10);
        // Integers are held as 32 bits, as the engine's property lists always were.
        *out = Value(static_cast<int>(static_cast<int32_t>(parsed)));
    } else {
        *out = Value(strtod(text, &end));
    }
    while (end != nullptr && (*end == ' ' || *end == '\n' || *end == '\t' || *end == '\r')) ++end;
    // The end pointer still at the start means no digits were read, as with empty text. Anything
    // left after the trailing blanks is refused too: "42\n" passes, "42px" does not. By then the
    // output has already been assigned, so callers must go by the return value.
    if (end == text || *end != '\0') {
        log("Plist: <%s> holds no number (\"%s\") on line %d", element->Name(), text, element->GetLineNum());
        return false;
    }
    return true;
}

}  // namespace kite
