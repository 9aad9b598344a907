/*
 * Builds PVR v2, PVR v3, PKM and DDS files in memory. Each builder starts from a zeroed header,
 * writes the fields it needs at fixed offsets and then adds a counting payload. Declared sizes and
 * payload length are not checked against each other, so a test can build a file that contradicts
 * itself.
 */
#include "ContainerFixtures.h"

#include <cstring>

namespace kite {
namespace test {

void ContainerFixtures::appendPayload(Bytes& bytes, size_t count) {
    // The value wraps after 255, so byte 256 of the payload is 0 again.
    for (size_t i = 0; i < count; ++i) bytes.push_back(static_cast<unsigned char>(i));
}

Bytes ContainerFixtures::pvr2(uint32_t pixelType, uint32_t width, uint32_t height, uint32_t declaredData,
                              size_t dataBytes) {
    Bytes bytes(52, 0);
    FixtureImages::putLE32(bytes, 0, 52);
    FixtureImages::putLE32(bytes, 4, height);
    FixtureImages::putLE32(bytes, 8, width);
    FixtureImages::putLE32(bytes, 16, pixelType);
    // The mipmap count at offset 12 stays 0, so a reader has to work out the levels from this data
    // length.
    FixtureImages::putLE32(bytes, 20, declaredData);
    memcpy(bytes.data() + 44, "PVR!", 4);
    FixtureImages::putLE32(bytes, 48, 1);
    appendPayload(bytes, dataBytes);
    return bytes;
}

Bytes ContainerFixtures::pvr3(uint64_t pixelFormat, uint32_t flags, uint32_t width, uint32_t height,
                              uint32_t mipmaps, uint32_t metadataLength, size_t dataBytes) {
    Bytes bytes(52, 0);
    FixtureImages::putLE32(bytes, 0, 0x03525650);
    FixtureImages::putLE32(bytes, 4, flags);
    FixtureImages::putLE64(bytes, 8, pixelFormat);
    FixtureImages::putLE32(bytes, 24, height);
    FixtureImages::putLE32(bytes, 28, width);
    FixtureImages::putLE32(bytes, 32, 1);
    FixtureImages::putLE32(bytes, 36, 1);
    FixtureImages::putLE32(bytes, 40, 1);
    FixtureImages::putLE32(bytes, 44, mipmaps);
    FixtureImages::putLE32(bytes, 48, metadataLength);
    // A length of 4096 or more is declared but not written: 0xFFFFFFF0 would otherwise mean almost
    // 4 GiB of filler.
    FixtureImages::append(bytes, metadataLength < 4096 ? metadataLength : 0, 0xEE);
    appendPayload(bytes, dataBytes);
    return bytes;
}

Bytes ContainerFixtures::pkm(const char* version, uint8_t format, uint16_t width, uint16_t height,
                             size_t dataBytes) {
    Bytes bytes(16, 0);
    memcpy(bytes.data(), "PKM ", 4);
    memcpy(bytes.data() + 4, version, 2);
    bytes[7] = format;
    // The size padded to whole 4 x 4 blocks comes first, 6 x 5 becoming 8 x 8, then the real size.
    FixtureImages::putBE16(bytes, 8, (width + 3u) & ~3u);
    FixtureImages::putBE16(bytes, 10, (height + 3u) & ~3u);
    FixtureImages::putBE16(bytes, 12, width);
    FixtureImages::putBE16(bytes, 14, height);
    appendPayload(bytes, dataBytes);
    return bytes;
}

Bytes ContainerFixtures::dds(const char* fourCC, uint32_t width, uint32_t height, uint32_t mipmaps,
                             size_t dataBytes) {
    // Four magic bytes plus the 124-byte header, whose flag words stay 0.
    Bytes bytes(128, 0);
    memcpy(bytes.data(), "DDS ", 4);
    FixtureImages::putLE32(bytes, 4, 124);
    FixtureImages::putLE32(bytes, 12, height);
    FixtureImages::putLE32(bytes, 16, width);
    FixtureImages::putLE32(bytes, 28, mipmaps);
    memcpy(bytes.data() + 84, fourCC, 4);
    appendPayload(bytes, dataBytes);
    return bytes;
}

}  // namespace test
}  // namespace kite
