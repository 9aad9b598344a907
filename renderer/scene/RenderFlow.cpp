/*
 * Draws a frame in a fixed order: middleware update, matrix passes, then either a replay of the
 * last frame's batches or a fresh walk of the node tree into the batcher, and last the forward
 * renderer. A counter of records that no replay used decides how often a walked frame is recorded.
 * Making a flow also makes it the one getInstance() returns.
 */
#include "renderer/scene/RenderFlow.h"

#include "renderer/core/ForwardRenderer.h"
#include "renderer/core/Scene.h"
#include "renderer/scene/NodeMemPool.h"
#include "renderer/scene/NodeProxy.h"

namespace kite {
namespace renderer {

namespace {
RenderFlow* currentFlow = nullptr;
RenderFlow::MiddlewareStage middlewareStage;
}  // namespace

void RenderFlow::setMiddlewareStage(const MiddlewareStage& stage) { middlewareStage = stage; }

RenderFlow* RenderFlow::getInstance() { return currentFlow; }

RenderFlow::RenderFlow(DeviceGraphics* device, Scene* scene, ForwardRenderer* forward,
                       ParallelTask::ThreadStarter starter)
    : _scene(scene), _device(device), _forward(forward), _batcher(device, scene), _passes(starter) {
    currentFlow = this;
}

RenderFlow::~RenderFlow() {
    // An older flow that goes after a newer one was made must not clear the newer one's entry.
    if (currentFlow == this) currentFlow = nullptr;
}

void RenderFlow::render(NodeProxy* root, float dt, Camera* camera) {
    if (root == nullptr) return;
    if (middlewareStage.update != nullptr) middlewareStage.update(dt);
    _passes.run(NodeMemPool::getInstance());
    // Middleware writes its buffers every frame, so only frames without it are reused.
    const bool reusable = middlewareStage.update == nullptr && middlewareStage.render == nullptr &&
                          root->getTraverseHandle() == &NodeProxy::render;
    ++_frames;
    if (reusable && _batcher.replayLastFrame(root, &_passes)) {
        NodeProxy::setRenderOrderCount(_batcher.getReplay().getRenderOrderCount());
        // A replay has paid for the record, so the back-off starts again from zero.
        _wastedRecords = 0;
        _recordedLastFrame = false;
    } else {
        // A scene that changes shape every frame would pay for records it never reuses:
        // after a few of those, only one frame in kRecordInterval is recorded.
        if (_recordedLastFrame) ++_wastedRecords;
        // When frames are reusable but no replay succeeds, frames 1 and 2 are recorded, the count
        // reaches 2 in frame 3, and the next record waits for frame 32; a replay of that one puts
        // the count back to 0.
        const bool record =
            reusable && (_wastedRecords < kWastedRecordsBeforeBackOff || _frames % kRecordInterval == 0);
        _recordedLastFrame = record;
        _batcher.startFrame();
        if (record) _batcher.recordFrame(root);
        if (middlewareStage.render != nullptr) middlewareStage.render(dt);
        NodeProxy::resetRenderOrder();
        const NodeProxy::TraverseHandle traverse = root->getTraverseHandle();
        traverse(root, &_batcher, _scene);
        _batcher.terminate();
    }
    if (_forward == nullptr || _scene == nullptr) return;
    if (camera != nullptr) {
        _forward->renderCamera(camera, *_scene);
    } else {
        _forward->render(*_scene, dt);
    }
}

void RenderFlow::visit(NodeProxy* node) { NodeProxy::visit(node, &_batcher, _scene); }

}  // namespace renderer
}  // namespace kite
