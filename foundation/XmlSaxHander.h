/*
 * Declares a tinyxml2 visitor that forwards elements and text to a parser's delegator and passes
 * over other node kinds.
 */
#pragma once

#include <tinyxml2.h>

namespace kite {

class SAXParser;

// Bridges tinyxml2's document walk to the parser's delegator.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(SAXParser* parser) : _parser(parser) {}

    // Returning true lets the walk enter the document's children.
    bool VisitEnter(const tinyxml2::XMLDocument&) override { return true; }
    bool VisitExit(const tinyxml2::XMLDocument&) override { return true; }
    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override;
    bool VisitExit(const tinyxml2::XMLElement& element) override;
    bool Visit(const tinyxml2::XMLDeclaration&) override { return true; }
    bool Visit(const tinyxml2::XMLText& text) override;
    bool Visit(const tinyxml2::XMLComment&) override { return true; }
    bool Visit(const tinyxml2::XMLUnknown&) override { return true; }

private:
    // Not owned. The element and text callbacks dereference it unchecked, so it must outlive the
    // walk.
    SAXParser* _parser;
};

}  // namespace kite
