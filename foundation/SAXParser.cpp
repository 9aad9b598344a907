#include "foundation/SAXParser.h"

#include <tinyxml2.h>

#include "foundation/XmlSaxHander.h"

namespace kite {

bool SAXParser::init(const char* /*encoding*/) { return true; }

namespace {
// Whitespace-only text between elements survives only in tinyxml2's pedantic mode (10 and
// later); older versions keep whitespace inside text but drop text that is only whitespace.
#if TINYXML2_MAJOR_VERSION >= 10
constexpr tinyxml2::Whitespace kWhitespaceMode = tinyxml2::PEDANTIC_WHITESPACE;
#else
constexpr tinyxml2::Whitespace kWhitespaceMode = tinyxml2::PRESERVE_WHITESPACE;
#endif
}  // namespace

bool SAXParser::parse(const char* xml, size_t length) {
    if (xml == nullptr) return false;
    tinyxml2::XMLDocument document(true, kWhitespaceMode);
    tinyxml2::XMLError result = document.Parse(xml, length);
    XmlSaxHander handler(this);
    bool walked = document.Accept(&handler);
    return walked && result == tinyxml2::XML_SUCCESS;
}

}  // namespace kite
