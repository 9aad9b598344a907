#pragma once

#include <cstdint>
#include <memory>

namespace kite {
class Image;
}

// The facts of a decoded image that travel from the decoding worker to the main thread,
// where a texture is made of them. Uncompressed pixels always arrive as RGBA8888 or in a
// 16-bit RGBA layout GL takes as it is; anything else was converted on the worker.
struct ImageInfo {
    // Null when the pixels cannot become a texture: the render format has no GL row,
    // there is no conversion to RGBA for it, or the pixels are fewer than the size needs.
    static std::unique_ptr<ImageInfo> fromImage(const kite::Image& image);

    ImageInfo() = default;
    ~ImageInfo();
    ImageInfo(const ImageInfo&) = delete;
    ImageInfo& operator=(const ImageInfo&) = delete;

    uint32_t length = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // Owned (array new) when freeData is set; otherwise inside the image's own buffer,
    // so the image must outlive the texture upload.
    unsigned char* data = nullptr;
    uint32_t glFormat = 0;
    uint32_t glInternalFormat = 0;
    uint32_t glType = 0;
    uint8_t bpp = 0;
    uint8_t numberOfMipmaps = 0;
    bool hasAlpha = false;
    bool isPremultipliedAlpha = false;
    bool compressed = false;
    bool freeData = false;

private:
    bool convertToRgba();
};
