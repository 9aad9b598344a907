#pragma once

#include "renderer/gfx/GraphicsHandle.h"

namespace kite {
namespace renderer {

// What a frame buffer may attach: textures and render buffers.
class RenderTarget : public GraphicsHandle {
protected:
    RenderTarget() = default;
};

}  // namespace renderer
}  // namespace kite
