#pragma once

// The hand-written members of `VertexBuffer` and `IndexBuffer` as native operations of
// their table rows.

#include <cstdint>

#include "bindings/core/BindingRows.h"
#include "bindings/core/TypedArrayArgs.h"

namespace kite {
namespace renderer {
class DeviceGraphics;
class IndexBuffer;
class VertexBuffer;
class VertexFormat;
}  // namespace renderer

namespace bindings {

// Sizes the buffer for count vertices of the format and uploads data, which must hold
// them all: the device layer reads the whole store from it. Then installs the buffer's
// data-fetch callback on its script object.
Outcome initVertexBuffer(renderer::VertexBuffer* buffer, renderer::DeviceGraphics* device,
                         renderer::VertexFormat* format, uint16_t usage, TypedArrayBytes data, uint32_t count);
Outcome initIndexBuffer(renderer::IndexBuffer* buffer, renderer::DeviceGraphics* device, uint16_t format,
                        uint16_t usage, TypedArrayBytes data, uint32_t count);

// Writes the typed array's bytes at the byte offset.
void updateVertexBuffer(renderer::VertexBuffer* buffer, uint32_t byteOffset, TypedArrayBytes data);
void updateIndexBuffer(renderer::IndexBuffer* buffer, uint32_t byteOffset, TypedArrayBytes data);

// The buffer's address as a number: its identity for script.
double vertexBufferIdentity(renderer::VertexBuffer* buffer);
double indexBufferIdentity(renderer::IndexBuffer* buffer);

}  // namespace bindings
}  // namespace kite
