/*
 * Hands the batcher draws that bring their own GPU buffers. Callers fill numbered slots with
 * buffers, ranges and effects, and handle passes the whole assembler on in a single call. Effects
 * are retained while they sit in a slot and survive reset, which clears just the input assemblers.
 */
#include "renderer/scene/CustomAssembler.h"

#include "foundation/Log.h"
#include "renderer/core/EffectBase.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"

#include <algorithm>

namespace kite {
namespace renderer {

CustomAssembler::~CustomAssembler() { clearEffect(); }

void CustomAssembler::handle(NodeProxy* node, ModelBatcher* batcher, Scene*) {
    batcher->commitIA(node, this, node->getCullingMask());
}

// The pooled objects are kept for reuse, while getIA returns null until obtainIA raises the count
// again.
void CustomAssembler::reset() {
    _iaCount = 0;
    for (auto& ia : _iaPool) ia->clear();
}

InputAssembler* CustomAssembler::obtainIA(size_t index) {
    if (index == _iaPool.size()) {
        _iaPool.emplace_back(new InputAssembler());
    } else if (index > _iaPool.size()) {
        kite::log("CustomAssembler:updateIA index:%zu is out of range", index);
        return nullptr;
    }
    // Taking the maximum keeps the count when a lower slot is updated later.
    _iaCount = std::max(_iaCount, index + 1);
    return _iaPool[index].get();
}

void CustomAssembler::updateIARange(size_t index, int32_t start, int32_t count) {
    InputAssembler* ia = obtainIA(index);
    if (ia == nullptr) return;
    ia->setStart(start);
    ia->setCount(count);
}

void CustomAssembler::updateIABuffer(size_t index, VertexBuffer* vertexBuffer, IndexBuffer* indexBuffer) {
    InputAssembler* ia = obtainIA(index);
    if (ia == nullptr) return;
    ia->setVertexBuffer(vertexBuffer);
    ia->setIndexBuffer(indexBuffer);
}

// Slots must be added in order: with two effects, index 2 appends and index 3 is refused. A null
// effect still takes up a slot.
void CustomAssembler::updateEffect(size_t index, EffectBase* effect) {
    if (index == _effects.size()) {
        if (effect != nullptr) effect->retain();
        _effects.push_back(effect);
        return;
    }
    if (index > _effects.size()) {
        kite::log("CustomAssembler:updateEffect index:%zu out of range", index);
        return;
    }
    assignRetained(_effects[index], effect);
}

void CustomAssembler::clearEffect() {
    for (EffectBase* effect : _effects) {
        if (effect != nullptr) effect->release();
    }
    _effects.clear();
}

}  // namespace renderer
}  // namespace kite
