#pragma once

#include "renderer/scene/MatrixPasses.h"
#include "renderer/scene/ModelBatcher.h"

#include <cstddef>
#include <cstdint>

namespace kite {
namespace renderer {

class Camera;
class DeviceGraphics;
class ForwardRenderer;
class NodeProxy;
class Scene;

// One frame of the 2D renderer: middleware update, the matrix passes over the node pool
// (shared with one worker when large), the tree walked through the assemblers into the
// batcher, and the forward renderer drawing the scene.
class RenderFlow {
public:
    // The middleware's share of every frame: update runs before the matrix passes, render
    // once the batcher has started. The middleware sits above the renderer, so its manager
    // installs the stage while it exists.
    struct MiddlewareStage {
        void (*update)(float dt) = nullptr;
        void (*render)(float dt) = nullptr;
    };
    static void setMiddlewareStage(const MiddlewareStage& stage);

    static RenderFlow* getInstance();

    // Without a forward renderer the frame ends once the batcher has uploaded its buffers.
    RenderFlow(DeviceGraphics* device, Scene* scene, ForwardRenderer* forward,
               ParallelTask::ThreadStarter starter = &ParallelTask::startThread);
    ~RenderFlow();
    RenderFlow(const RenderFlow&) = delete;
    RenderFlow& operator=(const RenderFlow&) = delete;

    void render(NodeProxy* root, float dt, Camera* camera = nullptr);
    void visit(NodeProxy* node);

    void insertNodeLevel(size_t level, const LevelLinks& info) { _passes.insertNodeLevel(level, info); }
    void removeNodeLevel(size_t level, const Mat4* worldMat) { _passes.removeNodeLevel(level, worldMat); }

    ModelBatcher* getModelBatcher() { return &_batcher; }
    Scene* getScene() const { return _scene; }
    DeviceGraphics* getDevice() const { return _device; }
    MatrixPasses& getMatrixPasses() { return _passes; }

private:
    Scene* _scene;
    DeviceGraphics* _device;
    ForwardRenderer* _forward;
    ModelBatcher _batcher;
    MatrixPasses _passes;

    static constexpr uint32_t kWastedRecordsBeforeBackOff = 2;
    static constexpr uint64_t kRecordInterval = 32;
    uint64_t _frames = 0;
    uint32_t _wastedRecords = 0;
    bool _recordedLastFrame = false;
};

}  // namespace renderer
}  // namespace kite
