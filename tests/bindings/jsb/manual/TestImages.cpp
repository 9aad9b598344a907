/*
 * Builds small image files in memory as byte strings for tests to decode. PNG and JPEG go through
 * real encoders and give an empty string on failure, while the PVR header is written word by word.
 * The pixel buffer's length is not checked against the size, so the caller must pass enough bytes.
 * base64 turns such bytes into text that can stand in a script.
 */
#include "TestImages.h"

#include <png.h>

#include "foundation/image/ImageWriter.h"

namespace kite {
namespace testing {

namespace {

// Any count other than 1, 2 or 3 is treated as RGBA.
png_uint_32 pngFormatOf(int channels) {
    switch (channels) {
        case 1: return PNG_FORMAT_GRAY;
        case 2: return PNG_FORMAT_GA;
        case 3: return PNG_FORMAT_RGB;
        default: return PNG_FORMAT_RGBA;
    }
}

// Writes the lowest byte first whatever the host's byte order: 0x03525650 becomes 50 56 52 03.
void appendLe32(std::string& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string TestImages::png(int width, int height, int channels, const std::vector<uint8_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = pngFormatOf(channels);
    png_alloc_size_t size = 0;
    // With no buffer, libpng only reports the size needed; the second call writes the data. The
    // row stride of 0 means tightly packed rows.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
    std::string encoded(size, '\0');
    if (!png_image_write_to_memory(&image, &encoded[0], &size, 0, pixels.data(), 0, nullptr)) return {};
    encoded.resize(size);
    return encoded;
}

std::string TestImages::jpeg(int width, int height, const std::vector<uint8_t>& rgb) {
    std::vector<unsigned char> encoded;
    if (!ImageWriter::encodeJpeg(rgb.data(), width, height, encoded)) return {};
    return std::string(encoded.begin(), encoded.end());
}

std::string TestImages::pvr3(uint64_t pixelFormat, int width, int height, const std::vector<uint8_t>& pixels,
                             uint32_t flags) {
    // Thirteen 32-bit words make a 52-byte header. The 64-bit format goes in low half first, and
    // height comes before width. With no metadata, the pixels follow at once.
    std::string file;
    appendLe32(file, 0x03525650);  // version word
    appendLe32(file, flags);
    appendLe32(file, static_cast<uint32_t>(pixelFormat));
    appendLe32(file, static_cast<uint32_t>(pixelFormat >> 32));
    appendLe32(file, 0);  // colour space
    appendLe32(file, 0);  // channel type
    appendLe32(file, static_cast<uint32_t>(height));
    appendLe32(file, static_cast<uint32_t>(width));
    appendLe32(file, 1);  // depth
    appendLe32(file, 1);  // surfaces
    appendLe32(file, 1);  // faces
    appendLe32(file, 1);  // mipmap levels
    appendLe32(file, 0);  // metadata bytes
    file.append(pixels.begin(), pixels.end());
    return file;
}

std::string TestImages::base64(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    size_t i = 0;
    // Written as i + 2 because size() - 2 would wrap around for inputs under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t group = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) text.push_back(kAlphabet[(group >> shift) & 0x3F]);
    }
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        // One or two bytes are left and are padded to four characters: "M" (0x4D) gives indices 19
        // and 16, so "TQ==", and "Ma" gives "TWE=".
        uint32_t group = uint8_t(bytes[i]) << 16;
        if (rest == 2) group |= uint8_t(bytes[i + 1]) << 8;
        text.push_back(kAlphabet[(group >> 18) & 0x3F]);
        text.push_back(kAlphabet[(group >> 12) & 0x3F]);
        text.push_back(rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=');
        text.push_back('=');
    }
    return text;
}

}  // namespace testing
}  // namespace kite
