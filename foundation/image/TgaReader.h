#pragma once

#include <cstddef>
#include <cstdint>

#include "foundation/image/ImageContent.h"

namespace kite {

// Reader of uncompressed and run-length TGA images (true-colour and grey). TGA has no
// signature, so it is the reader of last resort for unrecognised bytes. Rows come out
// top row first, as every other format gives them, whichever order the file stores.
class TgaReader {
public:
    static constexpr size_t kHeaderSize = 18;

    enum class Status {
        OK = 0,
        DATA_TOO_SHORT = 2,
        COLOR_MAPPED = 3,
        BAD_HEADER = 4,
        UNSUPPORTED_TYPE = 5,
    };

    static bool decode(const unsigned char* bytes, size_t length, ImageContent& out);
    // The reader's own verdict, for callers that want to know why a file failed.
    static Status read(const unsigned char* bytes, size_t length, ImageContent& out);

private:
    struct Header {
        uint8_t type;
        int32_t width;
        int32_t height;
        int32_t bytesPerPixel;
        bool topRowFirst;
        // Descriptor bits 0-3: how many bits of each pixel are alpha.
        uint8_t alphaBits;
        size_t dataOffset;
    };

    static ImagePixelFormat formatOf(const Header& header);
    static Status readRaw(const Header& header, const unsigned char* bytes, size_t length, ImageContent& out);
    static Status readRunLength(const Header& header, const unsigned char* bytes, size_t length, ImageContent& out);
    static void storePixel(const Header& header, const unsigned char* source, unsigned char* target);
    static void flipRows(ImageContent& out, int32_t bytesPerPixel);
};

}  // namespace kite
