#pragma once

#include "renderer/gfx/InputAssembler.h"
#include "renderer/scene/AssemblerBase.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace kite {
namespace renderer {

class EffectBase;
class IndexBuffer;
class VertexBuffer;

// An assembler that brings its own GPU buffers: one input assembler and one effect per
// draw, which the batcher merges when they continue each other.
class CustomAssembler : public AssemblerBase {
public:
    CustomAssembler() = default;
    ~CustomAssembler() override;

    void handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) override;
    void reset() override;
    virtual void updateIARange(size_t index, int32_t start, int32_t count);
    virtual void updateIABuffer(size_t index, VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer);
    virtual size_t getIACount() const { return _iaCount; }
    // The pooled input assembler of index, appending one for the next index; null (with
    // a log line) past that.
    virtual InputAssembler* obtainIA(size_t index);
    virtual void updateEffect(size_t index, EffectBase* effect);
    virtual void clearEffect();

    InputAssembler* getIA(size_t index) const { return index < _iaCount ? _iaPool[index].get() : nullptr; }
    EffectBase* getEffect(size_t index) const { return index < _effects.size() ? _effects[index] : nullptr; }
    size_t getEffectCount() const { return _effects.size(); }

protected:
    std::vector<std::unique_ptr<InputAssembler>> _iaPool;
    std::vector<EffectBase*> _effects;
    size_t _iaCount = 0;
};

}  // namespace renderer
}  // namespace kite
