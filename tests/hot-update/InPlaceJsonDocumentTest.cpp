/*
 * Checks that the strings of a parsed document stay readable once the source text is out of the
 * picture and two documents have been swapped, and that a refused text changes nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "hot-update/InPlaceJsonDocument.h"

namespace kite::extension {
namespace {

std::string nameIn(const InPlaceJsonDocument& json) {
    const rapidjson::Value& document = json.document();
    // A cleared document and one without a string "n" give the same marker, which no text here
    // uses as its name.
    if (!document.IsObject() || !document.HasMember("n") || !document["n"].IsString()) return "<none>";
    return document["n"].GetString();
}

// A short text lives inside its string object, a longer one on the heap.
const char* const kTexts[] = {R"({"n":"short"})", R"({"n":"a name long enough for the heap"})"};

class InPlaceJsonDocumentTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InPlaceJsonDocumentTest, StringsOutliveTheTextGivenAndSwaps) {
    const std::string text = GetParam();
    // Cuts off the 6 characters before the name and the 2 after it: the 13 characters of the short
    // text leave 13 - 8 = 5, "short".
    const std::string name = text.substr(6, text.size() - 8);
    InPlaceJsonDocument first;
    ASSERT_TRUE(first.parse(text));
    EXPECT_EQ(first.textSize(), text.size());
    InPlaceJsonDocument second;
    ASSERT_TRUE(second.parse(R"({"n":"other"})"));
    // The two texts differ in length, so a string still pointing into the wrong buffer would show
    // up as a wrong name.
    first.swap(second);
    EXPECT_EQ(nameIn(first), "other");
    EXPECT_EQ(nameIn(second), name);
    second.clear();
    EXPECT_EQ(nameIn(second), "<none>");
    EXPECT_EQ(second.textSize(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, InPlaceJsonDocumentTest, ::testing::ValuesIn(kTexts));

TEST(InPlaceJsonDocumentRefusalTest, ABrokenOrEmptyTextKeepsWhatWasHeld) {
    InPlaceJsonDocument json;
    ASSERT_TRUE(json.parse(R"({"n":"kept"})"));
    EXPECT_FALSE(json.parse(R"({"n":)"));
    EXPECT_FALSE(json.parse(""));
    EXPECT_EQ(nameIn(json), "kept");
}

}  // namespace
}  // namespace kite::extension
