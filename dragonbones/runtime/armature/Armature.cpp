/*
 * Runs one skeleton instance: it holds the bones, slots, constraints and animation, and turns
 * elapsed seconds into posed bones and updated slots. One advance goes through buffered play
 * actions, the animation, then either a cached pose or the bones with the constraints ending on
 * them, then slot sorting, slots, child armatures and the proxy. Each stage reads what the one
 * before it left, so the order matters. Bone indices are positions in the bone list, which
 * constraint follow-up and the pose cache both depend on. Disposal only hands the object over;
 * clearObject returns its parts to their pools and resets it for another init.
 */
#include "dragonbones/runtime/armature/Armature.h"

#include <algorithm>
#include <cmath>

#include "dragonbones/runtime/animation/Animation.h"
#include "dragonbones/runtime/armature/Bone.h"
#include "dragonbones/runtime/armature/Constraint.h"
#include "dragonbones/runtime/armature/DragonBones.h"
#include "dragonbones/runtime/armature/EventObject.h"
#include "dragonbones/runtime/armature/IArmatureProxy.h"
#include "dragonbones/runtime/armature/Slot.h"
#include "dragonbones/runtime/armature/WorldClock.h"
#include "dragonbones/runtime/core/Prefetch.h"
#include "dragonbones/runtime/geom/Point.h"
#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/ArmatureData.h"
#include "foundation/Log.h"

