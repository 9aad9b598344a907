#pragma once

#include <string>

namespace kite {

// The file path of a font source text as script hands it to jsb.loadFont: the
// single-quoted path of the first url( '...' ) form, spaces around it skipped, where the
// path stays on one line. The text belongs to script, so it is read by hand in time
// proportional to its length: a backtracking regular expression recurses once per
// character and a long text overflows the stack.
class FontSourceUrl {
public:
    // Empty when the text holds no such form.
    static std::string path(const std::string& source);
};

}  // namespace kite
