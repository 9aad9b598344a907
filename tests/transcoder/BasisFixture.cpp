/*
 * Loads texture test files and their expected pixels from the fixtures folder, which is looked up
 * from the working directory.
 */
#include "tests/transcoder/BasisFixture.h"

#include <fstream>
#include <iterator>

#include "foundation/image/BasisReader.h"

namespace kite::basis::testing {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

BasisFixture BasisFixture::load(const std::string& name) {
    BasisFixture fixture;
    fixture.name = name;
    fixture.scrambled = readFile("fixtures/" + name + ".basis");
    // The trailer is restored in place, so this works on a copy and scrambled keeps the bytes as
    // read.
    fixture.restored = fixture.scrambled;
    BasisReader::unscrambleTrailer(fixture.restored.data(), fixture.restored.size());
    return fixture;
}

std::vector<uint8_t> BasisFixture::expectedPixels(const std::string& format) const {
    return readFile("fixtures/" + name + "." + format + ".rgba");
}

}  // namespace kite::basis::testing
