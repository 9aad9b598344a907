/*
 * Feeds small XML texts to the SAX parser and compares the callbacks it makes with an expected
 * list. The fixture connects a parser to a delegator that turns each start, end and text callback
 * into one string, so order, nesting and content are checked together. Events pile up over several
 * parses within one test, as nothing empties the list.
 */
#include "foundation/SAXParser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <tinyxml2.h>

namespace {

// Records every callback as one line, so a whole walk compares as a list.
class RecordingDelegator : public kite::SAXDelegator {
public:
    std::vector<std::string> events;
    // Kept to check that the context handed to callbacks is the parser itself.
    void* lastContext = nullptr;

    void onStartElement(void* context, const char* name, const char** attributes) override {
        lastContext = context;
        std::string event = std::string("start ") + name;
        // The array alternates names and values and ends with a null pointer, so key="a" other="b"
        // arrives as key, a, other, b, null. Without attributes the array is still there and holds
        // just the null.
        for (const char** attribute = attributes; *attribute != nullptr; ++attribute) event += std::string(" ") + *attribute;
        events.push_back(event);
    }
    void onEndElement(void* context, const char* name) override { events.push_back(std::string("end ") + name); }
    void onText(void* context, const char* text, size_t length) override {
        // Builds the string from the given length rather than relying on a terminator.
        events.push_back("text [" + std::string(text, length) + "]");
    }
};

class SAXParserTest : public ::testing::Test {
protected:
    bool parse(const std::string& xml) {
        parser.init("UTF-8");
        parser.setDelegator(&delegator);
        return parser.parse(xml.data(), xml.size());
    }
    kite::SAXParser parser;
    RecordingDelegator delegator;
};

TEST_F(SAXParserTest, ReportsAttributesInDocumentOrder) {
    EXPECT_TRUE(parse("<dict key=\"a\" other=\"b\"/>"));
    EXPECT_EQ(delegator.events, (std::vector<std::string>{"start dict key a other b", "end dict"}));
    EXPECT_EQ(delegator.lastContext, &parser);
}

TEST_F(SAXParserTest, AnElementWithoutAttributesGetsOnlyTheTerminator) {
    EXPECT_TRUE(parse("<array></array>"));
    EXPECT_EQ(delegator.events, (std::vector<std::string>{"start array", "end array"}));
}

TEST_F(SAXParserTest, WalksDepthFirstWithEntitiesAndCdata) {
    // The entity arrives decoded as a plain ampersand, while the CDATA content arrives as it
    // stands, without its markers and without being read as a tag.
    EXPECT_TRUE(parse("<plist><key>a &amp; b</key><string><![CDATA[<raw>]]></string></plist>"));
    EXPECT_EQ(delegator.events, (std::vector<std::string>{"start plist", "start key", "text [a & b]", "end key",
                                                          "start string", "text [<raw>]", "end string",
                                                          "end plist"}));
}

TEST_F(SAXParserTest, WhitespaceInsideTextIsPreserved) {
    EXPECT_TRUE(parse("<string>  two  spaces\n </string>"));
    EXPECT_EQ(delegator.events,
              (std::vector<std::string>{"start string", "text [  two  spaces\n ]", "end string"}));
}

#if TINYXML2_MAJOR_VERSION >= 10
// The line break and two spaces before the true element form a text event of their own. The check
// is compiled only for tinyxml2 10 and later.
TEST_F(SAXParserTest, WhitespaceOnlyTextBetweenElementsIsReported) {
    EXPECT_TRUE(parse("<plist>\n  <true/></plist>"));
    EXPECT_EQ(delegator.events,
              (std::vector<std::string>{"start plist", "text [\n  ]", "start true", "end true", "end plist"}));
}
#endif

TEST_F(SAXParserTest, DeclarationsAndCommentsAreSilent) {
    EXPECT_TRUE(parse("<?xml version=\"1.0\"?><!-- note --><a/>"));
    EXPECT_EQ(delegator.events, (std::vector<std::string>{"start a", "end a"}));
}

TEST_F(SAXParserTest, MalformedTextIsReportedAsFailure) {
    // Covers two kinds of failure: a closing tag that does not match the open element, and a text
    // with no content at all.
    EXPECT_FALSE(parse("<a><b></a>"));
    EXPECT_FALSE(parse(""));
}

TEST_F(SAXParserTest, OnlyTheGivenLengthIsParsed) {
    const char* text = "<a/><b/>garbage";
    parser.setDelegator(&delegator);
    // The two elements take four characters each, so a length of 8 ends just before the trailing
    // word. Each element gives a start and an end, hence four events; it also shows that two
    // top-level elements are accepted.
    EXPECT_TRUE(parser.parse(text, 8));
    EXPECT_EQ(delegator.events.size(), 4u);
}

}  // namespace
