#pragma once

#include <cstddef>
#include <string>

#include "foundation/SAXDelegator.h"
#include "foundation/SAXParser.h"

// Turns the parse events of a property list (XML) into the JSON text of its root value,
// which script's JSON reader then turns into objects, arrays, strings, numbers and
// booleans. Keys and strings are written as JSON strings and numbers only as numbers,
// so no text of the property list can add or change members of the result.
class __JSPlistDelegator : public kite::SAXDelegator {
public:
    // The one delegator of the process, made on first use and never freed.
    static __JSPlistDelegator* getInstance();

    // The JSON text of the property list in `text`; empty when it gave no events.
    std::string plistToJsonText(const std::string& text);

    // The parser that script reaches through `PlistParser.getInstance`.
    kite::SAXParser* parser() { return &_parser; }

    void onStartElement(void* context, const char* name, const char** attributes) override;
    void onEndElement(void* context, const char* name) override;
    void onText(void* context, const char* text, size_t length) override;

private:
    __JSPlistDelegator() = default;

    void appendString(const std::string& text);
    void appendNumber(const std::string& text);

    kite::SAXParser _parser;
    std::string _resultText;
    bool _collectingText = false;
    std::string _elementText;
};
