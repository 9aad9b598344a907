#pragma once

#include <cstddef>

#include "spine/runtime/Bone.h"
#include "spine/runtime/BoneRun.h"
#include "spine/runtime/Color.h"
#include "spine/runtime/SpineObject.h"
#include "spine/runtime/SpineString.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Attachment;
class Bone;
class IkConstraint;
class PathAttachment;
class PathConstraint;
class Skin;
class SkeletonData;
class Slot;
class TransformConstraint;
class Updatable;

// One posable instance of skeleton data.
class Skeleton : public SpineObject {
public:
    explicit Skeleton(SkeletonData* data);
    ~Skeleton() override;
    Skeleton(const Skeleton&) = delete;
    Skeleton& operator=(const Skeleton&) = delete;

    // Orders bones and constraints so that each is updated after what it depends on; call
    // after bones, constraints or the skin change.
    void updateCache();
    void printUpdateCache();
    void updateWorldTransform();
    // Poses with a parent bone standing in for the skeleton's own placement.
    void updateWorldTransform(Bone* parent);
    // Ask the caches for what the next world transform reads and writes (the bones, their
    // world entries, the update order unless it is the bone block), or for what drawing reads
    // (the draw order, the slots' first lines, the world entries), while the skeleton before
    // is worked on.
    void prefetchPose() const;
    void prefetchDrawing() const;

    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    Bone* findBone(const String& name);
    int findBoneIndex(const String& name);
    Slot* findSlot(const String& name);
    int findSlotIndex(const String& name);
    IkConstraint* findIkConstraint(const String& name);
    TransformConstraint* findTransformConstraint(const String& name);
    PathConstraint* findPathConstraint(const String& name);

    void setSkin(const String& name);
    void setSkin(Skin* skin);
    Attachment* getAttachment(const String& slotName, const String& attachmentName);
    Attachment* getAttachment(int slotIndex, const String& attachmentName);
    void setAttachment(const String& slotName, const String& attachmentName);

    // The axis-aligned box around every visible region and mesh; the buffer is scratch.
    void getBounds(float& outX, float& outY, float& outWidth, float& outHeight, Vector<float>& outVertexBuffer);

    Bone* getRootBone();
    SkeletonData* getData() { return _data; }
    Vector<Bone*>& getBones() { return _bones; }
    // The same bones, found by their place in the skeleton's block.
    BoneRun getBoneRun() const { return BoneRun(_boneLines, _bones.size()); }
    // The children of the bone of the given index: apart from the bones, which then take fewer
    // lines each in the frame's passes over them.
    Vector<Bone*>& getBoneChildren(size_t boneIndex) { return _boneChildren[boneIndex]; }
    Vector<Updatable*>& getUpdateCacheList() { return _updateCache; }
    Vector<Slot*>& getSlots() { return _slots; }
    Vector<Slot*>& getDrawOrder() { return _drawOrder; }
    Vector<IkConstraint*>& getIkConstraints() { return _ikConstraints; }
    Vector<PathConstraint*>& getPathConstraints() { return _pathConstraints; }
    Vector<TransformConstraint*>& getTransformConstraints() { return _transformConstraints; }
    Skin* getSkin() { return _skin; }
    Color& getColor() { return _color; }
    float getTime() const { return _time; }
    void setTime(float value) { _time = value; }
    void update(float delta) { _time += delta; }
    void setPosition(float x, float y) {
        _x = x;
        _y = y;
    }
    float getX() const { return _x; }
    void setX(float value) { _x = value; }
    float getY() const { return _y; }
    void setY(float value) { _y = value; }
    float getScaleX() const { return _scaleX; }
    void setScaleX(float value) { _scaleX = value; }
    float getScaleY() const { return _scaleY; }
    void setScaleY(float value) { _scaleY = value; }
    // The greatest attachment state any of the slots has held: an animation state looking
    // for slots in a state above it knows none is, without visiting them.
    int getAttachmentStateCeiling() const { return _attachmentStateCeiling; }
    void raiseAttachmentStateCeiling(int state) {
        if (state > _attachmentStateCeiling) _attachmentStateCeiling = state;
    }

private:
    void sortIkConstraint(IkConstraint* constraint);
    void sortPathConstraint(PathConstraint* constraint);
    void sortTransformConstraint(TransformConstraint* constraint);
    void sortPathConstraintAttachment(Skin* skin, size_t slotIndex, Bone& slotBone);
    void sortPathConstraintAttachment(Attachment* attachment, Bone& slotBone);
    void sortBone(Bone* bone);
    // Bones a constraint poses from their local values start each update from those values.
    void resetAppliedPoses();
    static void sortReset(Vector<Bone*>& bones);
    // Poses the bones of a cache that holds nothing else; false, having posed none, when it
    // holds something else.
    bool poseBonesOnly(Updatable* const* cache, size_t count);
    // Poses count bones in the order bones[0], bones[1], ... each from its own local values.
    template <typename Bones>
    bool poseInOrder(const Bones& bones, size_t count);
    bool skinHasConstraint(void* constraintData);

    SkeletonData* _data;
    // The blocks as allocated of the bones' world entries (two to a 64-byte line, in the
    // bones' order), of the bones (one after another) and of the slots (in the order of their
    // data, each from a line's start); and where each starts on a line.
    char* _worldBlock = nullptr;
    char* _boneBlock = nullptr;
    char* _slotBlock = nullptr;
    Bone::World* _worlds = nullptr;
    char* _boneLines = nullptr;
    char* _slotLines = nullptr;
    Vector<Bone*> _bones;
    Vector<Vector<Bone*>> _boneChildren;
    Vector<Slot*> _slots;
    Vector<Slot*> _drawOrder;
    Vector<IkConstraint*> _ikConstraints;
    Vector<TransformConstraint*> _transformConstraints;
    Vector<PathConstraint*> _pathConstraints;
    Vector<Updatable*> _updateCache;
    Vector<Bone*> _updateCacheReset;
    // Angles, sines and cosines of the bones in the cache, scratch of each world transform
    // of a skeleton with more bones than the stack holds.
    Vector<float> _angleScratch;
    Skin* _skin;
    Color _color;
    float _time;
    float _scaleX, _scaleY;
    float _x, _y;
    // Slots start in state 0.
    int _attachmentStateCeiling = 0;
    // The update order is every bone in the order of the bone block, the common case: the
    // world transform then walks the block instead of the order's pointers.
    bool _cacheIsBoneRun = false;
};

}  // namespace spine
