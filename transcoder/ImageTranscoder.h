#pragma once

#include <cstddef>

#include "foundation/image/ImageContent.h"

namespace kite::basis {

// The step of image decoding that turns a Basis Universal file (its trailer already
// restored) into the best texture format the device samples, chosen by the image
// reader from `kite::Configuration`. Image 0, level 0 only, as images carry no
// further levels of this kind.
class ImageTranscoder {
public:
    // Installs transcode() behind kite::BasisReader; call once at start-up, before any
    // image is decoded.
    static void install();
    static bool transcode(const unsigned char* bytes, size_t length, ImageContent& out);
};

}  // namespace kite::basis
