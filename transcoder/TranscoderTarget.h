#pragma once

#include <cstdint>

namespace kite::basis {

// The formats a level can be transcoded into.
enum class TranscoderTarget {
    Etc1Rgb,
    Etc2Rgba,
    Bc1Rgb,
    Bc3Rgba,
    Bc7Rgba,
    Astc4x4Rgba,
    // PVRTC1 at 4 bits per pixel; both sides must be powers of two.
    Pvrtc1Rgb,
    Pvrtc1Rgba,
    Rgba32,
    Rgb565,
};

struct TargetTraits {
    const char* name;
    bool compressed;
    // Bytes per 4x4 block for compressed targets, per pixel otherwise.
    uint32_t bytesPerUnit;
    bool keepsAlpha;
};

constexpr TargetTraits traitsOf(TranscoderTarget target) {
    switch (target) {
    case TranscoderTarget::Etc1Rgb: return {"ETC1 RGB", true, 8, false};
    case TranscoderTarget::Etc2Rgba: return {"ETC2 RGBA", true, 16, true};
    case TranscoderTarget::Bc1Rgb: return {"BC1 RGB", true, 8, false};
    case TranscoderTarget::Bc3Rgba: return {"BC3 RGBA", true, 16, true};
    case TranscoderTarget::Bc7Rgba: return {"BC7 RGBA", true, 16, true};
    case TranscoderTarget::Astc4x4Rgba: return {"ASTC 4x4 RGBA", true, 16, true};
    case TranscoderTarget::Pvrtc1Rgb: return {"PVRTC1 4 bpp RGB", true, 8, false};
    case TranscoderTarget::Pvrtc1Rgba: return {"PVRTC1 4 bpp RGBA", true, 8, true};
    case TranscoderTarget::Rgba32: return {"RGBA32", false, 4, true};
    case TranscoderTarget::Rgb565: return {"RGB565", false, 2, false};
    }
    return {"", false, 0, false};
}

}  // namespace kite::basis
