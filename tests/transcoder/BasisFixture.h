#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kite::basis::testing {

// A .basis test file from fixtures/ (stored scrambled, as games ship them) with the
// reference tool's unpacked pixels of every mipmap level.
struct BasisFixture {
    std::string name;
    std::vector<uint8_t> scrambled;
    std::vector<uint8_t> restored;  // trailer restored, ready for the transcoder

    static BasisFixture load(const std::string& name);
    // RGBA bytes of all levels, largest first; empty when no such file exists.
    std::vector<uint8_t> expectedPixels(const std::string& format) const;
};

std::vector<uint8_t> readFile(const std::string& path);

}  // namespace kite::basis::testing
