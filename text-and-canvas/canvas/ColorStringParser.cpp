/*
 * Reads a colour text in stages: the text is normalized, looked up among the names, and otherwise
 * read as hex digits or as a function call with arguments. The helpers for hex and functions
 * expect normalized text, since they neither skip spaces nor fold case themselves. Nothing is kept
 * between calls, and a form that is rejected as a whole ends in opaque black, while a single
 * unreadable number inside a valid call just counts as 0.
 */
#include "text-and-canvas/canvas/ColorStringParser.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace kite {

namespace {

// Alpha needs its own field because "transparent" and "black" have the same bytes and differ only
// there.
struct NamedColor {
    const char* name;
    uint8_t rgba[4];  // the fourth byte is always 0; alpha lives in its own field
    float alpha;
};

// "transparent" first, then the extended colour keywords of CSS Color Level 3 in
// alphabetical order; the first equal name wins.
constexpr NamedColor kNamedColors[] = {
    {"transparent", {0, 0, 0, 0}, 0.0f},
    {"aliceblue", {240, 248, 255, 0}, 1.0f},
    {"antiquewhite", {250, 235, 215, 0}, 1.0f},
    {"aqua", {0, 255, 255, 0}, 1.0f},
    {"aquamarine", {127, 255, 212, 0}, 1.0f},
    {"azure", {240, 255, 255, 0}, 1.0f},
    {"beige", {245, 245, 220, 0}, 1.0f},
    {"bisque", {255, 228, 196, 0}, 1.0f},
    {"black", {0, 0, 0, 0}, 1.0f},
    {"blanchedalmond", {255, 235, 205, 0}, 1.0f},
    {"blue", {0, 0, 255, 0}, 1.0f},
    {"blueviolet", {138, 43, 226, 0}, 1.0f},
    {"brown", {165, 42, 42, 0}, 1.0f},
    {"burlywood", {222, 184, 135, 0}, 1.0f},
    {"cadetblue", {95, 158, 160, 0}, 1.0f},
    {"chartreuse", {127, 255, 0, 0}, 1.0f},
    {"chocolate", {210, 105, 30, 0}, 1.0f},
    {"coral", {255, 127, 80, 0}, 1.0f},
    {"cornflowerblue", {100, 149, 237, 0}, 1.0f},
    {"cornsilk", {255, 248, 220, 0}, 1.0f},
    {"crimson", {220, 20, 60, 0}, 1.0f},
    {"cyan", {0, 255, 255, 0}, 1.0f},
    {"darkblue", {0, 0, 139, 0}, 1.0f},
    {"darkcyan", {0, 139, 139, 0}, 1.0f},
    {"darkgoldenrod", {184, 134, 11, 0}, 1.0f},
    {"darkgray", {169, 169, 169, 0}, 1.0f},
    {"darkgreen", {0, 100, 0, 0}, 1.0f},
    {"darkgrey", {169, 169, 169, 0}, 1.0f},
    {"darkkhaki", {189, 183, 107, 0}, 1.0f},
    {"darkmagenta", {139, 0, 139, 0}, 1.0f},
    {"darkolivegreen", {85, 107, 47, 0}, 1.0f},
    {"darkorange", {255, 140, 0, 0}, 1.0f},
    {"darkorchid", {153, 50, 204, 0}, 1.0f},
    {"darkred", {139, 0, 0, 0}, 1.0f},
    {"darksalmon", {233, 150, 122, 0}, 1.0f},
    {"darkseagreen", {143, 188, 143, 0}, 1.0f},
    {"darkslateblue", {72, 61, 139, 0}, 1.0f},
    {"darkslategray", {47, 79, 79, 0}, 1.0f},
    {"darkslategrey", {47, 79, 79, 0}, 1.0f},
    {"darkturquoise", {0, 206, 209, 0}, 1.0f},
    {"darkviolet", {148, 0, 211, 0}, 1.0f},
    {"deeppink", {255, 20, 147, 0}, 1.0f},
    {"deepskyblue", {0, 191, 255, 0}, 1.0f},
    {"dimgray", {105, 105, 105, 0}, 1.0f},
    {"dimgrey", {105, 105, 105, 0}, 1.0f},
    {"dodgerblue", {30, 144, 255, 0}, 1.0f},
    {"firebrick", {178, 34, 34, 0}, 1.0f},
    {"floralwhite", {255, 250, 240, 0}, 1.0f},
    {"forestgreen", {34, 139, 34, 0}, 1.0f},
    {"fuchsia", {255, 0, 255, 0}, 1.0f},
    {"gainsboro", {220, 220, 220, 0}, 1.0f},
    {"ghostwhite", {248, 248, 255, 0}, 1.0f},
    {"gold", {255, 215, 0, 0}, 1.0f},
    {"goldenrod", {218, 165, 32, 0}, 1.0f},
    {"gray", {128, 128, 128, 0}, 1.0f},
    {"green", {0, 128, 0, 0}, 1.0f},
    {"greenyellow", {173, 255, 47, 0}, 1.0f},
    {"grey", {128, 128, 128, 0}, 1.0f},
    {"honeydew", {240, 255, 240, 0}, 1.0f},
    {"hotpink", {255, 105, 180, 0}, 1.0f},
    {"indianred", {205, 92, 92, 0}, 1.0f},
    {"indigo", {75, 0, 130, 0}, 1.0f},
    {"ivory", {255, 255, 240, 0}, 1.0f},
    {"khaki", {240, 230, 140, 0}, 1.0f},
    {"lavender", {230, 230, 250, 0}, 1.0f},
    {"lavenderblush", {255, 240, 245, 0}, 1.0f},
    {"lawngreen", {124, 252, 0, 0}, 1.0f},
    {"lemonchiffon", {255, 250, 205, 0}, 1.0f},
    {"lightblue", {173, 216, 230, 0}, 1.0f},
    {"lightcoral", {240, 128, 128, 0}, 1.0f},
    {"lightcyan", {224, 255, 255, 0}, 1.0f},
    {"lightgoldenrodyellow", {250, 250, 210, 0}, 1.0f},
    {"lightgray", {211, 211, 211, 0}, 1.0f},
    {"lightgreen", {144, 238, 144, 0}, 1.0f},
    {"lightgrey", {211, 211, 211, 0}, 1.0f},
    {"lightpink", {255, 182, 193, 0}, 1.0f},
    {"lightsalmon", {255, 160, 122, 0}, 1.0f},
    {"lightseagreen", {32, 178, 170, 0}, 1.0f},
    {"lightskyblue", {135, 206, 250, 0}, 1.0f},
    {"lightslategray", {119, 136, 153, 0}, 1.0f},
    {"lightslategrey", {119, 136, 153, 0}, 1.0f},
    {"lightsteelblue", {176, 196, 222, 0}, 1.0f},
    {"lightyellow", {255, 255, 224, 0}, 1.0f},
    {"lime", {0, 255, 0, 0}, 1.0f},
    {"limegreen", {50, 205, 50, 0}, 1.0f},
    {"linen", {250, 240, 230, 0}, 1.0f},
    {"magenta", {255, 0, 255, 0}, 1.0f},
    {"maroon", {128, 0, 0, 0}, 1.0f},
    {"mediumaquamarine", {102, 205, 170, 0}, 1.0f},
    {"mediumblue", {0, 0, 205, 0}, 1.0f},
    {"mediumorchid", {186, 85, 211, 0}, 1.0f},
    {"mediumpurple", {147, 112, 219, 0}, 1.0f},
    {"mediumseagreen", {60, 179, 113, 0}, 1.0f},
    {"mediumslateblue", {123, 104, 238, 0}, 1.0f},
    {"mediumspringgreen", {0, 250, 154, 0}, 1.0f},
    {"mediumturquoise", {72, 209, 204, 0}, 1.0f},
    {"mediumvioletred", {199, 21, 133, 0}, 1.0f},
    {"midnightblue", {25, 25, 112, 0}, 1.0f},
    {"mintcream", {245, 255, 250, 0}, 1.0f},
    {"mistyrose", {255, 228, 225, 0}, 1.0f},
    {"moccasin", {255, 228, 181, 0}, 1.0f},
    {"navajowhite", {255, 222, 173, 0}, 1.0f},
    {"navy", {0, 0, 128, 0}, 1.0f},
    {"oldlace", {253, 245, 230, 0}, 1.0f},
    {"olive", {128, 128, 0, 0}, 1.0f},
    {"olivedrab", {107, 142, 35, 0}, 1.0f},
    {"orange", {255, 165, 0, 0}, 1.0f},
    {"orangered", {255, 69, 0, 0}, 1.0f},
    {"orchid", {218, 112, 214, 0}, 1.0f},
    {"palegoldenrod", {238, 232, 170, 0}, 1.0f},
    {"palegreen", {152, 251, 152, 0}, 1.0f},
    {"paleturquoise", {175, 238, 238, 0}, 1.0f},
    {"palevioletred", {219, 112, 147, 0}, 1.0f},
    {"papayawhip", {255, 239, 213, 0}, 1.0f},
    {"peachpuff", {255, 218, 185, 0}, 1.0f},
    {"peru", {205, 133, 63, 0}, 1.0f},
    {"pink", {255, 192, 203, 0}, 1.0f},
    {"plum", {221, 160, 221, 0}, 1.0f},
    {"powderblue", {176, 224, 230, 0}, 1.0f},
    {"purple", {128, 0, 128, 0}, 1.0f},
    {"red", {255, 0, 0, 0}, 1.0f},
    {"rosybrown", {188, 143, 143, 0}, 1.0f},
    {"royalblue", {65, 105, 225, 0}, 1.0f},
    {"saddlebrown", {139, 69, 19, 0}, 1.0f},
    {"salmon", {250, 128, 114, 0}, 1.0f},
    {"sandybrown", {244, 164, 96, 0}, 1.0f},
    {"seagreen", {46, 139, 87, 0}, 1.0f},
    {"seashell", {255, 245, 238, 0}, 1.0f},
    {"sienna", {160, 82, 45, 0}, 1.0f},
    {"silver", {192, 192, 192, 0}, 1.0f},
    {"skyblue", {135, 206, 235, 0}, 1.0f},
    {"slateblue", {106, 90, 205, 0}, 1.0f},
    {"slategray", {112, 128, 144, 0}, 1.0f},
    {"slategrey", {112, 128, 144, 0}, 1.0f},
    {"snow", {255, 250, 250, 0}, 1.0f},
    {"springgreen", {0, 255, 127, 0}, 1.0f},
    {"steelblue", {70, 130, 180, 0}, 1.0f},
    {"tan", {210, 180, 140, 0}, 1.0f},
    {"teal", {0, 128, 128, 0}, 1.0f},
    {"thistle", {216, 191, 216, 0}, 1.0f},
    {"tomato", {255, 99, 71, 0}, 1.0f},
    {"turquoise", {64, 224, 208, 0}, 1.0f},
    {"violet", {238, 130, 238, 0}, 1.0f},
    {"wheat", {245, 222, 179, 0}, 1.0f},
    {"white", {255, 255, 255, 0}, 1.0f},
    {"whitesmoke", {245, 245, 245, 0}, 1.0f},
    {"yellow", {255, 255, 0, 0}, 1.0f},
    {"yellowgreen", {154, 205, 50, 0}, 1.0f},
};

// A third of a turn is 120 degrees, the spacing between the red, green and blue channels on the
// hue circle.
constexpr float kOneThird = 0.33333334f;
constexpr float kTwoThirds = 0.6666667f;

// The default member values of Color supply this result: r, g and b 0, alpha 1.
const ColorStringParser::Color kOpaqueBlack{};

// Looks only at the last character, which works because normalize has already removed trailing
// spaces.
bool endsWithPercent(const std::string& text) {
    return !text.empty() && text.back() == '%';
}

// NaN compares false both ways, so it is pinned to the low end instead of slipping through.
float clampFloat(float value, float low, float high) {
    if (!(value > low)) {
        return low;
    }
    return value < high ? value : high;
}

// Clamping happens while the value is still a long, before the narrowing cast could wrap it: 300
// gives 255 rather than 44, and -5 gives 0.
uint8_t clampToByte(long value) {
    return static_cast<uint8_t>(std::min<long>(255, std::max<long>(0, value)));
}

// Splits at every ","; like reading lines, a final empty argument (a trailing comma) is dropped.
std::vector<std::string> splitArguments(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    // An empty argument in the middle is kept, so "1,,3" gives three parts, the second empty.
    // Empty input gives no parts at all.
    while (start < text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) {
            comma = text.size();
        }
        parts.push_back(text.substr(start, comma - start));
        // When no comma was left, this moves start past the end and finishes the loop.
        start = comma + 1;
    }
    return parts;
}

