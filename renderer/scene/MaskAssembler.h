#pragma once

#include "renderer/scene/SimpleSprite2D.h"

#include <vector>

namespace kite {
namespace renderer {

// A mask around a node's children: it opens a stencil level, draws its clear geometry
// and its shape into the stencil buffer, lets the children draw where the shape was
// written, and closes the level after them.
class MaskAssembler final : public SimpleSprite2D {
public:
    MaskAssembler();
    ~MaskAssembler() override;

    void handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) override;
    void postHandle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) override;

    void setMaskInverted(bool inverted) { _inverted = inverted; }
    bool getMaskInverted() const { return _inverted; }
    void setImageStencil(bool imageStencil) { _imageStencil = imageStencil; }
    void setRenderSubHandle(Assembler* assembler);
    void setClearSubHandle(Assembler* assembler);

private:
    bool _inverted = false;
    bool _imageStencil = false;
    Assembler* _renderSubHandle = nullptr;
    Assembler* _clearSubHandle = nullptr;
    // Whether each open handle of this mask opened a stencil level (a level beyond the
    // limit is refused), so its post-handle closes only what it opened.
    std::vector<bool> _opened;
    uint32_t _openedFrame = 0;
};

}  // namespace renderer
}  // namespace kite
