#include "spine/runtime/Skeleton.h"

#include <cfloat>
#include <cstdint>
#include <new>

#include "foundation/Log.h"
#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/IkConstraint.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/MathUtil.h"
#include "spine/runtime/MeshAttachment.h"
#include "spine/runtime/PathAttachment.h"
#include "spine/runtime/PathConstraint.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/Prefetch.h"
#include "spine/runtime/RegionAttachment.h"
#include "spine/runtime/SkeletonData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/Slot.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TransformConstraint.h"
#include "spine/runtime/TransformConstraintData.h"

namespace spine {

namespace {
constexpr size_t kLine = 64;
// Each slot starts a line, so what drawing reads of it is that one line.
constexpr size_t kSlotStride = (sizeof(Slot) + kLine - 1) / kLine * kLine;
// Bones lie one after another from a line's start, in the order of their data, which the
// timelines and the world transform mostly follow: a skeleton's bones are one run of lines.
constexpr size_t kBoneStride = BoneRun::kStride;

// Memory for bytes from the start of a line; the block as allocated, to free, goes to block.
char* allocateLines(size_t bytes, char** block) {
    *block = SpineExtension::alloc<char>(bytes + kLine, __FILE__, __LINE__);
    const auto address = reinterpret_cast<uintptr_t>(*block);
    return reinterpret_cast<char*>((address + kLine - 1) & ~uintptr_t(kLine - 1));
}
}  // namespace

Skeleton::Skeleton(SkeletonData* data)
    : _data(data), _skin(nullptr), _color(1, 1, 1, 1), _time(0), _scaleX(1), _scaleY(1), _x(0), _y(0) {
    Vector<BoneData*>& boneDatas = data->getBones();
    _bones.ensureCapacity(boneDatas.size());
    _boneChildren.setSize(boneDatas.size(), Vector<Bone*>());
    _worlds = reinterpret_cast<Bone::World*>(allocateLines(boneDatas.size() * sizeof(Bone::World), &_worldBlock));
    _boneLines = allocateLines(boneDatas.size() * kBoneStride, &_boneBlock);
    for (size_t i = 0; i < boneDatas.size(); ++i) {
        BoneData* boneData = boneDatas[i];
        Bone* parent = boneData->getParent() ? _bones[boneData->getParent()->getIndex()] : nullptr;
        Bone::World* world = new (&_worlds[i]) Bone::World();
        Bone* bone = new (_boneLines + i * kBoneStride) Bone(*boneData, *this, parent, *world);
        if (parent) parent->getChildren().add(bone);
        _bones.add(bone);
    }
    Vector<SlotData*>& slotDatas = data->getSlots();
    _slots.ensureCapacity(slotDatas.size());
    _drawOrder.ensureCapacity(slotDatas.size());
    _slotLines = allocateLines(slotDatas.size() * kSlotStride, &_slotBlock);
    for (size_t i = 0; i < slotDatas.size(); ++i) {
        SlotData* slotData = slotDatas[i];
        Slot* slot = new (_slotLines + i * kSlotStride) Slot(*slotData, *_bones[slotData->getBoneData().getIndex()]);
        _slots.add(slot);
        _drawOrder.add(slot);
    }
    for (size_t i = 0; i < data->getIkConstraints().size(); ++i)
        _ikConstraints.add(new (__FILE__, __LINE__) IkConstraint(*data->getIkConstraints()[i], *this));
    for (size_t i = 0; i < data->getTransformConstraints().size(); ++i)
        _transformConstraints.add(new (__FILE__, __LINE__) TransformConstraint(*data->getTransformConstraints()[i], *this));
    for (size_t i = 0; i < data->getPathConstraints().size(); ++i)
        _pathConstraints.add(new (__FILE__, __LINE__) PathConstraint(*data->getPathConstraints()[i], *this));
    updateCache();
}

Skeleton::~Skeleton() {
    for (size_t i = 0; i < _bones.size(); ++i) _bones[i]->~Bone();
    for (size_t i = 0; i < _slots.size(); ++i) _slots[i]->~Slot();
    for (size_t i = 0; i < _ikConstraints.size(); ++i) delete _ikConstraints[i];
    for (size_t i = 0; i < _transformConstraints.size(); ++i) delete _transformConstraints[i];
    for (size_t i = 0; i < _pathConstraints.size(); ++i) delete _pathConstraints[i];
    SpineExtension::free(_worldBlock, __FILE__, __LINE__);
    SpineExtension::free(_boneBlock, __FILE__, __LINE__);
    SpineExtension::free(_slotBlock, __FILE__, __LINE__);
    SpineExtension::forget(&_color, __FILE__, __LINE__);
}

bool Skeleton::skinHasConstraint(void* constraintData) {
    return _skin && _skin->getConstraints().contains(static_cast<ConstraintData*>(constraintData));
}

void Skeleton::updateCache() {
    _updateCache.clear();
    _updateCacheReset.clear();
    for (size_t i = 0; i < _bones.size(); ++i) {
        Bone* bone = _bones[i];
        bone->setSorted(bone->getData().isSkinRequired());
        bone->setActive(!bone->isSorted());
    }
    if (_skin) {
        Vector<BoneData*>& skinBones = _skin->getBones();
        for (size_t i = 0; i < skinBones.size(); ++i) {
            int index = skinBones[i]->getIndex();
            if (index < 0 || (size_t)index >= _bones.size()) continue;
            for (Bone* bone = _bones[index]; bone; bone = bone->getParent()) {
                bone->setSorted(false);
                bone->setActive(true);
            }
        }
    }
    size_t constraintCount = _ikConstraints.size() + _transformConstraints.size() + _pathConstraints.size();
    for (size_t order = 0; order < constraintCount; ++order) {
        bool found = false;
        for (size_t i = 0; i < _ikConstraints.size() && !found; ++i) {
            if (_ikConstraints[i]->getData().getOrder() == order) {
                sortIkConstraint(_ikConstraints[i]);
                found = true;
            }
        }
        for (size_t i = 0; i < _transformConstraints.size() && !found; ++i) {
            if (_transformConstraints[i]->getData().getOrder() == order) {
                sortTransformConstraint(_transformConstraints[i]);
                found = true;
            }
        }
        for (size_t i = 0; i < _pathConstraints.size() && !found; ++i) {
            if (_pathConstraints[i]->getData().getOrder() == order) {
                sortPathConstraint(_pathConstraints[i]);
                found = true;
            }
        }
    }
    for (size_t i = 0; i < _bones.size(); ++i) sortBone(_bones[i]);
    const BoneRun run = getBoneRun();
    _cacheIsBoneRun = _updateCache.size() == run.size();
    for (size_t i = 0; i < _updateCache.size() && _cacheIsBoneRun; ++i) _cacheIsBoneRun = _updateCache[i] == &run[i];
}

void Skeleton::printUpdateCache() {
    for (size_t i = 0; i < _updateCache.size(); ++i) {
        Updatable* updatable = _updateCache[i];
        if (Bone* bone = dynamic_cast<Bone*>(updatable)) {
            kite::log("bone %s", bone->getData().getName().buffer());
        } else if (IkConstraint* ik = dynamic_cast<IkConstraint*>(updatable)) {
            kite::log("ik %s", ik->getData().getName().buffer());
        } else if (TransformConstraint* transform = dynamic_cast<TransformConstraint*>(updatable)) {
            kite::log("transform %s", transform->getData().getName().buffer());
        } else if (PathConstraint* path = dynamic_cast<PathConstraint*>(updatable)) {
            kite::log("path %s", path->getData().getName().buffer());
        }
    }
}

void Skeleton::sortIkConstraint(IkConstraint* constraint) {
    Bone* target = constraint->getTarget();
    Vector<Bone*>& constrained = constraint->getBones();
    constraint->setActive(target && target->isActive() && constrained.size() > 0 &&
                          (!constraint->getData().isSkinRequired() || skinHasConstraint(&constraint->getData())));
    if (!constraint->isActive()) return;
    sortBone(target);
    Bone* parent = constrained[0];
    sortBone(parent);
    if (constrained.size() > 1) {
        Bone* child = constrained[constrained.size() - 1];
        if (!_updateCache.contains(child)) _updateCacheReset.add(child);
    }
    _updateCache.add(constraint);
    sortReset(parent->getChildren());
    constrained[constrained.size() - 1]->setSorted(true);
}

void Skeleton::sortPathConstraint(PathConstraint* constraint) {
    Slot* slot = constraint->getTarget();
    constraint->setActive(slot && slot->getBone().isActive() &&
                          (!constraint->getData().isSkinRequired() || skinHasConstraint(&constraint->getData())));
    if (!constraint->isActive()) return;
    size_t slotIndex = slot->getData().getIndex();
    Bone& slotBone = slot->getBone();
    if (_skin) sortPathConstraintAttachment(_skin, slotIndex, slotBone);
    if (_data->getDefaultSkin() && _data->getDefaultSkin() != _skin)
        sortPathConstraintAttachment(_data->getDefaultSkin(), slotIndex, slotBone);
    if (slot->getAttachment()) sortPathConstraintAttachment(slot->getAttachment(), slotBone);
    Vector<Bone*>& constrained = constraint->getBones();
    for (size_t i = 0; i < constrained.size(); ++i) sortBone(constrained[i]);
    _updateCache.add(constraint);
    for (size_t i = 0; i < constrained.size(); ++i) sortReset(constrained[i]->getChildren());
    for (size_t i = 0; i < constrained.size(); ++i) constrained[i]->setSorted(true);
}

void Skeleton::sortTransformConstraint(TransformConstraint* constraint) {
    Bone* target = constraint->getTarget();
    constraint->setActive(target && target->isActive() &&
                          (!constraint->getData().isSkinRequired() || skinHasConstraint(&constraint->getData())));
    if (!constraint->isActive()) return;
    sortBone(target);
    Vector<Bone*>& constrained = constraint->getBones();
    if (constraint->getData().isLocal()) {
        for (size_t i = 0; i < constrained.size(); ++i) {
            Bone* child = constrained[i];
            if (child->getParent()) sortBone(child->getParent());
            if (!_updateCache.contains(child)) _updateCacheReset.add(child);
        }
    } else {
        for (size_t i = 0; i < constrained.size(); ++i) sortBone(constrained[i]);
    }
    _updateCache.add(constraint);
    for (size_t i = 0; i < constrained.size(); ++i) sortReset(constrained[i]->getChildren());
    for (size_t i = 0; i < constrained.size(); ++i) constrained[i]->setSorted(true);
}

void Skeleton::sortPathConstraintAttachment(Skin* skin, size_t slotIndex, Bone& slotBone) {
    Vector<Vector<Skin::AttachmentEntry>>& entries = skin->getEntries();
    if (slotIndex >= entries.size()) return;
    for (size_t i = 0; i < entries[slotIndex].size(); ++i)
        sortPathConstraintAttachment(entries[slotIndex][i].attachment, slotBone);
}

void Skeleton::sortPathConstraintAttachment(Attachment* attachment, Bone& slotBone) {
    PathAttachment* path = dynamic_cast<PathAttachment*>(attachment);
    if (!path) return;
    Vector<size_t>& pathBones = path->getBones();
    if (pathBones.size() == 0) {
        sortBone(&slotBone);
        return;
    }
    for (size_t i = 0; i < pathBones.size();) {
        size_t n = pathBones[i++];
        n += i;
        for (; i < n && i < pathBones.size(); ++i) {
            if (pathBones[i] < _bones.size()) sortBone(_bones[pathBones[i]]);
        }
    }
}

void Skeleton::sortBone(Bone* bone) {
    if (bone->isSorted()) return;
    if (bone->getParent()) sortBone(bone->getParent());
    bone->setSorted(true);
    _updateCache.add(bone);
}

void Skeleton::sortReset(Vector<Bone*>& bones) {
    for (size_t i = 0; i < bones.size(); ++i) {
        Bone* bone = bones[i];
        if (!bone->isActive()) continue;
        if (bone->isSorted()) sortReset(bone->getChildren());
        bone->setSorted(false);
    }
}

void Skeleton::resetAppliedPoses() {
    for (size_t i = 0; i < _updateCacheReset.size(); ++i) {
        Bone* bone = _updateCacheReset[i];
        bone->setAX(bone->getX());
        bone->setAY(bone->getY());
        bone->setAppliedRotation(bone->getRotation());
        bone->setAScaleX(bone->getScaleX());
        bone->setAScaleY(bone->getScaleY());
        bone->setAShearX(bone->getShearX());
        bone->setAShearY(bone->getShearY());
        bone->setAppliedValid(true);
    }
}

void Skeleton::updateWorldTransform() {
    resetAppliedPoses();
    // Nothing an entry updates changes the cache, but the compiler cannot know that the
    // bones' stores leave its size and buffer alone: read them once.
    Updatable* const* cache = _updateCache.buffer();
    if (poseBonesOnly(cache, _updateCache.size())) return;
    for (size_t i = 0, n = _updateCache.size(); i < n; ++i) {
        Updatable* updatable = cache[i];
        if (updatable->isBone()) {
            static_cast<Bone*>(updatable)->updateWorldTransform();
        } else {
            updatable->update();
        }
    }
}

namespace {
// The entries of an update order that holds nothing but bones, as bones.
struct CachedBones {
    Updatable* const* cache;
    Bone& operator[](size_t index) const { return *static_cast<Bone*>(cache[index]); }
};
}  // namespace

// A cache of bones alone, the common case, poses each bone from its own local values only,
// which no earlier entry changes.
bool Skeleton::poseBonesOnly(Updatable* const* cache, size_t count) {
    if (_cacheIsBoneRun) return poseInOrder(getBoneRun(), count);
    for (size_t i = 0; i < count; ++i) {
        if (!cache[i]->isBone()) return false;
    }
    return poseInOrder(CachedBones{cache}, count);
}

// The bones' angles' sines and cosines are all computed first, four at a time, then the
// bones are posed in order with them; false, having posed none, without room for them.
template <typename Bones>
bool Skeleton::poseInOrder(const Bones& bones, size_t count) {
    size_t padded = (count + 3) & ~(size_t)3;
    // Scratch on the stack for skeletons of common sizes: it stays in the nearest cache from
    // one skeleton to the next, where each skeleton's own would be more lines to wait for.
    constexpr size_t kStackBones = 128;
    alignas(16) float stackScratch[kStackBones * 3];
    float* angles = stackScratch;
    if (padded > kStackBones) {
        if (_angleScratch.size() < padded * 3 && !_angleScratch.setSize(padded * 3, 0)) return false;
        angles = _angleScratch.buffer();
    }
    float* sines = angles + padded;
    float* cosines = sines + padded;
    // Unrolled: the loop's own count and test are a third of each step.
#if defined(__clang__)
#pragma unroll 4
#elif defined(__GNUC__)
#pragma GCC unroll 4
#endif
    for (size_t i = 0; i < count; ++i) angles[i] = bones[i].localAxisAngle();
    for (size_t i = count; i < padded; ++i) angles[i] = 0;
    for (size_t i = 0; i < padded; i += 4) MathUtil::sinCosDeg4(angles + i, sines + i, cosines + i);
#if defined(__clang__)
#pragma unroll 2
#elif defined(__GNUC__)
#pragma GCC unroll 2
#endif
    for (size_t i = 0; i < count; ++i) bones[i].updateWorldTransform(sines[i], cosines[i]);
    return true;
}

void Skeleton::prefetchPose() const {
    // The timelines of bones and an update order of the bone block find bones in the block.
    if (!_cacheIsBoneRun) prefetchBytes(_updateCache.buffer(), _updateCache.size() * sizeof(Updatable*));
    prefetchBytes(_boneLines, _bones.size() * kBoneStride);
    prefetchBytes(_worlds, _bones.size() * sizeof(Bone::World));
}

void Skeleton::prefetchDrawing() const {
    prefetchBytes(_drawOrder.buffer(), _drawOrder.size() * sizeof(Slot*));
    // Drawing reads a slot's first line only.
    for (size_t i = 0; i < _slots.size(); ++i) __builtin_prefetch(_slotLines + i * kSlotStride);
    prefetchBytes(_worlds, _bones.size() * sizeof(Bone::World));
}

void Skeleton::updateWorldTransform(Bone* parent) {
    if (!parent) {
        updateWorldTransform();
        return;
    }
    Bone* root = getRootBone();
    if (!root) return;
    resetAppliedPoses();
    float pa = parent->getA(), pb = parent->getB(), pc = parent->getC(), pd = parent->getD();
    root->setWorldX(pa * _x + pb * _y + parent->getWorldX());
    root->setWorldY(pc * _x + pd * _y + parent->getWorldY());
    float rotationY = root->getRotation() + 90 + root->getShearY();
    float la = MathUtil::cosDeg(root->getRotation() + root->getShearX()) * root->getScaleX();
    float lb = MathUtil::cosDeg(rotationY) * root->getScaleY();
    float lc = MathUtil::sinDeg(root->getRotation() + root->getShearX()) * root->getScaleX();
    float ld = MathUtil::sinDeg(rotationY) * root->getScaleY();
    root->setA((pa * la + pb * lc) * _scaleX);
    root->setB((pa * lb + pb * ld) * _scaleX);
    root->setC((pc * la + pd * lc) * _scaleY);
    root->setD((pc * lb + pd * ld) * _scaleY);
    for (size_t i = 0; i < _updateCache.size(); ++i) {
        if (_updateCache[i] != root) _updateCache[i]->update();
    }
}

void Skeleton::setToSetupPose() {
    setBonesToSetupPose();
    setSlotsToSetupPose();
}

void Skeleton::setBonesToSetupPose() {
    for (size_t i = 0; i < _bones.size(); ++i) _bones[i]->setToSetupPose();
    for (size_t i = 0; i < _ikConstraints.size(); ++i) {
        IkConstraint* c = _ikConstraints[i];
        IkConstraintData& d = c->getData();
        c->setBendDirection(d.getBendDirection());
        c->setCompress(d.getCompress());
        c->setStretch(d.getStretch());
        c->setMix(d.getMix());
        c->setSoftness(d.getSoftness());
    }
    for (size_t i = 0; i < _transformConstraints.size(); ++i) {
        TransformConstraint* c = _transformConstraints[i];
        TransformConstraintData& d = c->getData();
        c->setRotateMix(d.getRotateMix());
        c->setTranslateMix(d.getTranslateMix());
        c->setScaleMix(d.getScaleMix());
        c->setShearMix(d.getShearMix());
    }
    for (size_t i = 0; i < _pathConstraints.size(); ++i) {
        PathConstraint* c = _pathConstraints[i];
        PathConstraintData& d = c->getData();
        c->setPosition(d.getPosition());
        c->setSpacing(d.getSpacing());
        c->setRotateMix(d.getRotateMix());
        c->setTranslateMix(d.getTranslateMix());
    }
}

void Skeleton::setSlotsToSetupPose() {
    _drawOrder.clearAndAddAll(_slots);
    for (size_t i = 0; i < _slots.size(); ++i) _slots[i]->setToSetupPose();
}

Bone* Skeleton::findBone(const String& name) {
    int index = findBoneIndex(name);
    return index < 0 ? nullptr : _bones[index];
}

int Skeleton::findBoneIndex(const String& name) {
    if (name.isNull()) return -1;
    for (size_t i = 0; i < _bones.size(); ++i) {
        if (_bones[i]->getData().getName() == name) return (int)i;
    }
    return -1;
}

Slot* Skeleton::findSlot(const String& name) {
    int index = findSlotIndex(name);
    return index < 0 ? nullptr : _slots[index];
}

int Skeleton::findSlotIndex(const String& name) {
    if (name.isNull()) return -1;
    for (size_t i = 0; i < _slots.size(); ++i) {
        if (_slots[i]->getData().getName() == name) return (int)i;
    }
    return -1;
}

IkConstraint* Skeleton::findIkConstraint(const String& name) {
    for (size_t i = 0; i < _ikConstraints.size(); ++i) {
        if (_ikConstraints[i]->getData().getName() == name) return _ikConstraints[i];
    }
    return nullptr;
}

TransformConstraint* Skeleton::findTransformConstraint(const String& name) {
    for (size_t i = 0; i < _transformConstraints.size(); ++i) {
        if (_transformConstraints[i]->getData().getName() == name) return _transformConstraints[i];
    }
    return nullptr;
}

PathConstraint* Skeleton::findPathConstraint(const String& name) {
    for (size_t i = 0; i < _pathConstraints.size(); ++i) {
        if (_pathConstraints[i]->getData().getName() == name) return _pathConstraints[i];
    }
    return nullptr;
}

void Skeleton::setSkin(const String& name) {
    Skin* skin = _data->findSkin(name);
    if (!skin) {
        kite::log("spine: skin not found: %s", name.buffer() ? name.buffer() : "");
        return;
    }
    setSkin(skin);
}

void Skeleton::setSkin(Skin* newSkin) {
    if (_skin == newSkin) return;
    if (newSkin) {
        if (_skin) {
            newSkin->attachAll(*this, *_skin);
        } else {
            for (size_t i = 0; i < _slots.size(); ++i) {
                Slot* slot = _slots[i];
                const String& name = slot->getData().getAttachmentName();
                if (name.isEmpty()) continue;
                Attachment* attachment = newSkin->getAttachment(i, name);
                if (attachment) slot->setAttachment(attachment);
            }
        }
    }
    _skin = newSkin;
    updateCache();
}

Attachment* Skeleton::getAttachment(const String& slotName, const String& attachmentName) {
    return getAttachment(_data->findSlotIndex(slotName), attachmentName);
}

Attachment* Skeleton::getAttachment(int slotIndex, const String& attachmentName) {
    if (slotIndex < 0 || attachmentName.isEmpty()) return nullptr;
    if (_skin) {
        Attachment* attachment = _skin->getAttachment(slotIndex, attachmentName);
        if (attachment) return attachment;
    }
    Skin* defaultSkin = _data->getDefaultSkin();
    return defaultSkin ? defaultSkin->getAttachment(slotIndex, attachmentName) : nullptr;
}

void Skeleton::setAttachment(const String& slotName, const String& attachmentName) {
    int index = findSlotIndex(slotName);
    if (index < 0) {
        kite::log("spine: slot not found: %s", slotName.buffer() ? slotName.buffer() : "");
        return;
    }
    Slot* slot = _slots[index];
    Attachment* attachment = nullptr;
    if (!attachmentName.isEmpty()) {
        attachment = getAttachment(index, attachmentName);
        if (!attachment) {
            kite::log("spine: attachment not found: %s, for slot: %s", attachmentName.buffer(), slotName.buffer());
            return;
        }
    }
    slot->setAttachment(attachment);
}

void Skeleton::getBounds(float& outX, float& outY, float& outWidth, float& outHeight, Vector<float>& outVertexBuffer) {
    float minX = FLT_MAX, minY = FLT_MAX, maxX = -FLT_MAX, maxY = -FLT_MAX;
    for (size_t i = 0; i < _drawOrder.size(); ++i) {
        Slot* slot = _drawOrder[i];
        if (!slot->getBone().isActive()) continue;
        Attachment* attachment = slot->getAttachment();
        size_t count = 0;
        if (RegionAttachment* region = dynamic_cast<RegionAttachment*>(attachment)) {
            count = 8;
            outVertexBuffer.setSize(8, 0);
            region->computeWorldVertices(slot->getBone(), outVertexBuffer.buffer(), 0, 2);
        } else if (MeshAttachment* mesh = dynamic_cast<MeshAttachment*>(attachment)) {
            count = mesh->getWorldVerticesLength();
            outVertexBuffer.setSize(count, 0);
            mesh->computeWorldVertices(*slot, 0, count, outVertexBuffer.buffer(), 0, 2);
        }
        for (size_t j = 0; j + 1 < count; j += 2) {
            float x = outVertexBuffer[j], y = outVertexBuffer[j + 1];
            minX = MathUtil::min(minX, x);
            minY = MathUtil::min(minY, y);
            maxX = MathUtil::max(maxX, x);
            maxY = MathUtil::max(maxY, y);
        }
    }
    outX = minX;
    outY = minY;
    outWidth = maxX - minX;
    outHeight = maxY - minY;
}

Bone* Skeleton::getRootBone() { return _bones.size() ? _bones[0] : nullptr; }

}  // namespace spine
