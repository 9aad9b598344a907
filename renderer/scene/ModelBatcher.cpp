/*
 * Turns the assemblers' commits into models for the scene, joining consecutive ones that can share
 * a draw. commit has shared mesh buffers filled and flush cuts the new index range into a model,
 * while commitIA borrows an assembler's own buffers and flushIA hands them out. Both paths keep
 * their pending batch in the same members, so changeCommitState closes one before the other
 * begins. A frame runs startFrame, the commits of the walk, then terminate; replayLastFrame stands
 * in for that sequence when the recorded frame still holds.
 */
#include "renderer/scene/ModelBatcher.h"

#include "renderer/core/EffectBase.h"
#include "renderer/core/EffectVariant.h"
#include "renderer/core/Model.h"
#include "renderer/core/Scene.h"
#include "renderer/gfx/RetainedSlot.h"
#include "renderer/scene/Assembler.h"
#include "renderer/scene/BatchMeshBuffer.h"
#include "renderer/scene/CustomAssembler.h"
#include "renderer/scene/NodeProxy.h"
#include "renderer/scene/StencilManager.h"

namespace kite {
namespace renderer {

namespace {
// A count of -1 draws the whole buffer.
int32_t drawCount(const InputAssembler& ia) {
    return ia.getCount() >= 0 ? ia.getCount() : static_cast<int32_t>(ia.getPrimitiveCount());
}
}  // namespace

ModelBatcher::ModelBatcher(DeviceGraphics* device, Scene* scene)
    : _device(device), _scene(scene), _stencilManager(StencilManager::getInstance()) {
    _buffers.max_load_factor(1.0f);
    // Models are reused from frame to frame; handOutModel grows the pool when a frame needs more
    // than these.
    for (size_t i = 0; i < kInitialModels; ++i) _modelPool.emplace_back(new Model());
}

ModelBatcher::~ModelBatcher() {
    // Passing null drops the references held on the pending effect and node.
    setCurrentEffect(nullptr);
    setNode(nullptr);
    _ia.clear();
    _modelPool.clear();
    _buffers.clear();
}

void ModelBatcher::startFrame() {
    _replay.forget();
    // Only the first _modelOffset models were handed out, so the rest of the pool needs no reset.
    // The offset is therefore zeroed after this loop.
    for (int32_t i = 0; i < _modelOffset; ++i) _modelPool[static_cast<size_t>(i)]->reset();
    if (_scene != nullptr) {
        _scene->removeModels();
        _scene->reset();
    }
    _modelOffset = 0;
    for (auto& entry : _buffers) entry.second->reset();
    _buffer = nullptr;
    _commitState = NONE;
    setCurrentEffect(nullptr);
    setNode(nullptr);
    _ia.clear();
    _cullingMask = 0;
    _useModel = false;
    _walking = false;
    _modelMat.setIdentity();
    _stencilManager->reset();
    // From here on flush and flushIA may hand out models, until terminate turns this off again.
    _walking = true;
}

void ModelBatcher::terminate() {
    // Each flush returns at once unless the commit state is its own, so at most one hands out a
    // model. Both come before the upload and the model count, which must include that last batch.
    flush();
    flushIA();
    _stats = FrameStats();
    for (auto& entry : _buffers) {
        entry.second->uploadData();
        _stats.uploadedBytes += entry.second->takeUploadedBytes();
    }
    _stats.models = static_cast<size_t>(_modelOffset);
    _walking = false;
    if (_replay.isRecording()) {
        // The recording ends after the last flushes, so their models are part of it and the state
        // noted next is the one a replay will find.
        _replay.finish(NodeProxy::getRenderOrderCount());
        noteRecordedEnd();
    }
}

void ModelBatcher::recordFrame(const NodeProxy* root) { _replay.begin(root); }

// Keeps what the walk left behind for recordedEndHolds to compare with. The cursors also tell
// replayLastFrame up to which page each buffer was used.
void ModelBatcher::noteRecordedEnd() {
    _recordedEnd.effect = _currentEffect;
    _recordedEnd.buffer = _buffer;
    _recordedEnd.commitState = _commitState;
    _recordedEnd.cullingMask = _cullingMask;
    _recordedEnd.models = _modelOffset;
    _recordedEnd.cursors.clear();
    for (const auto& entry : _buffers) _recordedEnd.cursors.emplace_back(entry.second.get(), entry.second->getCursor());
}

bool ModelBatcher::recordedEndHolds() const {
    const RecordedEnd& end = _recordedEnd;
    // A replay reuses the pooled models and leaves their matrices and nodes alone, so a pending
    // model matrix or node rules it out. The recorded model count has to equal _modelOffset
    // because record i is paired with pool entry i.
    if (_currentEffect != end.effect || _buffer != end.buffer || _commitState != end.commitState ||
        _cullingMask != end.cullingMask || _modelOffset != end.models || _useModel || _node != nullptr ||
        _replay.getModels().size() != static_cast<size_t>(_modelOffset) || _buffers.size() != end.cursors.size()) {
        return false;
    }
    for (const auto& cursor : end.cursors) {
        if (!(cursor.first->getCursor() == cursor.second)) return false;
    }
    return true;
}

bool ModelBatcher::replayLastFrame(const NodeProxy* root, MatrixPasses* passes) {
    // replaySprites is reached only once the end state and the structure hold. A failure of any
    // test returns before this method touches the scene, the stencil state or the models.
    if (!recordedEndHolds() || !_replay.structureHolds(root) || !_replay.replaySprites(passes)) return false;
    // What startFrame and the walk's model hand-outs would do with the same batches.
    if (_scene != nullptr) {
        _scene->removeModels();
        _scene->reset();
    }
    _stencilManager->reset();
    for (const auto& cursor : _recordedEnd.cursors) {
        cursor.first->uploadUsedPages(cursor.second.page);
    }
    const std::vector<FrameReplay::Model>& models = _replay.getModels();
    for (size_t i = 0; i < models.size(); ++i) {
        // handOutModel noted the models in the order it took them from the pool, so the indices
        // match. Only the mask and the effect are set again; the matrix and input assembler stay
        // as they were handed out.
        Model* model = _modelPool[i].get();
        model->setCullingMask(models[i].cullingMask);
        model->setEffect(_stencilManager->handleEffect(models[i].effect));
        if (_scene != nullptr) _scene->addModel(model);
    }
    _stats = FrameStats();
    _stats.models = models.size();
    for (auto& entry : _buffers) _stats.uploadedBytes += entry.second->takeUploadedBytes();
    return true;
}

void ModelBatcher::changeCommitState(CommitState state) {
    if (state == _commitState) return;
    // The pending batch is closed while the old state is still set, because flush and flushIA do
    // nothing in any other state. Clearing the effect afterwards makes continuesBatch fail, so the
    // first commit after a switch starts a new batch.
    if (_commitState == COMMON) flush();
    if (_commitState == CUSTOM) flushIA();
    setCurrentEffect(nullptr);
    _commitState = state;
}

void ModelBatcher::setCurrentEffect(EffectBase* effect) {
    assignRetained(_currentEffect, effect);
    // Null for a null effect or one that is no EffectVariant; such a batch is continued only by
    // the very same effect object.
    _currentVariant = dynamic_cast<EffectVariant*>(effect);
}

void ModelBatcher::setNode(NodeProxy* node) { assignRetained(_node, node); }

BatchMeshBuffer* ModelBatcher::getBuffer(VertexFormat* format) {
    // The current buffer is tried first, which spares the map lookup while the format stays the
    // same. The buffer returned is not made current here.
    if (_buffer != nullptr && _buffer->getVertexFormat() == format) return _buffer;
    std::unique_ptr<BatchMeshBuffer>& buffer = _buffers[format];
    if (!buffer) buffer.reset(new BatchMeshBuffer(this, format));
    return buffer.get();
}

const Mat4& ModelBatcher::worldMatrixOf(NodeProxy* node, const Mat4* custom) {
    return custom != nullptr ? *custom : node->getWorldMatrix();
}

bool ModelBatcher::continuesBatch(EffectBase* effect, EffectVariant* variant, int32_t cullingMask) const {
    // A batch drawn with a node's matrix holds local vertices: world-space ones after it
    // need a batch of their own.
    if (_currentEffect == nullptr || cullingMask != _cullingMask || _useModel) return false;
    if (effect == _currentEffect) return true;
    // Distinct variants with equal hashes share a batch, which keeps drawing with the effect that
    // started it.
    return variant != nullptr && _currentVariant != nullptr && variant->getHash() == _currentVariant->getHash();
}

void ModelBatcher::startBatch(NodeProxy* node, bool useModel, EffectBase* effect, const Mat4& matrix,
                              int32_t cullingMask) {
    // The old batch goes out before any member changes, since handOutModel reads its effect,
    // matrix, mask and node from them.
    flush();
    // The new batch draws with its own node's matrix when it uses one.
    setNode(useModel ? node : nullptr);
    setCurrentEffect(effect);
    _modelMat = matrix;
    _useModel = useModel;
    _cullingMask = cullingMask;
}

void ModelBatcher::commit(NodeProxy* node, Assembler* assembler, int32_t cullingMask) {
    if (node == nullptr || assembler == nullptr) return;
    changeCommitState(COMMON);
    const bool useModel = assembler->getUseModel();
    const Mat4& world = worldMatrixOf(node, assembler->getCustomWorldMatrix());
    // Without a model matrix the buffer holds world-space vertices, and identity keeps them from
    // being transformed twice.
    const Mat4& matrix = useModel && !assembler->isIgnoreWorldMatrix() ? world : Mat4::IDENTITY;
    const bool reapplyOpacity =
        (assembler->isDirty(AssemblerBase::REAPPLY_OPACITY) || node->hasFlag(NodeFlags::OPACITY_CHANGED)) &&
        !assembler->isIgnoreOpacityFlag();
    const size_t count = assembler->getIACount();
    for (size_t i = 0; i < count; ++i) {
        assembler->prepareFill(i);
        const Assembler::IARenderData* record = assembler->getRecord(i);
        if (record == nullptr || record->effect == nullptr) continue;
        // Batches joined or split by effect hashes follow defines that change without a
        // native call the record would see.
        if (_replay.isRecording() &&
            (useModel || (record->effect != _currentEffect && record->variant != nullptr && _currentVariant != nullptr))) {
            _replay.stop();
        }
        // World-space records with effects A, A and B of differing hashes start a batch at B, and
        // at the first A unless the pending batch already fits. A model-matrix assembler starts
        // one for every record. This has to precede the fill, or the flush inside startBatch would
        // cut this record's indices into the previous batch.
        if (useModel || !continuesBatch(record->effect, record->variant, cullingMask)) {
            startBatch(node, useModel, record->effect, matrix, cullingMask);
        }
        // Updated before the fill, so the vertices entering the buffer carry the node's current
        // opacity.
        if (reapplyOpacity) assembler->updateOpacity(i, node->getRealOpacity());
        assembler->fillBuffers(node, this, i);
    }
}

void ModelBatcher::startIABatch(NodeProxy* node, CustomAssembler* assembler, size_t index, const Mat4& matrix,
                                int32_t cullingMask) {
    flushIA();
    setNode(assembler->getUseModel() ? node : nullptr);
    setCurrentEffect(assembler->getEffect(index));
    _modelMat = matrix;
    _useModel = assembler->getUseModel();
    _cullingMask = cullingMask;
    // Must not be null: commitIA checks the input assembler at this index before each call.
    const InputAssembler* source = assembler->getIA(index);
    _ia.setVertexBuffer(source->getVertexBuffer());
    _ia.setIndexBuffer(source->getIndexBuffer());
    _ia.setStart(source->getStart());
    // The batch counts as empty until commitIA adds the indices to draw.
    _ia.setCount(0);
}

void ModelBatcher::commitIA(NodeProxy* node, CustomAssembler* assembler, int32_t cullingMask) {
    if (node == nullptr || assembler == nullptr) return;
    // Stops a recording even when the checks below end the call without a draw.
    _replay.stop();
    changeCommitState(CUSTOM);
    // Entry 0 is checked ahead of the loop because startIABatch may read it before the loop skips
    // anything.
    if (assembler->getEffectCount() == 0 || assembler->getEffect(0) == nullptr || assembler->getIA(0) == nullptr) {
        return;
    }
    const size_t count = assembler->getIACount();
    const Mat4& matrix =
        assembler->getUseModel() ? worldMatrixOf(node, assembler->getCustomWorldMatrix()) : Mat4::IDENTITY;
    EffectBase* first = assembler->getEffect(0);
    const bool merges = continuesBatch(first, dynamic_cast<EffectVariant*>(first), cullingMask) &&
                        !assembler->getUseModel() && _ia.isMergeable(*assembler->getIA(0));
    if (!merges) startIABatch(node, assembler, 0, matrix, cullingMask);
    for (size_t i = 0; i < count; ++i) {
        const InputAssembler* ia = assembler->getIA(i);
        if (ia == nullptr || assembler->getEffect(i) == nullptr) continue;
        // Entry 0 was started or joined above. Each later drawable entry starts its own batch,
        // which flushes the one before, so only the last is still pending on return.
        if (i > 0) startIABatch(node, assembler, i, matrix, cullingMask);
        // A joined batch keeps its start and only grows: 6 pending indices and 6 more draw 12.
        _ia.setCount(_ia.getCount() + drawCount(*ia));
    }
}

void ModelBatcher::flush() {
    if (_commitState != COMMON || !_walking || _currentEffect == nullptr || _buffer == nullptr) return;
    const uint32_t start = _buffer->getIndexStart();
    const uint32_t end = _buffer->getIndexOffset();
    // A batch that was started but never filled makes no model.
    if (end <= start) return;
    _ia.setVertexBuffer(_buffer->getVB());
    _ia.setIndexBuffer(_buffer->getIB());
    _ia.setStart(static_cast<int32_t>(start));
    _ia.setCount(static_cast<int32_t>(end - start));
    handOutModel();
    // The next batch begins where this one ended: with start 6 and end 18 the model draws 12
    // indices and the start moves to 18.
    _buffer->setIndexStart(end);
}

void ModelBatcher::flushIA() {
    if (_commitState != CUSTOM) return;
    if (_walking && _currentEffect != nullptr && _ia.getCount() > 0) {
        handOutModel();
        // handOutModel has already cleared _ia; a batch with nothing to draw is cleared below
        // instead.
        return;
    }
    _ia.clear();
}

void ModelBatcher::handOutModel() {
    // _modelOffset is both the next free pool index and the number of models handed out so far.
    const size_t index = static_cast<size_t>(_modelOffset);
    if (index >= _modelPool.size()) _modelPool.emplace_back(new Model());
    Model* model = _modelPool[index].get();
    ++_modelOffset;
    // The record takes the effect as it was before handleEffect, because a replay passes it
    // through handleEffect again.
    if (_replay.isRecording()) _replay.noteModel(_currentEffect, _cullingMask);
    model->setWorldMatrix(_modelMat);
    model->setCullingMask(_cullingMask);
    // The stencil state in force now decides the effect, so a pending batch must be flushed before
    // that state changes, as MaskAssembler does.
    model->setEffect(_stencilManager->handleEffect(_currentEffect));
    model->setNode(_node);
    model->setInputAssembler(_ia);
    _ia.clear();
    if (_scene != nullptr) _scene->addModel(model);
}

}  // namespace renderer
}  // namespace kite
