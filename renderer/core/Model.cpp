/*
 * Holds what one draw needs and lends it to a DrawItem by pointer, so the item must not outlive
 * the model or its next reset, which leaves matrix, dynamic flag and culling mask unchanged.
 */
#include "renderer/core/Model.h"

#include "renderer/core/DrawItem.h"
#include "renderer/core/EffectBase.h"
#include "renderer/core/NodeTransform.h"
#include "renderer/gfx/RetainedSlot.h"

namespace kite {
namespace renderer {

Model::Model() = default;

Model::~Model() { reset(); }

void Model::setEffect(EffectBase* effect) { assignRetained(_effect, effect); }

void Model::setNode(NodeTransform* node) { assignRetained(_node, node); }

void Model::fillDrawItem(DrawItem& item) {
    item.model = this;
    // A dynamic model has no assembler of its own to offer, so readers of the item must handle
    // null here.
    item.ia = _dynamicIA ? nullptr : &_inputAssembler;
    item.effect = _effect;
}

void Model::reset() {
    assignRetained(_effect, nullptr);
    assignRetained(_node, nullptr);
    _inputAssembler.clear();
}

}  // namespace renderer
}  // namespace kite