namespace dragonBones {

// Takes effect once: a later call returns at the top until clearObject has set _armatureData back
// to null. The animation is created before dbInit, so the proxy already finds it in place when it
// is handed the armature.
void Armature::init(ArmatureData* armatureData, IArmatureProxy* proxy, void* display, DragonBones* dragonBones) {
    if (_armatureData) {
        return;
    }
    _armatureData = armatureData;
    _proxy = proxy;
    _display = display;
    _dragonBones = dragonBones;
    _animation = BaseObject::borrowObject<Animation>();
    _animation->init(this);
    if (_proxy) {
        _proxy->dbInit(this);
    }
}

const std::string& Armature::getName() const {
    static const std::string none;
    return _armatureData ? _armatureData->name : none;
}

// A bone already listed is ignored. The index is the position in _bones (the third bone gets 2),
// and updateChildrenTurnedBy uses it as a subscript, so reordering or removing bones would have to
// renumber them.
void Armature::_addBone(Bone* value) {
    if (std::find(_bones.begin(), _bones.end(), value) == _bones.end()) {
        value->_index = static_cast<unsigned int>(_bones.size());
        _bones.push_back(value);
    }
}

// Unlike a bone's, a slot's index records the order of adding: _sortSlots moves slots within the
// list without renumbering them, so it must not be used as a subscript into _slots.
void Armature::_addSlot(Slot* value) {
    if (std::find(_slots.begin(), _slots.end(), value) == _slots.end()) {
        touchRenderState();
        value->_index = static_cast<unsigned int>(_slots.size());
        _slots.push_back(value);
    }
}

void Armature::_addConstraint(Constraint* value) {
    if (std::find(_constraints.begin(), _constraints.end(), value) == _constraints.end()) {
        _constraints.push_back(value);
    }
}

// An event is held at most once, since clearObject returns each entry to the pool and a duplicate
// would be returned twice. Without append it goes ahead of those already waiting.
void Armature::_bufferAction(EventObject* action, bool append) {
    if (std::find(_actions.begin(), _actions.end(), action) != _actions.end()) {
        return;
    }
    if (append) {
        _actions.push_back(action);
    } else {
        _actions.insert(_actions.begin(), action);
    }
}

// Replaces whatever was pending rather than adding to it. Only the pointers are kept, so the
// action data must live until the next advance. The default animation is requested only when the
// list is empty and the caller asks for it.
void Armature::_bufferActions(const std::vector<ActionData*>& actions, bool playDefaultWithout) {
    _pendingActions.assign(actions.begin(), actions.end());
    _pendingDefaultPlay = playDefaultWithout && actions.empty();
}

// Both flags are cleared before playing, so one request starts one play, even if playing leads to
// a new request. Without a default animation, a by-name request falls back to play() with no name.
void Armature::playPendingDefault() {
    if (!_pendingDefaultPlay) return;
    _pendingDefaultPlay = false;
    const bool byName = _pendingDefaultByName;
    _pendingDefaultByName = false;
    if (!_animation) return;
    const AnimationData* defaultAnimation = _armatureData ? _armatureData->defaultAnimation : nullptr;
    if (byName && defaultAnimation) _animation->play(defaultAnimation->name);
    else _animation->play();
}

void Armature::_bufferActionsShownAgain(const std::vector<ActionData*>& actions) {
    // Not yet advanced, it still has the actions it was built with.
    if (!_advancedOnce) return;
    _bufferActions(actions, true);
    // Set after _bufferActions because it depends on that result: the by-name form applies only
    // when there were no actions and the default is to play.
    _pendingDefaultByName = _pendingDefaultPlay;
}

// The sort is stable, so slots of equal z order keep their relative places: A(2), B(0), C(2)
// becomes B, A, C, and A and C never swap from one sort to the next.
void Armature::_sortSlots() {
    touchRenderState();
    std::stable_sort(_slots.begin(), _slots.end(), [](const Slot* a, const Slot* b) { return a->_zOrder < b->_zOrder; });
}

void Armature::updateConstraintsEndingOn(const Bone& bone, int cacheFrameIndex) {
    for (Constraint* constraint : _constraints) {
        if (constraint->getBone() != &bone) continue;
        constraint->update();
        const Bone* root = constraint->getRoot();
        // A constraint whose root is the ending bone itself has no bones listed between the two,
        // so there is nothing to pose again.
        if (root && root != &bone) updateChildrenTurnedBy(*root, bone._index, cacheFrameIndex);
    }
}

// Both ends are left out: with the root at index 2 and the chain's end at 5, only bones 3 and 4
// are looked at. Bones after 5 have their turn later in advanceTime's loop.
void Armature::updateChildrenTurnedBy(const Bone& turned, unsigned int before, int cacheFrameIndex) {
    // The bones listed between the chain's root and its end were posed from the root's matrix
    // before the constraint turned it: those hanging on the root follow the turn now, so a
    // pose never depends on the order of the bone list.
    for (unsigned int i = turned._index + 1; i < before; ++i) {
        Bone* bone = _bones[i];
        if (turned.contains(bone)) bone->update(cacheFrameIndex);
    }
}

// The lock turns a nested call, such as one made from a callback during the advance, into a no-op.
// The early returns for missing data come before the lock is taken, so they leave it as it was.
void Armature::advanceTime(float passedTime) {
    if (_lockUpdate) {
        return;
    }
    if (!_armatureData) {
        kite::log("DragonBones: the armature has been disposed.");
        return;
    }
    if (!_armatureData->parent) {
        kite::log("DragonBones: the armature data has been disposed.");
        return;
    }
    _lockUpdate = true;
    _advancedOnce = true;
    if (!_pendingActions.empty()) {
        std::vector<const ActionData*> actions;
        // Swapping empties the member first, so actions buffered while these run wait for the next
        // advance instead of changing the list being walked.
        actions.swap(_pendingActions);
        for (const ActionData* action : actions) {
            if (action->type != ActionType::Play) continue;
            // An action for a slot goes to the child armature that slot shows, and is dropped when
            // it shows none. A slot name not found here falls back to this armature.
            Slot* slot = action->slot ? getSlot(action->slot->name) : nullptr;
            Armature* target = slot ? slot->getShownChildArmature() : this;
            if (target && target->getAnimation()) target->getAnimation()->fadeIn(action->name);
        }
    }
    playPendingDefault();
    if (_animation) {
        _animation->advanceTime(passedTime);
    }
    const int cacheFrameIndex = _cacheFrameIndex;
    unsigned int cacheFrame = 0;
    CachedBonePoses* cached = _animation ? _animation->cachedBonePoses(cacheFrame) : nullptr;
    // A filled frame replaces the whole bone and constraint pass. Otherwise the pose is worked out
    // below and stored, and the frame is marked filled only once every bone has been written.
    if (cached && cached->has(cacheFrame)) {
        takeCachedPoses(*cached->frame(cacheFrame));
    } else {
        const std::size_t boneCount = _bones.size();
        for (std::size_t i = 0; i < boneCount; ++i) {
            // Bones and slots lie apart on the heap: the ones a few places on are asked
            // for while this one is worked on.
            if (i + 4 < boneCount) prefetchRange(_bones[i + 4], sizeof(Bone));
            Bone* bone = _bones[i];
            // Constraints run as soon as their end bone is updated, so bones further down the list
            // are updated after the chain has turned.
            bone->update(cacheFrameIndex);
            // Every constraint marks the bone it ends on.
            if (bone->_hasConstraint) updateConstraintsEndingOn(*bone, cacheFrameIndex);
        }
        if (cached) {
            keepCachedPoses(*cached->frame(cacheFrame));
            cached->markFilled(cacheFrame);
        }
    }
    // However many changes set these flags, one sort serves them all, and it comes before the
    // slots update so that they do so in their new order.
    if (_slotsDirty || _zOrderDirty) {
        _slotsDirty = _zOrderDirty = false;
        _sortSlots();
    }
    const std::size_t slotCount = _slots.size();
    for (std::size_t i = 0; i < slotCount; ++i) {
        // The slot's own fields and the first line of an engine slot's, where it keeps
        // what each frame writes.
        if (i + 4 < slotCount) prefetchRange(_slots[i + 4], sizeof(Slot) + 64);
        _slots[i]->update(cacheFrameIndex);
    }
    // Children keep their parent's pace: its animation's time scale slows them too.
    const float childTime = _animation ? passedTime * _animation->timeScale : passedTime;
    // With passedTime 0.1 and a time scale of 0.5, each child advances by 0.05. A child scales its
    // own children in the same way, so the factors multiply down the nesting.
    for (Slot* slot : _slots) {
        if (Armature* child = slot->getChildArmature()) {
            child->advanceTime(childTime);
        }
    }
    // Released before the proxy is told, so an advanceTime call made from dbUpdate is not
    // swallowed by the lock.
    _lockUpdate = false;
    if (_proxy) {
        _proxy->dbUpdate();
    }
}

// `first` starts a run of poses, one per bone in list order: bone 3 takes the fourth. The bone
// list must therefore have the same order and length as when keepCachedPoses filled the run.
// Clearing the dirty flags keeps the copied matrix and transform from being worked out again.
void Armature::takeCachedPoses(CachedBonePoses::Pose& first) {
    const CachedBonePoses::Pose* pose = &first;
    for (Bone* bone : _bones) {
        bone->globalTransformMatrix = pose->matrix;
        bone->global = pose->global;
        bone->_globalDirty = false;
        bone->_transformDirty = false;
        bone->_childrenTransformDirty = true;  // the slots follow
        ++pose;
    }
}

void Armature::keepCachedPoses(CachedBonePoses::Pose& first) {
    CachedBonePoses::Pose* pose = &first;
    for (Bone* bone : _bones) {
        // The global transform can lag behind the matrix until asked for. It is brought up to date
        // here because takeCachedPoses later marks the copy as current.
        bone->updateGlobalTransform();
        pose->matrix = bone->globalTransformMatrix;
        pose->global = bone->global;
        ++pose;
    }
}

// Null takes the armature off its clock. WorldClock gets both the old and the new clock, and
// either may be null.
void Armature::setClock(WorldClock* value) {
    if (_clock == value) {
        return;
    }
    WorldClock::moveBetweenClocks(this, _clock, value);
}

void Armature::render() {
    if (_proxy) {
        _proxy->dbRender();
    }
}

// With a DragonBones instance the armature is buffered there instead of being returned at once;
// without one it goes straight to the pool. Once cleared, a further call does nothing.
void Armature::dispose() {
    if (!_armatureData) {
        return;
    }
    _lockUpdate = true;
    if (_dragonBones) {
        _dragonBones->bufferObject(this);
    } else {
        returnToPool();
    }
}

// An empty name matches every bone and slot. Otherwise slots are matched by their parent bone's
// name, not their own, so a slot without a parent is reached only by the empty name.
void Armature::invalidUpdate(const std::string& boneName, bool updateSlot) {
    for (Bone* bone : _bones) {
        if (boneName.empty() || bone->getName() == boneName) {
            bone->invalidUpdate();
        }
    }
    if (!updateSlot) {
        return;
    }
    for (Slot* slot : _slots) {
        if (boneName.empty() || (slot->getParent() && slot->getParent()->getName() == boneName)) {
            slot->invalidUpdate();
        }
    }
}

// The list runs from low to high z order once sorted, so where slots overlap the rearmost one is
// returned.
Slot* Armature::containsPoint(float x, float y) const {
    for (Slot* slot : _slots) {
        if (slot->containsPoint(x, y)) {
            return slot;
        }
    }
    return nullptr;
}

// Each output pointer may be null, and all are left untouched when nothing is hit. Distances are
// compared squared, which keeps their order without a root: a hit 3 across and 4 down counts as
// 25. On a tie the slot listed first stays.
Slot* Armature::intersectsSegment(float xA, float yA, float xB, float yB, Point* pointA, Point* pointB,
                                  Point* normalRadians) const {
    // The slot whose outline the segment meets first (from its start) wins.
    Slot* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (Slot* slot : _slots) {
        Point hitA, hitB, normals;
        // -1 (both ends inside a rectangle) crosses no outline, so it is no hit.
        if (slot->intersectsSegment(xA, yA, xB, yB, &hitA, &hitB, &normals) <= 0) {
            continue;
        }
        const float dx = hitA.x - xA, dy = hitA.y - yA;
        const float distance = dx * dx + dy * dy;
        if (!nearest || distance < nearestDistance) {
            nearest = slot;
            nearestDistance = distance;
            if (pointA) *pointA = hitA;
            if (pointB) *pointB = hitB;
            if (normalRadians) *normalRadians = normals;
        }
    }
    return nearest;
}

Bone* Armature::getBone(const std::string& name) const {
    for (Bone* bone : _bones) {
        if (bone->getName() == name) {
            return bone;
        }
    }
    return nullptr;
}

Bone* Armature::getBoneByDisplay(void* display) const {
    Slot* slot = getSlotByDisplay(display);
    return slot ? slot->getParent() : nullptr;
}

Slot* Armature::getSlot(const std::string& name) const {
    for (Slot* slot : _slots) {
        if (slot->getName() == name) {
            return slot;
        }
    }
    return nullptr;
}

Slot* Armature::getSlotByDisplay(void* display) const {
    // Without this check, null would match the first slot that has no display.
    if (!display) {
        return nullptr;
    }
    for (Slot* slot : _slots) {
        if (slot->getDisplay() == display) {
            return slot;
        }
    }
    return nullptr;
}

IEventDispatcher* Armature::getEventDispatcher() const {
    return _proxy;
}

void Armature::setFlipX(bool value) {
    if (_flipX != value) {
        _flipX = value;
        invalidUpdate();
    }
}

void Armature::setFlipY(bool value) {
    if (_flipY != value) {
        _flipY = value;
        invalidUpdate();
    }
}

unsigned int Armature::getCacheFrameRate() const {
    return _armatureData ? _armatureData->cacheFrameRate : 0;
}

// The rate is stored in the armature data, so it applies to every armature built from the same
// data. All animations are checked before anything is set, so a refusal leaves the old rate whole.
// At rate 24, an animation of 2.5 seconds counts as ceil(60) + 1 = 61 frames.
void Armature::setCacheFrameRate(unsigned int value) {
    if (!_armatureData || _armatureData->cacheFrameRate == value) {
        return;
    }
    constexpr double maxCachedFrames = 100000.0;
    for (const auto& entry : _armatureData->animations) {
        const double frames = std::ceil(static_cast<double>(entry.second->duration) * value) + 1.0;
        if (frames > maxCachedFrames) {
            kite::log("DragonBones: cache frame rate %u refused: animation \"%s\" would cache %.0f frames", value,
                      entry.first.c_str(), frames);
            return;
        }
    }
    _armatureData->setCacheFrame(value);
    for (Slot* slot : _slots) {
        // Goes through all the displays a slot can show, not just the current one. A child that
        // already has a rate keeps it, so setting 0 here does not switch off its caching.
        for (const Slot::DisplayEntry& entry : slot->getDisplayList()) {
            auto* child = entry.second == DisplayType::Armature ? static_cast<Armature*>(entry.first) : nullptr;
            if (child && child->getCacheFrameRate() == 0) {
                child->setCacheFrameRate(value);
            }
        }
    }
}

// Leaves the clock first, while the armature is still whole, then returns the parts to their pools
// before the lists holding them are emptied. The proxy is told after the parts have gone, so
// dbClear must not rely on bones or slots.
void Armature::clearObject() {
    if (_clock) {
        setClock(nullptr);
    }
    for (EventObject* action : _actions) {
        action->returnToPool();
    }
    if (_animation) {
        _animation->returnToPool();
    }
    for (Constraint* constraint : _constraints) {
        constraint->returnToPool();
    }
    for (Slot* slot : _slots) {
        slot->returnToPool();
    }
    for (Bone* bone : _bones) {
        bone->returnToPool();
    }
    if (_proxy) {
        _proxy->dbClear();
    }
    inheritAnimation = true;
    userData = nullptr;
    _lockUpdate = _slotsDirty = _zOrderDirty = _flipX = _flipY = false;
    _cacheFrameIndex = -1;
    _bones.clear();
    touchRenderState();
    _slots.clear();
    _constraints.clear();
    _actions.clear();
    _pendingActions.clear();
    _pendingDefaultPlay = false;
    _pendingDefaultByName = false;
    _advancedOnce = false;
    // Null here is what lets init run again when the object is reused. The display, proxy and
    // texture pointers below are only dropped, not freed.
    _armatureData = nullptr;
    _animation = nullptr;
    _proxy = nullptr;
    _display = nullptr;
    _replaceTextureAtlasData = nullptr;
    _replacedTexture = nullptr;
    _dragonBones = nullptr;
    _clock = nullptr;
    _parent = nullptr;
}

}  // namespace dragonBones
