#pragma once

#include "foundation/math/Mat4.h"
#include "renderer/gfx/InputAssembler.h"
#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/FrameReplay.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kite {
namespace renderer {

class Assembler;
class BatchMeshBuffer;
class CustomAssembler;
class DeviceGraphics;
class EffectBase;
class EffectVariant;
class MatrixPasses;
class Model;
class NodeProxy;
class Scene;
class StencilManager;
class VertexFormat;

// Turns the assemblers visited in one frame into as few models as possible: geometry of
// consecutive records with the same effect, culling mask and matrix mode shares one
// model drawing a range of the shared buffer. Models and buffers are reused every frame.
class ModelBatcher {
public:
    enum CommitState : int { NONE = 0, COMMON = 1, CUSTOM = 2 };

    // What the frame that just ended produced.
    struct FrameStats {
        size_t models = 0;
        size_t uploadedBytes = 0;
    };

    static constexpr size_t kInitialModels = 16;

    ModelBatcher(DeviceGraphics* device, Scene* scene);
    ~ModelBatcher();
    ModelBatcher(const ModelBatcher&) = delete;
    ModelBatcher& operator=(const ModelBatcher&) = delete;

    void startFrame();
    void terminate();
    // Records the frame about to be walked from root, for the next frame to reuse.
    void recordFrame(const NodeProxy* root);
    // Hands the last frame's models to the scene again when a walk of root would batch
    // exactly what it batched; false (nothing done) otherwise. The comparison may share
    // the matrix passes' worker when passes are given.
    bool replayLastFrame(const NodeProxy* root, MatrixPasses* passes = nullptr);
    FrameReplay& getReplay() { return _replay; }
    void commit(NodeProxy* node, Assembler* assembler, int32_t cullingMask);
    void commitIA(NodeProxy* node, CustomAssembler* assembler, int32_t cullingMask);
    void flush();
    void flushIA();
    void changeCommitState(CommitState state);
    BatchMeshBuffer* getBuffer(VertexFormat* format);
    void setCurrentEffect(EffectBase* effect);
    void setNode(NodeProxy* node);

    BatchMeshBuffer* getCurrentBuffer() const { return _buffer; }
    void setCurrentBuffer(BatchMeshBuffer* buffer) { _buffer = buffer; }
    EffectBase* getCurrentEffect() const { return _currentEffect; }
    DeviceGraphics* getDevice() const { return _device; }
    Scene* getScene() const { return _scene; }
    CommitState getCommitState() const { return _commitState; }
    const FrameStats& getFrameStats() const { return _stats; }
    size_t getModelPoolSize() const { return _modelPool.size(); }

private:
    bool continuesBatch(EffectBase* effect, EffectVariant* variant, int32_t cullingMask) const;
    void startBatch(NodeProxy* node, bool useModel, EffectBase* effect, const Mat4& matrix, int32_t cullingMask);
    void startIABatch(NodeProxy* node, CustomAssembler* assembler, size_t index, const Mat4& matrix,
                      int32_t cullingMask);
    void handOutModel();
    void noteRecordedEnd();
    bool recordedEndHolds() const;
    static const Mat4& worldMatrixOf(NodeProxy* node, const Mat4* custom);

    int32_t _modelOffset = 0;
    int32_t _cullingMask = 0;
    bool _useModel = false;
    bool _walking = false;
    Mat4 _modelMat;
    CommitState _commitState = NONE;
    NodeProxy* _node = nullptr;
    BatchMeshBuffer* _buffer = nullptr;
    EffectBase* _currentEffect = nullptr;
    EffectVariant* _currentVariant = nullptr;
    DeviceGraphics* _device;
    Scene* _scene;
    StencilManager* _stencilManager;
    InputAssembler _ia;
    std::vector<std::unique_ptr<Model>> _modelPool;
    std::unordered_map<const VertexFormat*, std::unique_ptr<BatchMeshBuffer>> _buffers;
    FrameStats _stats;

    FrameReplay _replay;
    // The batcher as the recorded frame left it; a replay needs it untouched since.
    struct RecordedEnd {
        EffectBase* effect = nullptr;
        BatchMeshBuffer* buffer = nullptr;
        CommitState commitState = NONE;
        int32_t cullingMask = 0;
        int32_t models = 0;
        std::vector<std::pair<BatchMeshBuffer*, BatchMeshBuffer::Cursor>> cursors;
    };
    RecordedEnd _recordedEnd;
};

}  // namespace renderer
}  // namespace kite
