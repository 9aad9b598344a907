#pragma once

// The script structures the device and frame buffers take by hand: clear options, a
// uniform value, frame-buffer attachments and vertex-element descriptions, each as the
// record its operation reads and the conversion that fills it.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "bindings/core/StandardConversions.h"
#include "renderer/gfx/VertexFormat.h"

namespace kite {
namespace renderer {
class RenderTarget;
}

namespace bindings {

// Keys present request their clear; values that are no numbers keep the defaults.
struct ClearOptions {
    uint8_t flags = 0;
    float color[4] = {0, 0, 0, 1};
    double depth = 1.0;
    int32_t stencil = 0;
};

// A number (one float), a boolean (one integer) or a typed array (its bytes as floats);
// anything else sets nothing.
struct UniformArgument {
    enum class Kind { None, Float, Int, Bytes };
    Kind kind = Kind::None;
    float floatValue = 0;
    int32_t intValue = 0;
    const uint8_t* bytes = nullptr;
    size_t byteLength = 0;
};

struct FrameBufferAttachments {
    bool setsColors = false;
    std::vector<renderer::RenderTarget*> colors;
    bool setsDepth = false, setsStencil = false, setsDepthStencil = false;
    renderer::RenderTarget* depth = nullptr;
    renderer::RenderTarget* stencil = nullptr;
    renderer::RenderTarget* depthStencil = nullptr;
};

// The options object of `FrameBuffer.init`, refused with "options argument isn't an object!".
struct FrameBufferOptionsArg {
    static bool from(const se::Value& v, FrameBufferAttachments* out, const char** refusal);
};

template <>
struct StdArg<ClearOptions> {
    // Refuses what is no object.
    static bool from(const se::Value& v, ClearOptions* out);
};

template <>
struct StdArg<UniformArgument> {
    static bool from(const se::Value& v, UniformArgument* out);
};

// The element descriptions of `VertexFormatNative`: entries that are no objects are
// skipped, and what is no array gives none.
template <>
struct StdArg<std::vector<renderer::VertexFormat::Info>> {
    static bool from(const se::Value& v, std::vector<renderer::VertexFormat::Info>* out);
};

}  // namespace bindings
}  // namespace kite
