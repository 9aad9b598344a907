#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kite {
namespace host {

// The platform's message digests.
class Digest {
public:
    using Md5 = std::array<uint8_t, 16>;

    static Md5 md5(const void* bytes, size_t length);
    static Md5 md5(const std::string& bytes) { return md5(bytes.data(), bytes.size()); }
};

}  // namespace host
}  // namespace kite
