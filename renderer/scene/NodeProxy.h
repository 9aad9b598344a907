#pragma once

#include "foundation/math/Mat4.h"
#include "renderer/core/NodeTransform.h"
#include "renderer/scene/NodeFlags.h"
#include "renderer/scene/SceneRevision.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kite {

class Quaternion;
class Vec3;

namespace renderer {

class AssemblerBase;
class ModelBatcher;
class Scene;
class UnitNode;

// The native side of one script scene node: its place in the native tree, element
// pointers into its pool slot, its assembler, and the two traversals that hand
// renderable nodes to the model batcher. Every pointer into the pool is taken natively
// from a bounds-checked slot; a proxy whose slot is gone is invalid and is skipped.
class NodeProxy final : public NodeTransform {
public:
    using TraverseHandle = void (*)(NodeProxy* node, ModelBatcher* batcher, Scene* scene);

    static constexpr size_t kNoLevel = SIZE_MAX;
    static constexpr uint32_t kNoParent = 4294967295u;

    // Takes slot index of unit unitID of the current node memory pool; a slot that the
    // pool does not hold leaves the proxy invalid, with a log line.
    NodeProxy(size_t unitID, size_t index, const std::string& id, const std::string& name);
    ~NodeProxy() override;

    static void render(NodeProxy* node, ModelBatcher* batcher, Scene* scene);
    static void visit(NodeProxy* node, ModelBatcher* batcher, Scene* scene);
    // The counter that numbers the traversals of a frame.
    static void resetRenderOrder();
    static uint32_t getRenderOrderCount();
    // A frame that reuses the last one's batches numbers its traversals as that one did.
    static void setRenderOrderCount(uint32_t count);
    // The matrix passes have just been made: the nodes script announced before them join
    // their levels, so that the passes lay them out.
    static void recordWaitingLevels();

    void destroyImmediately();
    void notifyUpdateParent();
    void setAssembler(AssemblerBase* assembler);
    void clearAssembler();
    AssemblerBase* getAssembler() const { return _assembler; }

    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    const std::string& getID() const { return _id; }
    bool isValid() const { return _trs != nullptr; }
    Mat4 getLocalMatrix() const;
    void enableVisit(bool flag) {
        _needVisit = flag;
        SceneRevision::bump();
    }
    void disableVisit() { enableVisit(false); }
    bool isVisitEnabled() const { return _needVisit; }
    void switchTraverseToRender() {
        _traverseHandle = &NodeProxy::render;
        SceneRevision::bump();
    }
    void switchTraverseToVisit() {
        _traverseHandle = &NodeProxy::visit;
        SceneRevision::bump();
    }
    TraverseHandle getTraverseHandle() const { return _traverseHandle; }
    void setUpdateWorldMatrix(bool flag) {
        _updateWorldMatrix = flag;
        SceneRevision::bump();
    }

    // The node's world matrix in the pool (identity while invalid).
    const Mat4& getWorldMatrix() const override;
    int32_t getCullingMask() const { return _cullingMask != nullptr ? *_cullingMask : 0; }
    // The pool's element itself, or null while invalid.
    const int32_t* getCullingMaskElement() const { return _cullingMask; }
    uint8_t getRealOpacity() const { return _realOpacity; }
    NodeProxy* getParent() const { return _parent; }
    const std::vector<NodeProxy*>& getChildren() const { return _children; }
    uint32_t* getDirtyFlags() const { return _dirty; }
    bool hasFlag(uint32_t flag) const { return _dirty != nullptr && (*_dirty & flag) != 0; }
    size_t getLevel() const { return _level; }
    uint32_t getRenderOrder() const { return _renderOrder; }
    size_t getUnitID() const { return _unitID; }
    size_t getIndex() const { return _index; }

    NodeProxy* getChildByName(const std::string& name) const;
    NodeProxy* getChildByID(const std::string& id) const;

    void getPosition(Vec3* out) const;
    void getRotation(Quaternion* out) const;
    void getWorldRotation(Quaternion* out) const;
    void getWorldPosition(Vec3& out) const override;
    void getWorldRT(Mat4& out) const override;
    void updateWorldMatrix(const Mat4& matrix);

    // Rebuilds the local matrix from trs and skew when asked or skewed (visit mode).
    void updateLocalMatrix();
    // Rebuilds it whatever the flags say.
    void rebuildLocalMatrix();

    // The pool's side: the slot's arrays were bound anew, or the unit is going away.
    void rebindSlot(const UnitNode& unit);
    void releaseSlot();

private:
    void takeSlotElements(const UnitNode& unit);
    void addChild(NodeProxy* child);
    void removeChild(NodeProxy* child);
    void detachFromParent();
    bool isSelfOrAncestor(const NodeProxy* node) const;
    void reorderChildren();
    void markRenderChange();
    void handleAssembler(ModelBatcher* batcher, Scene* scene);
    void noteForReplay(ModelBatcher* batcher) const;
    void postHandleAssembler(ModelBatcher* batcher, Scene* scene);
    void updateRealOpacity();
    void updateWorldMatrixFromParent();

    void updateLevels();
    void recordLevel();
    void dropLevelRecord();
    void dropSubtreeLevelRecords();
    void waitForPasses();
    void stopWaitingForPasses();
    void clearElements();
    void leaveUnit();
    NodeProxy* resolveParent() const;

    TraverseHandle _traverseHandle = &NodeProxy::render;
    bool _needVisit = true;
    bool _updateWorldMatrix = true;
    bool _lastRenderFlag = false;
    uint8_t _realOpacity = 255;
    std::string _id;
    std::string _name;
    size_t _level = 0;

    uint32_t* _dirty = nullptr;
    float* _trs = nullptr;
    Mat4* _localMat = nullptr;
    Mat4* _worldMat = nullptr;
    uint32_t* _parentInfo = nullptr;
    int32_t* _zOrder = nullptr;
    int32_t* _cullingMask = nullptr;
    uint8_t* _opacity = nullptr;
    uint8_t* _is3D = nullptr;
    float* _skew = nullptr;

    size_t _unitID = 0;
    size_t _index = 0;
    // The unit whose slot this proxy holds: a newer pool may be the current one by the
    // time this proxy goes, and the unit must not keep a pointer to it.
    UnitNode* _unit = nullptr;
    NodeProxy* _parent = nullptr;
    std::vector<NodeProxy*> _children;
    AssemblerBase* _assembler = nullptr;
    uint32_t _renderOrder = 0;

    // Where the render flow holds this node's record, so it can be found again after
    // the slot's arrays moved.
    size_t _recordedLevel = kNoLevel;
    bool _waitingForPasses = false;
    size_t _recordedPlace = 0;
    const Mat4* _recordedWorldMat = nullptr;
};

}  // namespace renderer
}  // namespace kite
