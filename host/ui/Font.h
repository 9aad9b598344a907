#pragma once

#include <string>

namespace kite {
namespace host {

// A font as the views ask for it: the system font (the sans-serif of the bundled fonts)
// unless a family is named.
struct Font {
    double pointSize = 17.0;
    bool bold = false;
    std::string family;

    static Font systemFont(double size) { return Font{size, false, {}}; }
    static Font boldSystemFont(double size) { return Font{size, true, {}}; }
    bool operator==(const Font& other) const {
        return pointSize == other.pointSize && bold == other.bold && family == other.family;
    }
};

enum class TextAlignment { Left = 0, Center = 1, Right = 2 };

}  // namespace host
}  // namespace kite
