#pragma once

#include <cstddef>

#include "foundation/SAXDelegator.h"

namespace kite {

// A streaming view of an XML text: the whole text is parsed, then walked depth first,
// reporting element starts, element ends and text (CDATA included) to the delegator.
// Entities are replaced and whitespace is preserved.
class SAXParser {
public:
    SAXParser() = default;

    // The encoding is ignored: texts are UTF-8.
    bool init(const char* encoding);
    // Not owned.
    void setDelegator(SAXDelegator* delegator) { _delegator = delegator; }
    SAXDelegator* getDelegator() const { return _delegator; }

    // False, with nothing reported, when the text is not well-formed XML (the parser
    // discards a document it could not finish).
    bool parse(const char* xml, size_t length);

private:
    SAXDelegator* _delegator = nullptr;
};

}  // namespace kite
