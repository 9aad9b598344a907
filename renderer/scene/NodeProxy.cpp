/*
 * Ties a scene node to its slot in the shared node arrays, reading and writing transforms, opacity
 * and flags through pointers that become null when the slot is released. A parent change written
 * by script passes through notifyUpdateParent into the child lists, then through updateLevels into
 * the records MatrixPasses works from. Drawing goes through render, which takes matrices and
 * opacity as it finds them, or through visit, which computes them on the way down, parent before
 * child. Changes to the tree, slots or assemblers bump SceneRevision.
 */
#include "renderer/scene/NodeProxy.h"

#include "foundation/Log.h"
#include "foundation/math/Quaternion.h"
#include "foundation/math/Vec3.h"
#include "renderer/scene/AssemblerBase.h"
#include "renderer/scene/FrameReplay.h"
#include "renderer/scene/MatrixPasses.h"
#include "renderer/scene/ModelBatcher.h"
#include "renderer/scene/NodeMemPool.h"
#include "renderer/scene/SimpleSprite2D.h"

#include <algorithm>
#include <typeinfo>

namespace kite {
namespace renderer {

namespace {
// Shared by render and visit. A node takes a number before its visibility is tested, so hidden
// nodes that are reached use one up too.
uint32_t renderOrderCounter = 0;
constexpr size_t kFirstChildrenCapacity = 4;

// Nodes that joined the tree while no matrix passes existed (script builds its scene
// before the render flow is made). Main thread only.
std::vector<NodeProxy*>& nodesWaitingForPasses() {
    static std::vector<NodeProxy*> nodes;
    return nodes;
}

// A TRS element holds the position in 0 to 2, the rotation in 3 to 6 and the scale in 7 to 9.
Quaternion rotationOf(const float* trs) { return Quaternion(trs[3], trs[4], trs[5], trs[6]); }

// v' = q v q*, for a unit quaternion.
Vec3 rotateByQuaternion(const Quaternion& q, const Vec3& v) {
    // With t = 2(q.xyz × v), the result is v + w·t + q.xyz × t, which needs no matrix. A quarter
    // turn about z, q = (0, 0, 0.707, 0.707), takes (1, 0, 0) to t = (0, 1.414, 0) and then to (0,
    // 1, 0).
    const float tx = 2.0f * (q.y * v.z - q.z * v.y);
    const float ty = 2.0f * (q.z * v.x - q.x * v.z);
    const float tz = 2.0f * (q.x * v.y - q.y * v.x);
    return Vec3(v.x + q.w * tx + (q.y * tz - q.z * ty), v.y + q.w * ty + (q.z * tx - q.x * tz),
                v.z + q.w * tz + (q.x * ty - q.y * tx));
}

// Moves a point from a parent's local space into the space of the parent's parent.
Vec3 throughAncestor(const float* trs, const Vec3& point) {
    // Scale, rotation, translation, in that order. With scale 2, a quarter turn about z and
    // position (5, 0, 0), the point (1, 0, 0) becomes (2, 0, 0), then (0, 2, 0), then (5, 2, 0).
    const Vec3 scaled(point.x * trs[7], point.y * trs[8], point.z * trs[9]);
    const Vec3 rotated = rotateByQuaternion(rotationOf(trs), scaled);
    return Vec3(rotated.x + trs[0], rotated.y + trs[1], rotated.z + trs[2]);
}
}  // namespace

NodeProxy::NodeProxy(size_t unitID, size_t index, const std::string& id, const std::string& name)
    : _id(id), _name(name), _unitID(unitID), _index(index) {
    NodeMemPool* pool = NodeMemPool::getInstance();
    UnitNode* unit = pool != nullptr ? pool->getNodeUnit(unitID) : nullptr;
    if (unit == nullptr || index >= unit->slotCount()) {
        kite::log("NodeProxy: unit %zu slot %zu is not in the node pool", unitID, index);
        return;
    }
    // One proxy per slot: two would write the same matrices, maybe from both threads.
    if (NodeProxy* previous = unit->proxyAt(index)) previous->releaseSlot();
    unit->setProxy(index, this);
    _unit = unit;
    takeSlotElements(*unit);
    *_dirty &= ~NodeFlags::SPRITE_ASSEMBLER;
    // The slot's memory may still name the parent of a node that used it earlier, so the new node
    // starts as a root until script writes a parent.
    _parentInfo[0] = kNoParent;
    _parentInfo[1] = kNoParent;
    *unit->element<uint64_t>(UnitNode::NODE, index) = reinterpret_cast<uintptr_t>(this);
}

NodeProxy::~NodeProxy() {
    SceneRevision::bump();
    // The waiting list holds plain pointers and would otherwise keep one to freed memory.
    stopWaitingForPasses();
    // The level record holds the address of _realOpacity, which dies with this object.
    dropLevelRecord();
    leaveUnit();
    // The children outlive this node only as roots; their records must not keep
    // pointing at this node's memory.
    for (NodeProxy* child : _children) {
        child->_parent = nullptr;
        // With the parent link cleared, the child becomes level 0 and its whole subtree is
        // recorded afresh. The release comes last because it may destroy the child.
        child->updateLevels();
        child->release();
    }
    _children.clear();
    if (_assembler != nullptr) _assembler->release();
}

void NodeProxy::resetRenderOrder() { renderOrderCounter = 0; }

uint32_t NodeProxy::getRenderOrderCount() { return renderOrderCounter; }

void NodeProxy::setRenderOrderCount(uint32_t count) { renderOrderCounter = count; }

void NodeProxy::takeSlotElements(const UnitNode& unit) {
    SceneRevision::bump();
    const size_t i = _index;
    // Replacement arrays may be shorter than the old ones; a proxy whose index no longer fits
    // gives up its slot and does not point past the end.
    if (i >= unit.slotCount()) {
        releaseSlot();
        return;
    }
    _dirty = unit.element<uint32_t>(UnitNode::DIRTY, i);
    _trs = unit.element<float>(UnitNode::TRS, i);
    _localMat = unit.element<Mat4>(UnitNode::LOCAL_MAT, i);
    _worldMat = unit.element<Mat4>(UnitNode::WORLD_MAT, i);
    _parentInfo = unit.element<uint32_t>(UnitNode::PARENT, i);
    _zOrder = unit.element<int32_t>(UnitNode::Z_ORDER, i);
    _cullingMask = unit.element<int32_t>(UnitNode::CULLING_MASK, i);
    _opacity = unit.element<uint8_t>(UnitNode::OPACITY, i);
    _is3D = unit.element<uint8_t>(UnitNode::IS_3D, i);
    _skew = unit.element<float>(UnitNode::SKEW, i);
}

void NodeProxy::rebindSlot(const UnitNode& unit) {
    // Read before the pointers change, since taking them may release the slot and drop the record.
    // A recorded node must be recorded again because its record points into the old arrays, and so
    // do its children's records through their parent links. A node still waiting for passes needs
    // nothing here: it will be recorded with the pointers it has by then.
    const bool recorded = _recordedLevel != kNoLevel;
    takeSlotElements(unit);
    if (recorded && isValid()) updateLevels();
}

// The child list stays as it is, but the records of the whole subtree go, before the pointers they
// were made from are cleared. Calling this again on a released proxy does no harm to its state.
void NodeProxy::releaseSlot() {
    stopWaitingForPasses();
    dropSubtreeLevelRecords();
    leaveUnit();
    clearElements();
}

void NodeProxy::leaveUnit() {
    if (_unit != nullptr) _unit->clearProxy(_index, this);
    _unit = nullptr;
}

void NodeProxy::clearElements() {
    SceneRevision::bump();
    _dirty = nullptr;
    _trs = nullptr;
    _localMat = nullptr;
    _worldMat = nullptr;
    _parentInfo = nullptr;
    _zOrder = nullptr;
    _cullingMask = nullptr;
    _opacity = nullptr;
    _is3D = nullptr;
    _skew = nullptr;
}

void NodeProxy::destroyImmediately() {
    detachFromParent();
    // Descendants are dropped from the matrix passes too: their records point at this
    // node's slot, which script may now give to another node. Re-parenting them records
    // them again.
    releaseSlot();
    clearAssembler();
    // Tells recordWaitingLevels and the children's recordLevel that there is nothing here to build
    // on.
    _level = kNoLevel;
}

const Mat4& NodeProxy::getWorldMatrix() const { return _worldMat != nullptr ? *_worldMat : Mat4::IDENTITY; }

Mat4 NodeProxy::getLocalMatrix() const { return _localMat != nullptr ? *_localMat : Mat4::IDENTITY; }

// Reads the unit ID from element 0 and the slot from element 1. _parentInfo must not be null,
// which notifyUpdateParent checks before calling.
NodeProxy* NodeProxy::resolveParent() const {
    const uint32_t parentUnit = _parentInfo[0];
    const uint32_t parentSlot = _parentInfo[1];
    NodeMemPool* pool = NodeMemPool::getInstance();
    const UnitNode* unit = pool != nullptr ? pool->getNodeUnit(parentUnit) : nullptr;
    if (unit == nullptr) return nullptr;
    NodeProxy* parent = unit->proxyAt(parentSlot);
    return parent != nullptr && parent->isValid() ? parent : nullptr;
}

// Brings the tree in line with the parent script has written. No parent, or one that cannot be
// resolved, turns the node into a root; an unchanged parent leaves links and records alone.
void NodeProxy::notifyUpdateParent() {
    if (_parentInfo == nullptr) return;
    if (_parentInfo[1] == kNoParent) {
        detachFromParent();
        updateLevels();
        return;
    }
    NodeProxy* parent = resolveParent();
    if (parent == nullptr) {
        kite::log("NodeProxy: parent unit %u slot %u of node \"%s\" is not a live node", _parentInfo[0],
                  _parentInfo[1], _name.c_str());
        detachFromParent();
        updateLevels();
        return;
    }
    if (parent == _parent) return;
    // Detaching comes first because addChild refuses a child that still has a parent. If addChild
    // then refuses because of a cycle, the node stays parentless and updateLevels records it as a
    // root.
    detachFromParent();
    parent->addChild(this);
    updateLevels();
}

void NodeProxy::detachFromParent() {
    if (_parent != nullptr) _parent->removeChild(this);
}

// The walk starts at this node itself, so addChild refuses both a node as its own child and an
// ancestor as a child. Either would make a loop in which updateLevels never ends.
bool NodeProxy::isSelfOrAncestor(const NodeProxy* node) const {
    for (const NodeProxy* n = this; n != nullptr; n = n->_parent) {
        if (n == node) return true;
    }
    return false;
}

void NodeProxy::addChild(NodeProxy* child) {
    if (child == nullptr || child->_parent != nullptr || isSelfOrAncestor(child)) return;
    SceneRevision::bump();
    if (_children.empty()) _children.reserve(kFirstChildrenCapacity);
    _children.push_back(child);
    child->retain();
    child->_parent = this;
}

// Touches only the link and the reference. Levels and matrix records are the caller's business:
// notifyUpdateParent updates them, destroyImmediately drops them.
void NodeProxy::removeChild(NodeProxy* child) {
    auto found = std::find(_children.begin(), _children.end(), child);
    if (found == _children.end()) return;
    SceneRevision::bump();
    child->_parent = nullptr;
    _children.erase(found);
    // Last, as this may destroy the child.
    child->release();
}

void NodeProxy::updateLevels() {
    dropLevelRecord();
    // The parent's level must already be right, hence this node before its children: a root gets
    // 0, its child 1, a grandchild 2.
    _level = _parent != nullptr ? _parent->_level + 1 : 0;
    recordLevel();
    for (NodeProxy* child : _children) child->updateLevels();
}

void NodeProxy::recordLevel() {
    if (!isValid()) return;
    MatrixPasses* passes = MatrixPasses::getInstance();
    if (passes == nullptr) {
        waitForPasses();
        return;
    }
    LevelLinks info;
    if (_parent != nullptr) {
        // A parent without a slot has no matrices to inherit; the subtree waits until
        // script re-parents it.
        if (!_parent->isValid() || _parent->_level == kNoLevel) return;
        // The record takes addresses, not values, from both parent and node. That is why a new
        // parent or new arrays call for a new record, while a changed value does not.
        info.parentDirty = _parent->_dirty;
        info.parentWorldMat = _parent->_worldMat;
        info.parentRealOpacity = &_parent->_realOpacity;
    }
    info.dirty = _dirty;
    info.localMat = _localMat;
    info.worldMat = _worldMat;
    info.opacity = _opacity;
    info.realOpacity = &_realOpacity;
    passes->insertNodeLevel(_level, info, &_recordedPlace);
    _recordedLevel = _level;
    // Kept apart from _worldMat, which may already point into new arrays by the time
    // dropLevelRecord has to name the old matrix.
    _recordedWorldMat = _worldMat;
}

void NodeProxy::recordWaitingLevels() {
    std::vector<NodeProxy*> waiting;
    // Emptied before the walk, so that a node which still finds no passes can queue again without
    // changing the vector being looped over. Its flag is cleared first for the same reason, or
    // waitForPasses would turn it away.
    waiting.swap(nodesWaitingForPasses());
    for (NodeProxy* node : waiting) {
        node->_waitingForPasses = false;
        // A node may have been recorded by updateLevels since it queued, and a second record would
        // leave the first without an owner.
        if (node->_recordedLevel == kNoLevel && node->_level != kNoLevel) node->recordLevel();
    }
}

// Kept in the order script announced them, so that every run lays them out alike.
void NodeProxy::waitForPasses() {
    if (_waitingForPasses) return;
    _waitingForPasses = true;
    nodesWaitingForPasses().push_back(this);
}

void NodeProxy::stopWaitingForPasses() {
    if (!_waitingForPasses) return;
    _waitingForPasses = false;
    std::vector<NodeProxy*>& waiting = nodesWaitingForPasses();
    waiting.erase(std::remove(waiting.begin(), waiting.end(), this), waiting.end());
}

void NodeProxy::dropLevelRecord() {
    if (_recordedLevel == kNoLevel) return;
    if (MatrixPasses* passes = MatrixPasses::getInstance()) passes->removeNodeLevelAt(_recordedLevel, _recordedPlace, _recordedWorldMat);
    // Forgotten even if the passes are already gone, so the node can be recorded again when there
    // are new ones.
    _recordedLevel = kNoLevel;
    _recordedWorldMat = nullptr;
}

void NodeProxy::dropSubtreeLevelRecords() {
    dropLevelRecord();
    for (NodeProxy* child : _children) child->dropSubtreeLevelRecords();
}

void NodeProxy::setAssembler(AssemblerBase* assembler) {
    if (assembler == _assembler) return;
    SceneRevision::bump();
    // The new assembler is retained before the old one is released, in case the old one holds the
    // last other reference to it.
    if (assembler != nullptr) assembler->retain();
    if (_assembler != nullptr) _assembler->release();
    _assembler = assembler;
    // The sprite flag lives in the slot, so a node without one keeps the assembler but has nowhere
    // to write the flag.
    if (_dirty == nullptr) return;
    if (assembler != nullptr && assembler->isSpriteAssembler()) {
        *_dirty |= NodeFlags::SPRITE_ASSEMBLER;
    } else {
        *_dirty &= ~NodeFlags::SPRITE_ASSEMBLER;
    }
}

void NodeProxy::clearAssembler() {
    SceneRevision::bump();
    if (_assembler != nullptr) _assembler->release();
    _assembler = nullptr;
    if (_dirty != nullptr) *_dirty &= ~NodeFlags::SPRITE_ASSEMBLER;
}

NodeProxy* NodeProxy::getChildByName(const std::string& name) const {
    for (NodeProxy* child : _children) {
        if (child->_name == name) return child;
    }
    return nullptr;
}

NodeProxy* NodeProxy::getChildByID(const std::string& id) const {
    for (NodeProxy* child : _children) {
        if (child->_id == id) return child;
    }
    return nullptr;
}

void NodeProxy::getPosition(Vec3* out) const {
    if (_trs == nullptr) {
        *out = Vec3(0, 0, 0);
        return;
    }
    *out = Vec3(_trs[0], _trs[1], _trs[2]);
}

void NodeProxy::getRotation(Quaternion* out) const { *out = _trs != nullptr ? rotationOf(_trs) : Quaternion(); }

// Multiplies each ancestor's rotation in from the left, nearest first, giving root × ... × parent
// × own. It reads the TRS elements and not the matrices, so it doesn't depend on the world
// matrices being up to date. Ancestors without a slot count as unrotated.
void NodeProxy::getWorldRotation(Quaternion* out) const {
    getRotation(out);
    for (const NodeProxy* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent) {
        if (ancestor->_trs == nullptr) continue;
        Quaternion::multiply(rotationOf(ancestor->_trs), *out, out);
    }
}

void NodeProxy::getWorldPosition(Vec3& out) const {
    getPosition(&out);
    for (const NodeProxy* ancestor = _parent; ancestor != nullptr; ancestor = ancestor->_parent) {
        if (ancestor->_trs != nullptr) out = throughAncestor(ancestor->_trs, out);
    }
}

// Holds position and rotation only. Ancestors' scales still count, but just through the position
// they give the node.
void NodeProxy::getWorldRT(Mat4& out) const {
    Vec3 position;
    Quaternion rotation;
    getWorldPosition(position);
    getWorldRotation(&rotation);
    Mat4::createTranslation(position, &out);
    out.rotate(rotation);
}

// Clearing WORLD_TRANSFORM keeps the node's own pending change from overwriting this matrix, and
// raising WORLD_MATRIX_CHANGED makes the children follow it. A parent whose own matrix changed can
// still cause it to be recomputed in updateWorldMatrixFromParent.
void NodeProxy::updateWorldMatrix(const Mat4& matrix) {
    if (_worldMat == nullptr) return;
    _worldMat->set(matrix);
    *_dirty = (*_dirty & ~NodeFlags::WORLD_TRANSFORM) | NodeFlags::WORLD_MATRIX_CHANGED;
}

void NodeProxy::reorderChildren() {
    // Dereferences _dirty unchecked; render and visit test isValid right before calling.
    if ((*_dirty & NodeFlags::CHILDREN_ORDER) == 0) return;
    std::sort(_children.begin(), _children.end(), [](const NodeProxy* a, const NodeProxy* b) {
        // A child without a slot sorts as if its z order were 0.
        const int32_t za = a->_zOrder != nullptr ? *a->_zOrder : 0;
        const int32_t zb = b->_zOrder != nullptr ? *b->_zOrder : 0;
        return za < zb;
    });
    *_dirty &= ~NodeFlags::CHILDREN_ORDER;
}

// An assembler is not handled while RENDER is off, so it is told to reapply opacity when the flag
// flips, not on each frame. For on, on, off, on the third and fourth calls mark it.
void NodeProxy::markRenderChange() {
    const bool renderFlag = (*_dirty & NodeFlags::RENDER) != 0;
    if (renderFlag == _lastRenderFlag) return;
    if (_assembler != nullptr) _assembler->enableDirty(AssemblerBase::REAPPLY_OPACITY);
    _lastRenderFlag = renderFlag;
}

void NodeProxy::handleAssembler(ModelBatcher* batcher, Scene* scene) {
    markRenderChange();
    if (_assembler != nullptr && (*_dirty & NodeFlags::RENDER) != 0) _assembler->handle(this, batcher, scene);
}

void NodeProxy::postHandleAssembler(ModelBatcher* batcher, Scene* scene) {
    // The assembler may have ended this node's slot (a tool or script callback); the
    // flag word is read again through the checked pointer.
    if (_assembler != nullptr && _dirty != nullptr && (*_dirty & NodeFlags::POST_RENDER) != 0) {
        _assembler->postHandle(this, batcher, scene);
    }
}

// The typeid test wants the exact class, so even a class derived from SimpleSprite2D ends the
// recording. A node without a slot adds nothing.
void NodeProxy::noteForReplay(ModelBatcher* batcher) const {
    FrameReplay& replay = batcher->getReplay();
    if (!isValid()) return;
    // Only plain sprites are replayed: other assemblers read what no record holds.
    if (_assembler != nullptr && typeid(*_assembler) != typeid(SimpleSprite2D)) {
        replay.stop();
        return;
    }
    replay.noteNode(_dirty);
}

void NodeProxy::render(NodeProxy* node, ModelBatcher* batcher, Scene* scene) {
    node->_renderOrder = renderOrderCounter++;
    // Noted before the visibility test, so that a hidden node is part of the record too: its flags
    // can change what the next walk would draw.
    if (batcher != nullptr && batcher->getReplay().isRecording()) node->noteForReplay(batcher);
    if (!node->_needVisit || node->_realOpacity == 0 || !node->isValid()) return;
    node->handleAssembler(batcher, scene);
    // Handling may have released the slot, and reorderChildren would then read a null flag word.
    if (!node->isValid()) return;
    node->reorderChildren();
    // Indexed, and the node kept alive: an assembler may re-parent nodes while we walk.
    node->retain();
    for (size_t i = 0; i < node->_children.size(); ++i) {
        NodeProxy* child = node->_children[i];
        child->_traverseHandle(child, batcher, scene);
    }
    node->postHandleAssembler(batcher, scene);
    // May destroy the node, so nothing may use it afterwards.
    node->release();
}

// Walks the subtree without relying on matrix passes, computing opacity and matrices per node just
// before its assembler runs. It calls itself for the children, whatever their _traverseHandle is,
// and ends any replay recording.
void NodeProxy::visit(NodeProxy* node, ModelBatcher* batcher, Scene* scene) {
    node->_renderOrder = renderOrderCounter++;
    if (batcher != nullptr) batcher->getReplay().stop();
    if (!node->_needVisit || !node->isValid()) return;
    node->updateRealOpacity();
    // Leaving before the matrix steps keeps the transform flags raised, so the change is picked up
    // once the node is visible again.
    if (node->_realOpacity == 0) return;
    // Must precede the world step, which acts on the WORLD_TRANSFORM bit raised here.
    node->updateLocalMatrix();
    node->updateWorldMatrixFromParent();
    node->handleAssembler(batcher, scene);
    if (!node->isValid()) return;
    node->reorderChildren();
    node->retain();
    for (size_t i = 0; i < node->_children.size(); ++i) visit(node->_children[i], batcher, scene);
    node->postHandleAssembler(batcher, scene);
    node->release();
}

void NodeProxy::updateRealOpacity() {
    uint32_t& dirty = *_dirty;
    if (_parent != nullptr && _parent->isValid()) {
        if ((dirty & NodeFlags::OPACITY) == 0 && !_parent->hasFlag(NodeFlags::OPACITY_CHANGED)) return;
        // Opacities multiply as fractions of 255 and the remainder is cut off: 128 under a parent
        // at 128 gives 16384 / 255 = 64.25, stored as 64.
        _realOpacity = static_cast<uint8_t>(static_cast<float>(_parent->_realOpacity * *_opacity) / 255.0f);
    } else {
        if ((dirty & NodeFlags::OPACITY) == 0) return;
        _realOpacity = *_opacity;
    }
    dirty = (dirty & ~NodeFlags::OPACITY) | NodeFlags::OPACITY_CHANGED;
}

void NodeProxy::updateLocalMatrix() {
    if (!isValid()) return;
    const bool skewed = MatrixPasses::isSkewed(_skew);
    // A skewed node is recomposed on each call, flag or not, and so raises WORLD_TRANSFORM each
    // time as well.
    if ((*_dirty & NodeFlags::LOCAL_TRANSFORM) == 0 && !skewed) return;
    MatrixPasses::composeLocalMatrix(_trs, *_is3D != 0, _localMat);
    // Skew is applied to the finished matrix in place, so composing has to come first; it also
    // clears away the skew of the previous call.
    if (skewed) MatrixPasses::applySkew(_skew, _localMat);
    *_dirty = (*_dirty & ~NodeFlags::LOCAL_TRANSFORM) | NodeFlags::WORLD_TRANSFORM;
}

// Recomposes from the current TRS even if script raised no flag. The world matrix isn't touched,
// only marked as due.
void NodeProxy::rebuildLocalMatrix() {
    if (!isValid()) return;
    *_dirty |= NodeFlags::LOCAL_TRANSFORM;
    updateLocalMatrix();
}

void NodeProxy::updateWorldMatrixFromParent() {
    if (!_updateWorldMatrix) return;
    uint32_t& dirty = *_dirty;
    if (_parent != nullptr && _parent->isValid()) {
        // A change moves down the tree through the parent's WORLD_MATRIX_CHANGED bit, so the
        // parent has to be finished before its children.
        if ((dirty & NodeFlags::WORLD_TRANSFORM) == 0 && !_parent->hasFlag(NodeFlags::WORLD_MATRIX_CHANGED)) return;
        Mat4::multiply(*_parent->_worldMat, *_localMat, _worldMat);
    } else {
        if ((dirty & NodeFlags::WORLD_TRANSFORM) == 0) return;
        // Without a usable parent, local space is world space.
        _worldMat->set(*_localMat);
    }
    dirty = (dirty & ~NodeFlags::WORLD_TRANSFORM) | NodeFlags::WORLD_MATRIX_CHANGED;
}

}  // namespace renderer
}  // namespace kite
