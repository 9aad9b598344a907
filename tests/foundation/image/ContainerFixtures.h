#pragma once

#include <cstdint>
#include <string>

#include "FixtureImages.h"

namespace kite {
namespace test {

// Headers of the GPU texture containers, followed by `dataBytes` bytes of payload
// (filled with a running byte so levels can be told apart).
class ContainerFixtures {
public:
    static Bytes pvr2(uint32_t pixelType, uint32_t width, uint32_t height, uint32_t declaredData, size_t dataBytes);
    static Bytes pvr3(uint64_t pixelFormat, uint32_t flags, uint32_t width, uint32_t height, uint32_t mipmaps,
                      uint32_t metadataLength, size_t dataBytes);
    static Bytes pkm(const char* version, uint8_t format, uint16_t width, uint16_t height, size_t dataBytes);
    static Bytes dds(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipmaps, size_t dataBytes);

private:
    static void appendPayload(Bytes& bytes, size_t count);
};

}  // namespace test
}  // namespace kite