// Brings a hue (in turns) into 0..1 the way repeatedly adding or subtracting whole turns
// would, in one step, so that huge or infinite hues cannot keep a loop spinning.
float wrapHue(float hue) {
    // Infinity minus infinity would be NaN, so non-finite hues become 0 before any arithmetic.
    if (!std::isfinite(hue)) {
        return 0.0f;
    }
    // A hue of -0.25 gets ceil(0.25) = 1 added and becomes 0.75; -1 becomes 0.
    if (hue < 0.0f) {
        hue += std::ceil(-hue);
    }
    // A hue of 2.5 loses ceil(1.5) = 2 and becomes 0.5. Exactly 1 stays 1, and 2 also ends at 1,
    // which hslChannel treats as the same colour as 0.
    if (hue > 1.0f) {
        hue -= std::ceil(hue - 1.0f);
    }
    return hue;
}

}  // namespace

// Counts table rows, so alternative spellings such as "gray" and "grey" count separately.
size_t ColorStringParser::namedColorCount() {
    return sizeof(kNamedColors) / sizeof(kNamedColors[0]);
}

ColorStringParser::Color ColorStringParser::parse(const std::string& text) {
    const std::string normalized = normalize(text);
    Color named;
    // Names can safely be tried first, as no name in the table contains '#' or a parenthesis.
    if (parseNamed(normalized, named)) {
        return named;
    }
    if (!normalized.empty() && normalized[0] == '#') {
        return parseHex(normalized);
    }
    // Empty text and unknown words also arrive here and turn black for lack of parentheses.
    return parseFunctional(normalized);
}

