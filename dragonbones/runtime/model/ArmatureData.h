/*
 * Keeps bones and slots twice over: in maps for lookup by name, and in vectors whose order
 * matters. The other named parts live in maps too, while actions sit in plain vectors. All links
 * are raw pointers to pooled objects, and parent points back to the data file that holds the
 * armature.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dragonbones/runtime/core/BaseObject.h"
#include "dragonbones/runtime/core/DragonBonesTypes.h"
#include "dragonbones/runtime/geom/Rectangle.h"

namespace dragonBones {

// Forward declarations are enough here because the header only stores pointers; code that follows
// them needs the full headers.
class ActionData;
class AnimationData;
class BoneData;
class ConstraintData;
class DisplayData;
class DragonBonesData;
class MeshDisplayData;
class SkinData;
class SlotData;
class UserData;

// One armature of a data file; owns its bones, slots, skins, constraints, animations
// and actions.
class ArmatureData : public BaseObject {
    DRAGONBONES_POOLED_CLASS(ArmatureData)

public:
    ArmatureData() = default;
    // Virtual dispatch stops at this class during destruction, so this runs ArmatureData's own
    // clearObject.
    ~ArmatureData() override { clearObject(); }

    ArmatureType type = ArmatureType::Armature;
    unsigned int frameRate = 0;
    unsigned int cacheFrameRate = 0;
    float scale = 1.0f;
    std::string name;
    Rectangle aabb;
    std::vector<std::string> animationNames;
    std::vector<BoneData*> sortedBones;  // every bone after its parent and constraint targets
    std::vector<SlotData*> sortedSlots;  // set-up z-order
    std::vector<ActionData*> defaultActions;
    std::vector<ActionData*> actions;
    // A std::map iterates in name order, not in the order of adding, so anything that depends on
    // sequence must use the vectors above.
    std::map<std::string, BoneData*> bones;
    std::map<std::string, SlotData*> slots;
    std::map<std::string, ConstraintData*> constraints;
    std::map<std::string, SkinData*> skins;
    std::map<std::string, AnimationData*> animations;
    SkinData* defaultSkin = nullptr;
    AnimationData* defaultAnimation = nullptr;
    UserData* userData = nullptr;
    DragonBonesData* parent = nullptr;

    // The adders refuse a second entry of the same name (false, the caller keeps it).
    bool addBone(BoneData* value);
    bool addSlot(SlotData* value);
    bool addConstraint(ConstraintData* value);
    bool addSkin(SkinData* value);
    bool addAnimation(AnimationData* value);
    void addAction(ActionData* value, bool isDefault);
    void sortBones();
    // The parameter hides the frameRate field inside the method, so the field is reachable there
    // only through this->.
    void setCacheFrame(unsigned int frameRate);

    BoneData* getBone(const std::string& boneName) const;
    SlotData* getSlot(const std::string& slotName) const;
    ConstraintData* getConstraint(const std::string& constraintName) const;
    SkinData* getSkin(const std::string& skinName) const;
    MeshDisplayData* getMesh(const std::string& skinName, const std::string& slotName,
                             const std::string& meshName) const;
    AnimationData* getAnimation(const std::string& animationName) const;
    // Returns a reference to the live vector, so later changes to the names show through it.
    const std::vector<std::string>& getAnimationNames() const { return animationNames; }
    int getType() const { return static_cast<int>(type); }
    // The cast does no range check, so the caller must pass the number of a real ArmatureType.
    void setType(int value) { type = static_cast<ArmatureType>(value); }
    // Points into this object, so writes through it change the stored box.
    Rectangle* getAABB() { return &aabb; }
    SkinData* getDefaultSkin() const { return defaultSkin; }
    void setDefaultSkin(SkinData* value) { defaultSkin = value; }
    AnimationData* getDefaultAnimation() const { return defaultAnimation; }
    // Only stores the pointer; it does not enter the animation in the animations map.
    void setDefaultAnimation(AnimationData* value) { defaultAnimation = value; }
    UserData* getUserData() const { return userData; }
    void setUserData(UserData* value) { userData = value; }
    DragonBonesData* getParent() const { return parent; }
    void setParent(DragonBonesData* value) { parent = value; }

protected:
    void clearObject() override;
};

}  // namespace dragonBones
