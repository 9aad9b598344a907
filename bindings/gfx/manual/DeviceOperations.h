#pragma once

// The hand-written members of `Device` and `FrameBuffer` and the making of
// `VertexFormatNative`, as native operations of their table rows.

#include <cstdint>
#include <string>
#include <vector>

#include "bindings/gfx/manual/DeviceArguments.h"

namespace kite {
namespace renderer {
class DeviceGraphics;
class FrameBuffer;
}  // namespace renderer

namespace bindings {

void clearWithOptions(renderer::DeviceGraphics* device, const ClearOptions& options);

// The uniform named by the text; a value of no uniform kind sets nothing.
void setUniformFromScript(renderer::DeviceGraphics* device, const std::string& name, const UniformArgument& value);

// Initialises the frame buffer, then attaches what the options name, in the order
// colours, depth, stencil, depth-stencil.
bool initFrameBuffer(renderer::FrameBuffer* frameBuffer, renderer::DeviceGraphics* device, uint16_t width,
                     uint16_t height, const FrameBufferAttachments& attachments);

renderer::VertexFormat* makeVertexFormat(std::vector<renderer::VertexFormat::Info> elements);

}  // namespace bindings
}  // namespace kite
