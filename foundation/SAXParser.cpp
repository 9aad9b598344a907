#include "foundation/SAXParser.h"

#include <tinyxml2.h>

#include "foundation/XmlSaxHander.h"

namespace kite {

bool SAXParser::init(const char* /*encoding*/) { return true; }

bool SAXParser::parse(const char* xml, size_t length) {
    if (xml == nullptr) return false;
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    tinyxml2::XMLError result = document.Parse(xml, length);
    XmlSaxHander handler(this);
    bool walked = document.Accept(&handler);
    return walked && result == tinyxml2::XML_SUCCESS;
}

}  // namespace kite
