/*
 * Looks up a skeleton's descriptions by name and deletes them when the skeleton data goes. The
 * finders share two helpers that walk a list from the front, so the first of two items with one
 * name wins, and a miss gives null or -1. An index found here is a position in the matching list.
 */
#include "spine/runtime/SkeletonData.h"

#include "spine/runtime/Animation.h"
#include "spine/runtime/BoneData.h"
#include "spine/runtime/EventData.h"
#include "spine/runtime/IkConstraintData.h"
#include "spine/runtime/PathConstraintData.h"
#include "spine/runtime/Skin.h"
#include "spine/runtime/SlotData.h"
#include "spine/runtime/TransformConstraintData.h"

namespace spine {

namespace {

// The list is emptied too, so it holds no dangling pointers while the later groups are deleted.
template <typename T>
void deleteAll(Vector<T*>& items) {
    for (size_t i = 0; i < items.size(); ++i) delete items[i];
    items.clear();
}

// The cost grows with the list, which is why the JSON reader finds bones and slots through its own
// NameIndex.
template <typename T>
int indexByName(Vector<T*>& items, const String& name) {
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->getName() == name) return (int)i;
    }
    return -1;
}

template <typename T>
T* findByName(Vector<T*>& items, const String& name) {
    int index = indexByName(items, name);
    return index < 0 ? nullptr : items[index];
}

}  // namespace

SkeletonData::SkeletonData() : _defaultSkin(nullptr), _x(0), _y(0), _width(0), _height(0), _fps(0) {}

// Animations and skins go first: their timelines and attachments point into the rest.
SkeletonData::~SkeletonData() {
    deleteAll(_animations);
    // The default skin gets no delete of its own: the JSON reader takes it from this list.
    deleteAll(_skins);
    deleteAll(_ikConstraints);
    deleteAll(_transformConstraints);
    deleteAll(_pathConstraints);
    deleteAll(_events);
    deleteAll(_slots);
    deleteAll(_bones);
}

BoneData* SkeletonData::findBone(const String& name) { return findByName(_bones, name); }
int SkeletonData::findBoneIndex(const String& name) { return indexByName(_bones, name); }
SlotData* SkeletonData::findSlot(const String& name) { return findByName(_slots, name); }
int SkeletonData::findSlotIndex(const String& name) { return indexByName(_slots, name); }
Skin* SkeletonData::findSkin(const String& name) { return findByName(_skins, name); }
EventData* SkeletonData::findEvent(const String& name) { return findByName(_events, name); }
Animation* SkeletonData::findAnimation(const String& name) { return findByName(_animations, name); }
IkConstraintData* SkeletonData::findIkConstraint(const String& name) { return findByName(_ikConstraints, name); }
TransformConstraintData* SkeletonData::findTransformConstraint(const String& name) {
    return findByName(_transformConstraints, name);
}
PathConstraintData* SkeletonData::findPathConstraint(const String& name) { return findByName(_pathConstraints, name); }
int SkeletonData::findPathConstraintIndex(const String& name) { return indexByName(_pathConstraints, name); }

}  // namespace spine