std::string ColorStringParser::normalize(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Spaces are dropped everywhere, not just at the ends: "Dark Blue" matches "darkblue", and
        // "RGB( 1, 2, 3 )" becomes "rgb(1,2,3)". Other whitespace is kept.
        if (c != ' ') {
            // The cast to unsigned char is required because tolower is undefined for negative
            // values other than EOF, which bytes above 127 can be where char is signed.
            out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return out;
}

// Compares whole strings in table order and leaves out untouched when nothing matches.
bool ColorStringParser::parseNamed(const std::string& text, Color& out) {
    for (const NamedColor& entry : kNamedColors) {
        if (text == entry.name) {
            out = Color{entry.rgba[0], entry.rgba[1], entry.rgba[2], entry.alpha};
            return true;
        }
    }
    return false;
}

ColorStringParser::Color ColorStringParser::parseHex(const std::string& text) {
    // The lengths include the '#', so only three or six characters may follow it.
    if (text.size() != 4 && text.size() != 7) {
        return kOpaqueBlack;
    }
    const long v = std::strtol(text.c_str() + 1, nullptr, 16);
    if (text.size() == 4) {
        if (v > 0xFFF) {
            return kOpaqueBlack;
        }
        // Each digit is doubled to fill a byte. For "#f80", red is 0xF0 | 0xF = 255, green is 0x8
        // | 0x80 = 136, and blue is 0 * 17 = 0; multiplying by 17 repeats a hex digit just as the
        // shifts do.
        return Color{static_cast<uint8_t>(((v & 0xF00) >> 4) | ((v >> 8) & 0xF)),
                     static_cast<uint8_t>(((v >> 4) & 0xF) | (v & 0xF0)),
                     static_cast<uint8_t>((v & 0xF) * 17), 1.0f};
    }
    // strtol accepts a sign as one of the six characters, so "#-00001" reads as -1 and is turned
    // away here.
    if (v < 0 || v > 0xFFFFFF) {
        return kOpaqueBlack;
    }
    // Two digits per channel, red highest: "#ff8000" gives 255, 128, 0.
    return Color{static_cast<uint8_t>((v >> 16) & 0xFF), static_cast<uint8_t>((v >> 8) & 0xFF),
                 static_cast<uint8_t>(v & 0xFF), 1.0f};
}

ColorStringParser::Color ColorStringParser::parseFunctional(const std::string& text) {
    const size_t open = text.find('(');
    const size_t close = text.find(')');
    // close is the first ')', so requiring it to be the last character also rejects a second one.
    // It also guarantees that '(' comes before it, which keeps the length passed to substr below
    // from wrapping.
    if (open == std::string::npos || close == std::string::npos || close != text.size() - 1) {
        return kOpaqueBlack;
    }
    const std::string name = text.substr(0, open);
    const std::vector<std::string> args = splitArguments(text.substr(open + 1, close - open - 1));
    const bool withAlpha = name == "rgba" || name == "hsla";
    const bool rgbFamily = name == "rgb" || name == "rgba";
    const bool hslFamily = name == "hsl" || name == "hsla";
    // The count must fit the name exactly: "rgb(1,2,3,0.5)" and "rgba(1,2,3)" are both black.
    if ((!rgbFamily && !hslFamily) || args.size() != (withAlpha ? 4u : 3u)) {
        return kOpaqueBlack;
    }
    Color color = rgbFamily ? parseRgb(args[0], args[1], args[2]) : parseHsl(args[0], args[1], args[2]);
    // Both colour helpers return alpha 1, and the fourth argument replaces it here. It may be a
    // number or a percentage: "0.5" and "50%" mean the same.
    color.a = withAlpha ? std::min(fraction(args[3]), 1.0f) : 1.0f;
    return color;
}

ColorStringParser::Color ColorStringParser::parseRgb(const std::string& red, const std::string& green,
                                                     const std::string& blue) {
    // Each component picks its own notation, so "rgb(100%,0,128)" is accepted and gives 255, 0,
    // 128.
    return Color{byteComponent(red), byteComponent(green), byteComponent(blue), 1.0f};
}

ColorStringParser::Color ColorStringParser::parseHsl(const std::string& hue, const std::string& saturation,
                                                     const std::string& lightness) {
    // Degrees become turns: 480 / 360 is about 1.333, which wraps to about 0.333, the same hue as
    // 120 degrees.
    const float h = wrapHue(std::strtof(hue.c_str(), nullptr) / 360.0f);
    const float s = fraction(saturation);
    const float l = fraction(lightness);
    // q is the strongest channel level and p the weakest, with the lightness halfway between them.
    // Saturation 0.5 and lightness 0.25 give q = 0.375 and p = 0.125; saturation 0 makes both
    // equal the lightness, which is a grey.
    const float q = l <= 0.5f ? l * (1.0f + s) : l + s - l * s;
    const float p = 2.0f * l - q;
    // Red looks a third of a turn ahead of the hue and blue a third behind. For "hsl(0,100%,50%)",
    // p is 0 and q is 1, red reads q, green and blue read p, and the result is 255, 0, 0.
    return Color{hslChannel(p, q, h + kOneThird), hslChannel(p, q, h), hslChannel(p, q, h - kOneThird), 1.0f};
}

uint8_t ColorStringParser::byteComponent(const std::string& text) {
    if (endsWithPercent(text)) {
        const float scaled = clampFloat(std::strtof(text.c_str(), nullptr) / 100.0f * 255.0f, 0.0f, 255.0f);
        // Percentages are rounded: "50%" scales to 127.5 and becomes 128.
        return static_cast<uint8_t>(std::round(scaled));
    }
    // Without a percent sign only the leading integer counts, so "12.7" gives 12 and text with no
    // digits gives 0.
    return clampToByte(std::strtol(text.c_str(), nullptr, 10));
}

float ColorStringParser::fraction(const std::string& text) {
    float value = std::strtof(text.c_str(), nullptr);
    // Only a percent sign divides by 100; a bare "50" is taken as 50 and clamped to 1.
    if (endsWithPercent(text)) {
        value /= 100.0f;
    }
    return clampFloat(value, 0.0f, 1.0f);
}

uint8_t ColorStringParser::hslChannel(float p, float q, float t) {
    // One correction is enough, because the hue is within 0..1 and shifted by at most a third of a
    // turn.
    if (t < 0.0f) {
        t += 1.0f;
    } else if (t > 1.0f) {
        t -= 1.0f;
    }
    float x = p;
    // Over one turn the level climbs from p to q in the first sixth, holds q up to a half, falls
    // back to p by two thirds and stays there. With p = 0 and q = 1, t = 1/12 gives 0.5. The
    // branches rely on being tested in this order, as each checks only its upper end.
    if (6.0f * t < 1.0f) {
        x = p + (q - p) * 6.0f * t;
    } else if (2.0f * t < 1.0f) {
        x = q;
    } else if (3.0f * t < 2.0f) {
        x = p + (q - p) * (kTwoThirds - t) * 6.0f;
    }
    // The fraction is cut off, not rounded as for percentages: "hsl(0,0%,50%)" gives 127 per
    // channel, where "rgb(50%,50%,50%)" gives 128. Clamping first keeps small float errors from
    // leaving the byte range, where the cast would be undefined.
    return static_cast<uint8_t>(clampFloat(x * 255.0f, 0.0f, 255.0f));
}

}  // namespace kite
