#pragma once

#include <cstdint>
#include <string>

namespace kite {

// Turns a CSS colour text, as scripts assign it to a canvas's fillStyle and strokeStyle,
// into byte components and a float alpha. Named colours, #rgb, #rrggbb, rgb(), rgba(),
// hsl() and hsla() are understood; anything else is opaque black.
class ColorStringParser {
public:
    struct Color {
        uint8_t r = 0;
        uint8_t g = 0;
        uint8_t b = 0;
        float a = 1.0f;
    };

    // Never fails: text it cannot read gives opaque black.
    static Color parse(const std::string& text);

    // The number of entries of the named-colour table ("transparent" and the CSS keywords).
    static size_t namedColorCount();

private:
    static std::string normalize(const std::string& text);
    static bool parseNamed(const std::string& text, Color& out);
    static Color parseHex(const std::string& text);
    static Color parseFunctional(const std::string& text);
    static Color parseRgb(const std::string& red, const std::string& green, const std::string& blue);
    static Color parseHsl(const std::string& hue, const std::string& saturation, const std::string& lightness);
    static uint8_t byteComponent(const std::string& text);
    static float fraction(const std::string& text);
    static uint8_t hslChannel(float p, float q, float t);
};

}  // namespace kite
