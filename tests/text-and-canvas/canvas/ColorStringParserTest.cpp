/*
 * Feeds colour strings to ColorStringParser::parse() and compares the channels it returns. One
 * parameterised test serves all the tables, which are grouped by notation: names, hex, rgb, hsl
 * and malformed text. The parser reports no error; a string it rejects comes back as opaque black,
 * so such a row looks the same as one for "black".
 */
#include "text-and-canvas/canvas/ColorStringParser.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kite {
namespace {

// Red, green and blue run from 0 to 255, alpha from 0 to 1.
struct ColorCase {
    const char* text;
    int r, g, b;
    float a;
};

std::ostream& operator<<(std::ostream& os, const ColorCase& c) {
    return os << '"' << c.text << '"';
}

class ColorStringParserCases : public testing::TestWithParam<ColorCase> {};

TEST_P(ColorStringParserCases, GivesTheExpectedColor) {
    const ColorCase& c = GetParam();
    const ColorStringParser::Color color = ColorStringParser::parse(c.text);
    EXPECT_EQ(color.r, c.r);
    EXPECT_EQ(color.g, c.g);
    EXPECT_EQ(color.b, c.b);
    EXPECT_FLOAT_EQ(color.a, c.a);
}

// Case and spaces are ignored, even spaces inside a name, but a tab is not. An unknown name gives
// opaque black.
INSTANTIATE_TEST_SUITE_P(Names, ColorStringParserCases, testing::Values(
    ColorCase{"red", 255, 0, 0, 1.0f},
    ColorCase{"Red", 255, 0, 0, 1.0f},
    ColorCase{"RED", 255, 0, 0, 1.0f},
    ColorCase{"  r e d  ", 255, 0, 0, 1.0f},
    ColorCase{"transparent", 0, 0, 0, 0.0f},
    ColorCase{"aliceblue", 240, 248, 255, 1.0f},
    ColorCase{"yellowgreen", 154, 205, 50, 1.0f},
    ColorCase{"gray", 128, 128, 128, 1.0f},
    ColorCase{"grey", 128, 128, 128, 1.0f},
    ColorCase{"darkslategrey", 47, 79, 79, 1.0f},
    ColorCase{"rebeccapurple", 0, 0, 0, 1.0f},
    ColorCase{"red\t", 0, 0, 0, 1.0f}));

// Three digits are each doubled: "#f80" is ff, 88, 00, or 255, 136, 0. Other lengths than three or
// six are rejected. "#f8z" has an accepted length but reads as 0f8, giving 0, 255, 136.
INSTANTIATE_TEST_SUITE_P(Hex, ColorStringParserCases, testing::Values(
    ColorCase{"#f80", 255, 136, 0, 1.0f},
    ColorCase{"#FF8800", 255, 136, 0, 1.0f},
    ColorCase{"#123456", 0x12, 0x34, 0x56, 1.0f},
    ColorCase{"#000", 0, 0, 0, 1.0f},
    ColorCase{"#fff", 255, 255, 255, 1.0f},
    ColorCase{"#ff88", 0, 0, 0, 1.0f},
    ColorCase{"#", 0, 0, 0, 1.0f},
    ColorCase{"#ff88000", 0, 0, 0, 1.0f},
    ColorCase{"#-fffff", 0, 0, 0, 1.0f},
    ColorCase{"#f8zz", 0, 0, 0, 1.0f},
    // Only the digits that parse count, as the value "f8" in the low bits.
    ColorCase{"#f8z", 0, 255, 136, 1.0f}));

// Channels are clamped, and plain numbers lose their fraction, so 12.9 gives 12, while 50% of 255
// is 127.5 and rounds to 128. An unreadable channel counts as 0, but a wrong number of arguments
// rejects the whole string.
INSTANTIATE_TEST_SUITE_P(Rgb, ColorStringParserCases, testing::Values(
    ColorCase{"rgb(300, -5, 12.9)", 255, 0, 12, 1.0f},
    ColorCase{"rgb(100%, 50%, 0%)", 255, 128, 0, 1.0f},
    ColorCase{"rgb(1,2,3,)", 1, 2, 3, 1.0f},
    ColorCase{"rgb(x,2,3)", 0, 2, 3, 1.0f},
    ColorCase{"RGB( 10 , 20 , 30 ) ", 10, 20, 30, 1.0f},
    ColorCase{"rgba(0,0,0,0.5)", 0, 0, 0, 0.5f},
    ColorCase{"rgba(0,0,0,50%)", 0, 0, 0, 0.5f},
    ColorCase{"rgba(0,0,0,2)", 0, 0, 0, 1.0f},
    ColorCase{"rgba(0,0,0,-1)", 0, 0, 0, 0.0f},
    ColorCase{"rgba(0,0,0,nan)", 0, 0, 0, 0.0f},
    ColorCase{"rgba(10,20,30)", 0, 0, 0, 1.0f},
    ColorCase{"rgb(10,20,30,0.5)", 0, 0, 0, 1.0f},
    ColorCase{"rgb(1e40%,0,0)", 255, 0, 0, 1.0f}));

// Hues wrap, so -240 equals 120. Here fractions are cut: a blue of 127.5 gives 127, not 128. The
// huge hues come with zero saturation, so the result does not depend on where they wrap to.
INSTANTIATE_TEST_SUITE_P(Hsl, ColorStringParserCases, testing::Values(
    ColorCase{"hsl(120, 100%, 50%)", 0, 255, 0, 1.0f},
    ColorCase{"hsl(-240, 100%, 50%)", 0, 255, 0, 1.0f},
    ColorCase{"hsl(0, 0%, 100%)", 255, 255, 255, 1.0f},
    ColorCase{"hsl(0, 100%, 50%)", 255, 0, 0, 1.0f},
    ColorCase{"hsl(240, 100%, 25%)", 0, 0, 127, 1.0f},
    ColorCase{"hsla(120, 100%, 50%, 0.25)", 0, 255, 0, 0.25f},
    ColorCase{"hsla(120, 100%, 50%)", 0, 0, 0, 1.0f},
    // Hues too large to step through a turn at a time still finish.
    ColorCase{"hsl(1e30, 0%, 100%)", 255, 255, 255, 1.0f},
    ColorCase{"hsl(inf, 0%, 100%)", 255, 255, 255, 1.0f},
    ColorCase{"hsl(-1e30, 0%, 0%)", 0, 0, 0, 1.0f}));

INSTANTIATE_TEST_SUITE_P(BadInput, ColorStringParserCases, testing::Values(
    ColorCase{"", 0, 0, 0, 1.0f},
    ColorCase{"rgb(1,2,3)x", 0, 0, 0, 1.0f},
    ColorCase{"rgb(1,2,3", 0, 0, 0, 1.0f},
    ColorCase{"rgb1,2,3)", 0, 0, 0, 1.0f},
    ColorCase{"cmyk(1,2,3)", 0, 0, 0, 1.0f},
    ColorCase{"()", 0, 0, 0, 1.0f},
    ColorCase{")", 0, 0, 0, 1.0f},
    ColorCase{"not a colour", 0, 0, 0, 1.0f}));

TEST(ColorStringParser, HasTransparentAndTheCssKeywords) {
    // That is "transparent" and 147 keywords, with both spellings of the greys counted.
    // "rebeccapurple" is not among them, as the names table shows.
    EXPECT_EQ(ColorStringParser::namedColorCount(), 148u);
}

}  // namespace
}  // namespace kite
