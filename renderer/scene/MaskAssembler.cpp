#include "renderer/scene/MaskAssembler.h"

#include "renderer/gfx/RetainedSlot.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/StencilManager.h"

namespace kite {
namespace renderer {

MaskAssembler::MaskAssembler() { _opened.reserve(StencilManager::kMaxLevel); }

MaskAssembler::~MaskAssembler() {
    if (_renderSubHandle != nullptr) _renderSubHandle->release();
    if (_clearSubHandle != nullptr) _clearSubHandle->release();
}

void MaskAssembler::setRenderSubHandle(Assembler* assembler) { assignRetained(_renderSubHandle, assembler); }

void MaskAssembler::setClearSubHandle(Assembler* assembler) { assignRetained(_clearSubHandle, assembler); }

void MaskAssembler::handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) {
    batcher->flush();
    batcher->flushIA();
    StencilManager* stencil = StencilManager::getInstance();
    // A frame whose post-handles never ran leaves nothing behind for the next one.
    if (_openedFrame != stencil->getFrame()) _opened.clear();
    _openedFrame = stencil->getFrame();
    const bool opened = stencil->pushMask(_inverted);
    _opened.push_back(opened);
    if (!opened) return;
    stencil->clear();
    if (_clearSubHandle != nullptr) batcher->commit(node, _clearSubHandle, node->getCullingMask());
    batcher->flush();
    stencil->enterLevel();
    if (_imageStencil) {
        batcher->commit(node, this, node->getCullingMask());
    } else if (_renderSubHandle != nullptr) {
        _renderSubHandle->handle(node, batcher, scene);
    }
    batcher->flush();
    stencil->enableMask();
    disableDirty(REBUILD_VERTICES);
}

void MaskAssembler::postHandle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) {
    if (_openedFrame != StencilManager::getInstance()->getFrame()) _opened.clear();
    const bool opened = !_opened.empty() && _opened.back();
    if (!_opened.empty()) _opened.pop_back();
    if (!opened) return;
    batcher->flush();
    batcher->flushIA();
    // The next batch must compare against the mask's effect, so content after the mask
    // starts a batch of its own with the stencil state of the enclosing level.
    batcher->setCurrentEffect(getEffect(0));
    StencilManager::getInstance()->exitMask();
}

}  // namespace renderer
}  // namespace kite
