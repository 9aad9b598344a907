#pragma once

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

// Test data lives beside the tests; ctest runs them from this folder.
inline std::string fixturePath(const std::string& name) {
    const char* root = std::getenv("KITE_SOURCE_DIR");
    return std::string(root ? root : "../../..") + "/tests/dragonbones/runtime/" + name;
}

inline std::string readFixture(const std::string& name) {
    std::ifstream file(fixturePath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
