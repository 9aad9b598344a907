/*
 * Applies the records filled by DeviceArguments to the device and frame buffer. Uniforms are
 * addressed by a hash of their name and dispatched on the value's kind; attachments are set only
 * where their flag says so.
 */
#include "bindings/gfx/manual/DeviceOperations.h"

#include <limits>

#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/FrameBuffer.h"
#include "renderer/gfx/NameHash.h"
#include "renderer/gfx/UniformSetters.h"

namespace kite {
namespace bindings {

void clearWithOptions(renderer::DeviceGraphics* device, const ClearOptions& options) {
    device->clear(options.flags, options.color, options.depth, options.stencil);
}

void setUniformFromScript(renderer::DeviceGraphics* device, const std::string& name, const UniformArgument& value) {
    const uint64_t hash = renderer::hashName(name);
    switch (value.kind) {
        case UniformArgument::Kind::Float: device->setUniform(hash, value.floatValue); break;
        case UniformArgument::Kind::Int: device->setUniform(hash, value.intValue); break;
        case UniformArgument::Kind::Bytes: {
            const size_t limit = std::numeric_limits<uint32_t>::max();
            // Lengths beyond 32 bits are capped, not truncated: 0x100000005 bytes become
            // 0xFFFFFFFF, where a bare cast would give 5.
            const auto byteSize = static_cast<uint32_t>(value.byteLength < limit ? value.byteLength : limit);
            device->setUniform(hash, value.bytes, byteSize, renderer::kUniformElementFloat, 1);
            break;
        }
        case UniformArgument::Kind::None: break;
    }
}

bool initFrameBuffer(renderer::FrameBuffer* frameBuffer, renderer::DeviceGraphics* device, uint16_t width,
                     uint16_t height, const FrameBufferAttachments& attachments) {
    const bool initialised = frameBuffer->init(device, width, height);
    // The flags, not the pointers, decide: a null target with its flag set is passed on, while a
    // cleared flag makes no call. The returned value reports init alone.
    if (attachments.setsColors) frameBuffer->setColorBuffers(attachments.colors);
    if (attachments.setsDepth) frameBuffer->setDepthBuffer(attachments.depth);
    if (attachments.setsStencil) frameBuffer->setStencilBuffer(attachments.stencil);
    if (attachments.setsDepthStencil) frameBuffer->setDepthStencilBuffer(attachments.depthStencil);
    return initialised;
}

renderer::VertexFormat* makeVertexFormat(std::vector<renderer::VertexFormat::Info> elements) {
    // Allocated with new and not kept here, so ownership passes to the caller.
    return new renderer::VertexFormat(elements);
}

}  // namespace bindings
}  // namespace kite
