#pragma once

#include <cstddef>

#include "foundation/image/ImageFileType.h"

namespace kite {

// Recognises an image format from its leading bytes; the first signature that matches
// wins. TGA has no signature, so it is reported as UNKNOWN and tried last.
class ImageFormatDetector {
public:
    static ImageFileType detect(const unsigned char* bytes, size_t length);

private:
    static bool isPng(const unsigned char* bytes, size_t length);
    static bool isJpeg(const unsigned char* bytes, size_t length);
    static bool isTiff(const unsigned char* bytes, size_t length);
    static bool isWebp(const unsigned char* bytes, size_t length);
    static bool isPvr(const unsigned char* bytes, size_t length);
    static bool isDds(const unsigned char* bytes, size_t length);
};

}  // namespace kite
