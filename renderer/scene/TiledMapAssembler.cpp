/*
 * Draws a layer's registered child nodes between the layer's own records. The node and batcher
 * stored by handle are what prepareFill later draws with, so handle has to store them before it
 * runs the base class's handle.
 */
#include "renderer/scene/TiledMapAssembler.h"

#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeProxy.h"

namespace kite {
namespace renderer {

void TiledMapAssembler::handle(NodeProxy* node, ModelBatcher* batcher, Scene* scene) {
    _node = node;
    _batcher = batcher;
    // Nodes registered past the last record draw before the layer.
    if (_nodes.count(getIACount()) != 0) drawAttachedNodes(getIACount());
    Assembler::handle(node, batcher, scene);
}

void TiledMapAssembler::prepareFill(size_t index) {
    drawAttachedNodes(index);
    // Set after the children are drawn, because their visits go through the same batcher.
    if (_batcher != nullptr) _batcher->changeCommitState(ModelBatcher::COMMON);
}

void TiledMapAssembler::drawAttachedNodes(size_t index) {
    auto found = _nodes.find(index);
    if (found == _nodes.end() || _node == nullptr || _batcher == nullptr) return;
    for (const std::string& id : found->second) {
        NodeProxy* child = _node->getChildByID(id);
        if (child == nullptr || !child->isValid()) continue;
        // Visiting is opened for this one draw and closed again below, so the normal traversal
        // keeps skipping the child.
        child->enableVisit(true);
        // The world matrix is computed here from the layer's, so the child's own update stays off
        // until its visit is over.
        child->setUpdateWorldMatrix(false);
        child->rebuildLocalMatrix();
        Mat4 world;
        Mat4::multiply(_node->getWorldMatrix(), child->getLocalMatrix(), &world);
        child->updateWorldMatrix(world);
        NodeProxy::visit(child, _batcher, _batcher->getScene());
        child->enableVisit(false);
        child->setUpdateWorldMatrix(true);
    }
}

}  // namespace renderer
}  // namespace kite
