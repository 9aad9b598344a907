#pragma once

#include <cstddef>
#include <string>

namespace kite {

// Reads the family, size and weight out of a canvas font text such as "bold 24px Arial".
// The first place in the text that reads [bold] spaces digits[.digits] "px" spaces and a
// family counts; the family is a run of word characters and hyphens, or a double-quoted
// run of word characters, spaces and hyphens that ends the text (kept with its quotes).
// The text belongs to script, so it is read by hand in one pass: a backtracking regular
// expression recurses once per character and a long text overflows the stack.
class CanvasFontShorthand {
public:
    struct Font {
        std::string family = "Arial";
        std::string size = "30";
        bool bold = false;
    };

    // The defaults (Arial, 30, not bold) when nothing in the text reads as a font.
    static Font parse(const std::string& text);

private:
    // The family after the size's "px", which ends at `at`; false when none follows.
    static bool readFamily(const std::string& text, size_t at, std::string& family);
    // Where the digits[.digits]px that starts at `at` ends, or npos.
    static size_t sizeEnd(const std::string& text, size_t at);
};

}  // namespace kite
