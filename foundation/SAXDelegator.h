#pragma once

#include <cstddef>

namespace kite {

// Receives what a SAXParser reports. `context` is the reporting parser. Attributes are
// a null-terminated array: name, value, name, value, ..., null, in document order.
class SAXDelegator {
public:
    virtual ~SAXDelegator() = default;
    virtual void onStartElement(void* context, const char* name, const char** attributes) = 0;
    virtual void onEndElement(void* context, const char* name) = 0;
    virtual void onText(void* context, const char* text, size_t length) = 0;
};

}  // namespace kite
