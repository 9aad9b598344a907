/*
 * Registers armatures by name and releases them with the data file. An armature added here belongs
 * to this object, which returns it to the pool in clearObject.
 */
#include "dragonbones/runtime/model/DragonBonesData.h"

#include "dragonbones/runtime/model/ArmatureData.h"
#include "dragonbones/runtime/model/UserData.h"

namespace dragonBones {

bool DragonBonesData::addArmature(ArmatureData* value) {
    if (!value || armatures.count(value->name)) {
        return false;
    }
    value->parent = this;
    // The key is a copy of the name at this moment, so renaming the armature later would not move
    // its entry.
    armatures[value->name] = value;
    // Keeps the order of adding, which the map loses.
    armatureNames.push_back(value->name);
    return true;
}

ArmatureData* DragonBonesData::getArmature(const std::string& armatureName) const {
    auto found = armatures.find(armatureName);
    return found == armatures.end() ? nullptr : found->second;
}

void DragonBonesData::clearObject() {
    for (auto& entry : armatures) {
        // No null check is needed for entries made by addArmature, since it refuses null.
        entry.second->returnToPool();
    }
    if (userData) {
        userData->returnToPool();
    }
    autoSearch = false;
    frameRate = 0;
    version.clear();
    name.clear();
    frameIndices.clear();
    cachedFrames.clear();
    armatureNames.clear();
    armatures.clear();
    intArray.clear();
    floatArray.clear();
    frameIntArray.clear();
    frameFloatArray.clear();
    frameArray.clear();
    timelineArray.clear();
    userData = nullptr;
}

}  // namespace dragonBones
