/*
 * Turns a tinyxml2 tree walk into start, text and end calls on the parser's delegator. The
 * delegator is looked up at each event, and without one the walk simply continues.
 */
#include "foundation/XmlSaxHander.h"

#include <cstring>
#include <vector>

#include "foundation/SAXParser.h"

namespace kite {

bool XmlSaxHander::VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) {
    // Attributes x=1 y=2 become x, 1, y, 2, null; an element with none passes just the null. The
    // array is gone after this call, so a delegator must not keep its pointer.
    std::vector<const char*> attributes;
    for (const tinyxml2::XMLAttribute* attribute = firstAttribute; attribute != nullptr;
         attribute = attribute->Next()) {
        attributes.push_back(attribute->Name());
        attributes.push_back(attribute->Value());
    }
    attributes.push_back(nullptr);
    SAXDelegator* delegator = _parser->getDelegator();
    if (delegator != nullptr) delegator->onStartElement(_parser, element.Value(), attributes.data());
    return true;
}

bool XmlSaxHander::VisitExit(const tinyxml2::XMLElement& element) {
    SAXDelegator* delegator = _parser->getDelegator();
    if (delegator != nullptr) delegator->onEndElement(_parser, element.Value());
    return true;
}

bool XmlSaxHander::Visit(const tinyxml2::XMLText& text) {
    SAXDelegator* delegator = _parser->getDelegator();
    const char* value = text.Value();
    if (delegator != nullptr && value != nullptr) delegator->onText(_parser, value, strlen(value));
    return true;
}

}  // namespace kite
