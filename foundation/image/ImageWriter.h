#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kite {

// Encodes 8-bit RGB or RGBA rows as PNG or JPEG and writes the file atomically: the
// encoded bytes go to a temporary file beside the target, which is then renamed over
// it, so a reader never sees half a file.
class ImageWriter {
public:
    // PNG only for a path that ends in ".png", in any letter case; JPEG otherwise.
    static bool wantsPng(const std::string& path);

    // `channels` is 3 (RGB) or 4 (straight, non-premultiplied RGBA); rows are tightly packed.
    static bool encodePng(const unsigned char* pixels, int width, int height, int channels,
                          std::vector<unsigned char>& encoded);
    // `pixels` must be RGB. Quality 1 to 100; at 100 colour keeps full resolution.
    static bool encodeJpeg(const unsigned char* pixels, int width, int height, std::vector<unsigned char>& encoded,
                           int quality = kMaximumJpegQuality);

    static constexpr int kMaximumJpegQuality = 100;
    static bool writeAtomically(const std::string& path, const std::vector<unsigned char>& bytes);
};

}  // namespace kite
