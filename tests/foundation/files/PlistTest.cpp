/*
 * Checks how property lists are read into value maps and vectors and written back, using the file
 * utilities of the shared fixture. Text is either parsed directly from memory or placed in the
 * bundle or temporary folder and read by path. Round trips compare the value read back with the
 * one written, allowing for what the format cannot keep, such as unsigned numbers and floats. The
 * last group loads a filename lookup dictionary and observes it through path resolution.
 */
#include <string>

#include <gtest/gtest.h>

#include "tests/foundation/files/FileUtilsFixture.h"

namespace kite::test {
namespace {

// The writer's output is compared with this text character by character, so it has to match the
// header the writer produces, line breaks included.
const char* const kHeader =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
    "<plist version=\"1.0\">\n";

std::string plist(const std::string& body) { return kHeader + body + "\n</plist>\n"; }

// All opening tags come before the closing ones, so the arrays nest instead of standing side by
// side: depth 2 gives "<array><array></array></array>".
std::string nestedArrays(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<array>";
    for (int i = 0; i < depth; ++i) text += "</array>";
    return text;
}

class PlistTest : public FileUtilsTest {
protected:
    ValueMap parseMap(const std::string& text) { return utils->getValueMapFromData(text.data(), text.size()); }
};

// Dates and data are not converted, but their keys stay in the map with null values, which is why
// the size is 8. Spaces inside a string are kept, the entity is decoded to "&", and an empty
// string element gives "" and not null.
TEST_F(PlistTest, NumbersReadAsIntegerDoubleAndBoolean) {
    ValueMap map = parseMap(plist(
        "<dict><key>i</key><integer>-42</integer><key>r</key><real>2.5</real><key>t</key><true/>"
        "<key>f</key><false/><key>s</key><string> a &amp; b </string><key>d</key><date>2020-01-01T00:00:00Z</date>"
        "<key>b</key><data>AAEC</data><key>e</key><string/></dict>"));
    ASSERT_EQ(map.size(), 8u);
    EXPECT_EQ(map["i"], Value(-42));
    EXPECT_EQ(map["r"], Value(2.5));
    EXPECT_EQ(map["t"], Value(true));
    EXPECT_EQ(map["f"], Value(false));
    EXPECT_EQ(map["s"], Value(" a & b "));
    EXPECT_TRUE(map["d"].isNull());
    EXPECT_TRUE(map["b"].isNull());
    EXPECT_EQ(map["e"], Value(""));
}

// 4294967297 is 2^32 + 1, so keeping the low 32 bits leaves 1.
TEST_F(PlistTest, IntegersAreHeldAsThirtyTwoBits) {
    ValueMap map = parseMap(plist("<dict><key>big</key><integer>4294967297</integer></dict>"));
    EXPECT_EQ(map["big"], Value(1));
}

TEST_F(PlistTest, MapsRoundTripThroughAFile) {
    ValueMap nested{{"list", Value(ValueVector{Value(1), Value("two"), Value(ValueMap{{"k", Value(false)}})})}};
    // The text value holds the characters that XML must escape, so it only survives if writing and
    // reading agree on the entities. The empty map and list must come back as empty containers and
    // not vanish.
    ValueMap map{{"int", Value(7)},          {"unsigned", Value(4000000000u)}, {"double", Value(0.1)},
                 {"bool", Value(true)},      {"text", Value("<&>\"'")},         {"nested", Value(nested)},
                 {"emptyMap", Value(ValueMap())}, {"emptyList", Value(ValueVector())}};
    std::string path = temp / "round.plist";
    ASSERT_TRUE(utils->writeToFile(map, path));
    ValueMap back = utils->getValueMapFromFile(path);
    // Unsigned values come back as the integers a property list holds.
    map["unsigned"] = Value(static_cast<int>(4000000000u));
    // Wrapping both maps in Value compares them in depth, nested lists and maps included. The cast
    // above turns 4000000000 into 4000000000 - 2^32 = -294967296.
    EXPECT_TRUE(Value(back) == Value(map));
}

TEST_F(PlistTest, FloatsComeBackAsDoublesOfTheSameValue) {
    std::string path = temp / "float.plist";
    ASSERT_TRUE(utils->writeToFile({{"f", Value(0.1f)}}, path));
    ValueMap back = utils->getValueMapFromFile(path);
    EXPECT_EQ(back["f"].getType(), Value::Type::DOUBLE);
    EXPECT_EQ(back["f"].toFloat(), 0.1f);
    // The file must hold the short form 0.1, not the digits of the float widened to double
    // (0.10000000149...). Reading gives the double 0.1, which narrows to the same float again.
    EXPECT_NE(readFile(path).find("<real>0.1</real>"), std::string::npos);
}

TEST_F(PlistTest, VectorsRoundTripThroughAFile) {
    ValueVector vector{Value(1), Value(2.25), Value("x"), Value(ValueVector{Value(true)})};
    std::string path = temp / "list.plist";
    ASSERT_TRUE(utils->writeValueVectorToFile(vector, path));
    EXPECT_TRUE(Value(utils->getValueVectorFromFile(path)) == Value(vector));
}

// Relative names resolve against the bundle folder here, whereas the round-trip tests pass full
// paths in the temporary folder.
TEST_F(PlistTest, FilesAreFoundThroughTheSearchPaths) {
    bundleFile("cfg/settings.plist", plist("<dict><key>a</key><integer>1</integer></dict>"));
    bundleFile("cfg/list.plist", plist("<array><string>x</string></array>"));
    EXPECT_EQ(utils->getValueMapFromFile("cfg/settings.plist")["a"], Value(1));
    EXPECT_EQ(utils->getValueVectorFromFile("cfg/list.plist").size(), 1u);
}

// Nulls are removed from nested maps and also from lists inside a map. The list has them at the
// front and two in a row at the end, so removal must not skip the neighbour of an element it has
// just dropped.
TEST_F(PlistTest, NullEntriesOfMapsAreDroppedAtEveryDepth) {
    ValueMap inner{{"gone", Value()}, {"kept", Value(1)}};
    ValueMap map{{"gone", Value()},
                 {"inner", Value(inner)},
                 {"list", Value(ValueVector{Value(), Value(2), Value(), Value()})}};
    std::string path = temp / "pruned.plist";
    ASSERT_TRUE(utils->writeToFile(map, path));
    ValueMap back = utils->getValueMapFromFile(path);
    ValueMap expected{{"inner", Value(ValueMap{{"kept", Value(1)}})}, {"list", Value(ValueVector{Value(2)})}};
    EXPECT_TRUE(Value(back) == Value(expected));
    // The caller's map is left as it was.
    EXPECT_EQ(map.size(), 3u);
}

// A vector written as the root is not pruned as lists inside a map are, so its null makes the
// write fail. Maps with integer keys are refused as well, since property list keys are strings.
// Neither failure may leave a file behind.
TEST_F(PlistTest, WhatAPlistCannotHoldFailsTheWrite) {
    std::string path = temp / "refused.plist";
    EXPECT_FALSE(utils->writeValueVectorToFile(ValueVector{Value(1), Value()}, path));
    EXPECT_FALSE(utils->writeToFile({{"ints", Value(ValueMapIntKey{{1, Value(2)}})}}, path));
    EXPECT_FALSE(exists(path));
}

TEST_F(PlistTest, WritesAreSortedAndReadableXml) {
    std::string path = temp / "sorted.plist";
    // The keys are given as b, then a, so the order checked below does not simply repeat the order
    // of insertion.
    ASSERT_TRUE(utils->writeToFile({{"b", Value(2)}, {"a", Value(1)}}, path));
    std::string text = readFile(path);
    // A result of 0 from rfind with start 0 means that the text begins with the header.
    EXPECT_EQ(text.rfind(kHeader, 0), 0u);
    EXPECT_LT(text.find("<key>a</key>"), text.find("<key>b</key>"));
}

struct BadPlistCase {
    const char* label;
    std::string text;
};

class BadPlistTest : public PlistTest, public ::testing::WithParamInterface<BadPlistCase> {};

// Malformed input gives an empty map instead of a partly filled one: the unclosed case has a
// complete entry before the text breaks off, and that entry must not be returned. The captured
// output proves that the failure was reported.
TEST_P(BadPlistTest, GivesAnEmptyMapAndALogLine) {
    testing::internal::CaptureStdout();
    EXPECT_TRUE(parseMap(GetParam().text).empty());
    EXPECT_NE(testing::internal::GetCapturedStdout(), "");
}

// The binary case passes its length, 8 + 3 = 11, because a plain C string would end at the
// embedded zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadPlistTest,
    ::testing::Values(BadPlistCase{"Empty", ""}, BadPlistCase{"NotXml", "hello"},
                      BadPlistCase{"Unclosed", plist("<dict><key>a</key><integer>1</integer>")},
                      BadPlistCase{"Binary", std::string("bplist00\0\1\2", 11)},
                      BadPlistCase{"ArrayRoot", plist("<array><integer>1</integer></array>")},
                      BadPlistCase{"KeyWithoutValue", plist("<dict><key>a</key></dict>")},
                      BadPlistCase{"ValueWithoutKey", plist("<dict><integer>1</integer></dict>")},
                      BadPlistCase{"NotANumber", plist("<dict><key>a</key><integer>one</integer></dict>")},
                      BadPlistCase{"UnknownElement", plist("<dict><key>a</key><blob/></dict>")},
                      BadPlistCase{"TooDeep", plist(nestedArrays(300))}),
    [](const auto& info) { return std::string(info.param.label); });

// A root of the wrong kind and a missing file both give an empty container, so callers cannot tell
// them from an empty list by the result alone.
TEST_F(PlistTest, ADictionaryRootIsNoVector) {
    bundleFile("map.plist", plist("<dict/>"));
    EXPECT_TRUE(utils->getValueVectorFromFile("map.plist").empty());
    EXPECT_TRUE(utils->getValueVectorFromFile("missing.plist").empty());
    EXPECT_TRUE(utils->getValueMapFromFile("missing.plist").empty());
}

struct LookupFileCase {
    const char* label;
    std::string text;
    bool installed;
};

class LookupDictionaryFileTest : public PlistTest, public ::testing::WithParamInterface<LookupFileCase> {};

// The lookup has no result to inspect, so the test asks for alias.png, a name with no file of its
// own. It resolves to real.png only if the dictionary was installed, and to an empty path
// otherwise.
TEST_P(LookupDictionaryFileTest, OnlyVersionOneIsInstalled) {
    bundleFile("real.png");
    bundleFile("lookup.plist", GetParam().text);
    testing::internal::CaptureStdout();
    utils->loadFilenameLookupDictionaryFromFile("lookup.plist");
    // Another version is passed over without a word, as a missing file is.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(utils->fullPathForFilename("alias.png"), GetParam().installed ? bundle + "real.png" : "");
}

// Shared by all the cases, so that they differ only in their metadata and the version alone
// decides the outcome.
const char* const kNames = "<key>filenames</key><dict><key>alias.png</key><string>real.png</string></dict>";

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupDictionaryFileTest,
    ::testing::Values(
        LookupFileCase{"VersionOne",
                       plist(std::string("<dict><key>metadata</key><dict><key>version</key><integer>1</integer>"
                                         "</dict>") + kNames + "</dict>"),
                       true},
        LookupFileCase{"VersionTwo",
                       plist(std::string("<dict><key>metadata</key><dict><key>version</key><integer>2</integer>"
                                         "</dict>") + kNames + "</dict>"),
                       false},
        LookupFileCase{"NoMetadata", plist(std::string("<dict>") + kNames + "</dict>"), false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kite::test
