#pragma once

#include <array>
#include <string>

namespace kite {
namespace extension {

// The default order of version texts: up to four dot-separated integers ("1.2" is
// 1.2.0.0), with texts that do not start with a number ordered by their bytes.
class VersionText {
public:
    static int compare(const std::string& a, const std::string& b);

private:
    using Parts = std::array<int, 4>;
    // How many parts were read; a part too long for an int saturates instead of wrapping.
    static int readParts(const std::string& text, Parts* parts);
    static bool readNumber(const char** cursor, int* value);
    static bool isBlank(const std::string& text);
};

}  // namespace extension
}  // namespace kite
