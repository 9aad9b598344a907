// Scrambles (or, run again, restores) the trailer of a .basis file with the key the
// runtime uses, so test files look exactly like the ones games ship.
// Usage: kite_basis_scramble <input> <output>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "foundation/image/BasisReader.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <input> <output>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.is_open() || bytes.size() < kite::BasisReader::kTrailerLength) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    kite::BasisReader::unscrambleTrailer(bytes.data(), bytes.size());
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
