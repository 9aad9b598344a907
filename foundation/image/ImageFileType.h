#pragma once

#include <cstdint>

namespace kite {

// The file format recognised from an image's bytes.
enum class ImageFileType : int32_t {
    JPG = 0,
    PNG = 1,
    TIFF = 2,
    WEBP = 3,
    PVR = 4,
    ETC = 5,
    ETC2 = 6,
    S3TC = 7,
    TGA = 8,
    BASIS = 10,
    UNKNOWN = 11,
};

}  // namespace kite
