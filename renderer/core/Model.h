#pragma once

#include "foundation/math/Mat4.h"
#include "renderer/gfx/InputAssembler.h"

#include <cstdint>

namespace kite {
namespace renderer {

class EffectBase;
class NodeTransform;
struct DrawItem;

// One batch as the model batcher hands it to the scene: world matrix, effect, geometry,
// the node it came from and a culling mask. The batcher owns models and reuses them.
class Model final {
public:
    Model();
    ~Model();
    Model(const Model&) = delete;
    Model& operator=(const Model&) = delete;

    void setWorldMatrix(const Mat4& matrix) { _worldMatrix = matrix; }
    const Mat4& getWorldMatrix() const { return _worldMatrix; }
    void setEffect(EffectBase* effect);
    EffectBase* getEffect() const { return _effect; }
    void setNode(NodeTransform* node);
    NodeTransform* getNode() const { return _node; }
    void setInputAssembler(const InputAssembler& ia) { _inputAssembler = ia; }
    InputAssembler& getInputAssembler() { return _inputAssembler; }
    void setDynamicIA(bool dynamic) { _dynamicIA = dynamic; }
    bool isDynamicIA() const { return _dynamicIA; }
    void setCullingMask(int32_t mask) { _cullingMask = mask; }
    int32_t getCullingMask() const { return _cullingMask; }

    void fillDrawItem(DrawItem& item);
    // Releases the effect and node and clears the geometry.
    void reset();

private:
    NodeTransform* _node = nullptr;
    Mat4 _worldMatrix;
    EffectBase* _effect = nullptr;
    InputAssembler _inputAssembler;
    bool _dynamicIA = false;
    int32_t _cullingMask = -1;
};

}  // namespace renderer
}  // namespace kite
