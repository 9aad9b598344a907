/*
 * Collects the parts of an armature, orders its bones for updating and gives everything back to
 * the pool when cleared. The add methods file each named part in a map that owns it; the sorted
 * lists and the default skin and animation are further pointers to the same objects. sortBones
 * reads the constraints, so it has to run after bones and constraints have been added.
 */
#include "dragonbones/runtime/model/ArmatureData.h"

#include <algorithm>

#include "dragonbones/runtime/model/ActionData.h"
#include "dragonbones/runtime/model/AnimationData.h"
#include "dragonbones/runtime/model/BoneData.h"
#include "dragonbones/runtime/model/ConstraintData.h"
#include "dragonbones/runtime/model/MeshDisplayData.h"
#include "dragonbones/runtime/model/SkinData.h"
#include "dragonbones/runtime/model/SlotData.h"
#include "dragonbones/runtime/model/UserData.h"

namespace dragonBones {

namespace {

template <class T>
T* findNamed(const std::map<std::string, T*>& map, const std::string& name) {
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

// Each entry must be non-null, which the add methods ensure by refusing null.
template <class T>
void returnAll(std::map<std::string, T*>& map) {
    for (auto& entry : map) {
        entry.second->returnToPool();
    }
    map.clear();
}

}  // namespace

// The name is the map key, so it must be set before the call and stay unchanged afterwards. On
// false, for null or a taken name, nothing is stored and the caller still owns the bone.
bool ArmatureData::addBone(BoneData* value) {
    if (!value || bones.count(value->name)) {
        return false;
    }
    bones[value->name] = value;
    sortedBones.push_back(value);
    return true;
}

bool ArmatureData::addSlot(SlotData* value) {
    if (!value || slots.count(value->name)) {
        return false;
    }
    slots[value->name] = value;
    sortedSlots.push_back(value);
    return true;
}

bool ArmatureData::addConstraint(ConstraintData* value) {
    if (!value || constraints.count(value->name)) {
        return false;
    }
    constraints[value->name] = value;
    return true;
}

// The first skin serves as the default until one named "default" arrives: adding "red", "default",
// "blue" leaves "default" chosen, and with only "red" and "blue" it is "red".
bool ArmatureData::addSkin(SkinData* value) {
    if (!value || skins.count(value->name)) {
        return false;
    }
    value->parent = this;
    skins[value->name] = value;
    if (!defaultSkin) {
        defaultSkin = value;
    }
    if (value->name == "default") {
        defaultSkin = value;
    }
    return true;
}

bool ArmatureData::addAnimation(AnimationData* value) {
    if (!value || animations.count(value->name)) {
        return false;
    }
    // The back pointer is set only once the animation is accepted, so a refused one is left
    // untouched.
    value->parent = this;
    animations[value->name] = value;
    animationNames.push_back(value->name);
    if (!defaultAnimation) {
        defaultAnimation = value;
    }
    return true;
}

// Takes ownership without a null or duplicate check: the value must be non-null and added once,
// because clearObject returns every entry of both lists.
void ArmatureData::addAction(ActionData* value, bool isDefault) {
    (isDefault ? defaultActions : actions).push_back(value);
}

// Makes repeated passes over the bones still pending, moving each one whose parent and constraint
// target are already sorted. With root, hand, goal in that order, both under root and hand aiming
// at goal, the first pass takes root and goal, the second takes hand: root, goal, hand.
void ArmatureData::sortBones() {
    // Bones whose constraints aim at other bones come after those targets (and so after
    // everything the target hangs on), so a constraint always sees this frame's target.
    std::vector<const BoneData*> waitsFor(sortedBones.size(), nullptr);
    for (std::size_t i = 0; i < sortedBones.size(); ++i) {
        for (const auto& entry : constraints) {
            const ConstraintData* constraint = entry.second;
            if (constraint->root == sortedBones[i] || constraint->bone == sortedBones[i]) {
                waitsFor[i] = constraint->target;
            }
        }
    }
    std::vector<BoneData*> pending = sortedBones;
    // Runs parallel to pending, so both must be erased at the same index.
    std::vector<const BoneData*> pendingWait = waitsFor;
    std::vector<BoneData*> sorted;
    sorted.reserve(pending.size());
    auto isSorted = [&sorted](const BoneData* bone) {
        return std::find(sorted.begin(), sorted.end(), bone) != sorted.end();
    };
    bool honourConstraints = true;
    while (!pending.empty()) {
        bool progressed = false;
        for (std::size_t i = 0; i < pending.size();) {
            BoneData* bone = pending[i];
            const bool parentReady = !bone->parent || isSorted(bone->parent);
            // A bone that is its own target does not wait, since it could never be sorted before
            // itself.
            const bool targetReady = !honourConstraints || !pendingWait[i] || pendingWait[i] == bone ||
                                     isSorted(pendingWait[i]);
            if (parentReady && targetReady) {
                sorted.push_back(bone);
                // The next bone slides into index i, so i advances only when nothing is erased.
                pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                pendingWait.erase(pendingWait.begin() + static_cast<std::ptrdiff_t>(i));
                progressed = true;
            } else {
                ++i;
            }
        }
        // A full pass that moves nothing would repeat forever. Constraints are given up first, for
        // all bones still pending, and parent order alone decides from there.
        if (!progressed) {
            if (!honourConstraints) {
                break;  // a parent loop; the reader refuses those before sorting
            }
            honourConstraints = false;  // a constraint aims into its own chain
        }
    }
    // Bones left by the break are appended, so the list never loses one.
    sorted.insert(sorted.end(), pending.begin(), pending.end());
    sortedBones.swap(sorted);
}

void ArmatureData::setCacheFrame(unsigned int value) {
    // The first rate stays: frames cached for every armature of the data keep their timing.
    if (cacheFrameRate > 0) {
        return;
    }
    // A value of 0 leaves the rate open, so a later call can still set it.
    cacheFrameRate = value;
}

BoneData* ArmatureData::getBone(const std::string& boneName) const { return findNamed(bones, boneName); }
SlotData* ArmatureData::getSlot(const std::string& slotName) const { return findNamed(slots, slotName); }
ConstraintData* ArmatureData::getConstraint(const std::string& constraintName) const {
    return findNamed(constraints, constraintName);
}
SkinData* ArmatureData::getSkin(const std::string& skinName) const { return findNamed(skins, skinName); }
AnimationData* ArmatureData::getAnimation(const std::string& animationName) const {
    return findNamed(animations, animationName);
}

// The skin name must match exactly; there is no fallback to the default skin. The type is tested
// before the static_cast, which checks nothing itself, so a display of another type gives null.
MeshDisplayData* ArmatureData::getMesh(const std::string& skinName, const std::string& slotName,
                                       const std::string& meshName) const {
    SkinData* skin = getSkin(skinName);
    if (!skin) {
        return nullptr;
    }
    DisplayData* display = skin->getDisplay(slotName, meshName);
    return display && display->type == DisplayType::Mesh ? static_cast<MeshDisplayData*>(display) : nullptr;
}

// Parts are returned through the owning maps alone. The sorted lists and defaults repeat those
// pointers and are merely cleared, since returning them too would release each object twice.
void ArmatureData::clearObject() {
    for (ActionData* action : defaultActions) action->returnToPool();
    for (ActionData* action : actions) action->returnToPool();
    returnAll(bones);
    returnAll(slots);
    returnAll(constraints);
    returnAll(skins);
    returnAll(animations);
    if (userData) {
        userData->returnToPool();
    }
    type = ArmatureType::Armature;
    frameRate = cacheFrameRate = 0;
    scale = 1.0f;
    name.clear();
    aabb.clear();
    animationNames.clear();
    sortedBones.clear();
    sortedSlots.clear();
    defaultActions.clear();
    actions.clear();
    defaultSkin = nullptr;
    defaultAnimation = nullptr;
    userData = nullptr;
    parent = nullptr;
}

}  // namespace dragonBones
