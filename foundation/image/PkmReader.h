#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/image/ImageContent.h"

namespace kite {

// Reader of PKM files: one level of ETC1 (version "10") or ETC2 (version "20") blocks
// behind a 16-byte big-endian header.
class PkmReader {
public:
    static constexpr size_t kHeaderSize = 16;

    static bool isEtc1(const unsigned char* bytes, size_t length);
    static bool isEtc2(const unsigned char* bytes, size_t length);
    static int32_t width(const unsigned char* bytes, size_t length);
    static int32_t height(const unsigned char* bytes, size_t length);
    // The ETC2 format: 1 for RGB, 3 for RGBA with EAC alpha.
    static int32_t etc2Format(const unsigned char* bytes, size_t length);

    // ETC1 files are recognised but not decoded: the size is stored and the answer is
    // false, since the target GPUs cannot sample ETC1.
    static bool decodeEtc1(const unsigned char* bytes, size_t length, ImageContent& out);
    static bool decodeEtc2(const unsigned char* bytes, size_t length, ImageContent& out);

private:
    static bool hasValidHeader(const unsigned char* bytes, size_t length, const char* version);
};

}  // namespace kite
